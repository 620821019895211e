#pragma once

#include "alarms/AlarmEvent.h"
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

// An event of the measurement's record, a message of its own:
//   {"sequence":13,"event":"alarm raised","time":1765700000.123,"channel":1,"value":0.95,
//    "text":"1 > 0.9 for 100ms"}
// "channel" is null for an event of no channel, "value" null when the event has none.
QByteArray buildEvent(quint64 aSequence, const AlarmEvent& aEvent);

// The alarms raised now (each as its raising event, with the worst value so far):
//   [{"channel":1,"rule":"1 > 0.9 for 100ms","raised":1765700000.123,"worst":0.97},...]
QByteArray alarmsJson(const QList<AlarmEvent>& aRaised);

} // namespace StreamMessage
