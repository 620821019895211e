#pragma once

#include "session/DeviceStreamData.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The JSON text of one message of the live stream:
//   {"sequence":12,"channels":[{"name":"Supply","unit":"V"},...],
//    "samples":[{"time":1765700000.123456,"values":[1.25,-0.5,7,null]},...]}
// "sequence" counts messages from 1 per server start, so a client sees what it missed;
// a value that is not a finite number is written as null.
namespace StreamMessage {

// The "channels" array for four names and units (missing entries are empty texts).
QByteArray channelsJson(const QStringList& aNames, const QStringList& aUnits);

QByteArray build(quint64 aSequence, const QByteArray& aChannelsJson, const QList<DeviceStreamData>& aSamples);

} // namespace StreamMessage
