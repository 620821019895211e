/*
 * Builds measurement packets byte by byte and reads the link's log files back as lines. packets()
 * chains packetWithSequence(), which fills the fields for packet(); logMessages() strips the time
 * stamps from what logLines() returns.
 */
#include "link/LinkTestSupport.h"

#include "link/LinkLog.h"
#include "link/Protocol.h"

#include <QFile>
#include <QtEndian>

namespace LinkTestSupport {

QByteArray packet(const PacketFields& fields)
{
    QByteArray p(Protocol::kPacketSize, '\0');
    for (int ch = 0; ch < 4; ++ch)
        qToLittleEndian<float>(fields.channels[size_t(ch)], p.data() + 4 * ch);
    p[16] = 0x01;
    p[22] = 0x07;
    // The time stamp is the one big-endian field here; channels, sequence and CRC are
    // little-endian.
    qToBigEndian<quint32>(fields.timestamp, p.data() + Protocol::kPacketTimestampOffset);
    qToLittleEndian<quint16>(fields.sequence, p.data() + Protocol::kPacketSequenceOffset);
    if (fields.withCrc) {
        // Computed after the fields are written, because a later change to the sequence would
        // break the match.
        const quint16 crc = Protocol::crc16X25(QByteArrayView(p).first(Protocol::kPacketCrcCoverage));
        qToLittleEndian<quint16>(crc, p.data() + Protocol::kPacketCrcOffset);
    }
    p[38] = char(0xAA);
    p[39] = char(0x55);
    return p;
}

QByteArray packetWithSequence(quint16 sequence)
{
    PacketFields fields;
    fields.sequence = sequence;
    // Keeps the time stamp away from 0, which the structure check rejects: sequence 77 gives 1077.
    fields.timestamp = 1000u + sequence;
    return packet(fields);
}

QByteArray packets(int count, quint16 firstSequence)
{
    QByteArray all;
    // The cast wraps the numbering: two packets from 65535 carry 65535 and 0.
    for (int i = 0; i < count; ++i)
        all.append(packetWithSequence(quint16(firstSequence + i)));
    return all;
}

QStringList logLines(const QString& fileName)
{
    QFile file(LinkLog::documentsFolder() + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList logMessages(const QString& fileName)
{
    QStringList messages;
    const QStringList lines = logLines(fileName);
    for (const QString& line : lines) {
        const qsizetype sep = line.indexOf(QStringLiteral(" - "));
        // The date's own hyphens have no spaces around them, so the first match ends the time
        // stamp; a line without one is kept whole.
        messages << (sep >= 0 ? line.mid(sep + 3) : line);
    }
    return messages;
}

void removeLinkLogs()
{
    for (const char* name : {"KORVEX-4_SerialReader.log", "KORVEX-4_serial_port.log", "komut.log"})
        QFile::remove(LinkLog::documentsFolder() + QLatin1Char('/') + QLatin1String(name));
}

} // namespace LinkTestSupport
