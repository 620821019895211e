#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

// Shared helpers of the link tests: well-formed measurement packets and the link's log files.
namespace LinkTestSupport {

struct PacketFields
{
    std::array<float, 4> channels{1.0f, -2.5f, 3.25f, 0.0f};
    quint32 timestamp = 1000;
    quint16 sequence = 0;
    bool withCrc = true;
};

QByteArray packet(const PacketFields& fields = {});
QByteArray packetWithSequence(quint16 sequence);
QByteArray packets(int count, quint16 firstSequence = 0);

// Messages of a link log in the Documents folder, without their time stamps.
QStringList logMessages(const QString& fileName);
// Raw lines (time stamp included) of a log file in the Documents folder.
QStringList logLines(const QString& fileName);
void removeLinkLogs();

} // namespace LinkTestSupport
