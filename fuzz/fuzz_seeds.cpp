// Writes a seed corpus for every harness: real frames of the simulated device and the
// program's own files. Usage: fuzz_seeds OUTPUT_DIR
#include "settings/ConfigurationFile.h"
#include "settings/SettingsManager.h"
#include "sim/SimCodec.h"
#include "sim/SimConfigBlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

bool writeSeed(const QDir& root, const QString& harness, const QString& name, const QByteArray& bytes)
{
    if (!root.mkpath(harness))
        return false;
    QFile file(root.filePath(harness + QLatin1Char('/') + name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray packetStream(int count, bool withCrc, quint16 firstSequence)
{
    QByteArray stream;
    for (int k = 0; k < count; ++k) {
        SimCodec::Packet packet;
        for (int ch = 0; ch < 4; ++ch)
            packet.values[ch] = float(6.0 * std::sin(0.01 * k + ch));
        packet.auxFixed = qint16(23 * 256);
        packet.auxFloat = 24.02f;
        packet.status = 1;
        packet.stamp = quint32(1000 + k);
        packet.sequence = quint16(firstSequence + k);
        packet.withCrc = withCrc;
        packet.filler = withCrc ? 0 : 0x5a5a5a5au;
        stream += SimCodec::encodePacket(packet);
    }
    return stream;
}

// The framer harness reads an options byte, then (chunk length - 1, clock step, bytes) groups.
QByteArray framerInput(quint8 options, const QByteArray& stream, int chunk)
{
    QByteArray input(1, char(options));
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        const QByteArray piece = stream.mid(at, chunk);
        input += char(piece.size() - 1);
        input += char(10);
        input += piece;
    }
    return input;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTPUT_DIR\n");
        return 2;
    }
    QDir root(QString::fromLocal8Bit(argv[1]));
    bool ok = root.mkpath(QStringLiteral("."));

    const QByteArray crcStream = packetStream(60, true, 65500);   // wraps the sequence number
    const QByteArray oldStream = packetStream(60, false, 0);
    QByteArray noisy = QByteArray("\x13\x37\xaa", 3) + crcStream.left(700) + QByteArray(17, '\xaa')
                       + crcStream.mid(700);
    ok &= writeSeed(root, QStringLiteral("packet_framer"), QStringLiteral("crc_stream_whole_packets"),
                    framerInput(0x01 | (2 << 1), crcStream, 40));
    ok &= writeSeed(root, QStringLiteral("packet_framer"), QStringLiteral("crc_stream_odd_chunks"),
                    framerInput(0x01 | (4 << 1), crcStream, 37));
    ok &= writeSeed(root, QStringLiteral("packet_framer"), QStringLiteral("old_firmware_stream"),
                    framerInput(0x00, oldStream, 200));
    ok &= writeSeed(root, QStringLiteral("packet_framer"), QStringLiteral("stream_with_garbage"),
                    framerInput(0x01, noisy, 64));

    for (int firmware : {400, 402, 403, 404}) {
        const SimConfigBlock block = SimConfigBlock::factoryDefaults(firmware, 41017);
        ok &= writeSeed(root, QStringLiteral("configuration_block"),
                        QStringLiteral("factory_%1").arg(firmware), block.bytes());
    }
    SimConfigBlock bridge = SimConfigBlock::factoryDefaults(403, 41017);
    bridge.setIntSlot(1, 2);      // channel 2 a bridge
    bridge.setIntSlot(21, 1);     // tare on
    bridge.setFloatSlot(171, 0.25f);
    bridge.setText(0, QStringLiteral("Kraft ölçer"));
    ok &= writeSeed(root, QStringLiteral("configuration_block"), QStringLiteral("bridge_tared"), bridge.bytes());

    QTemporaryDir dir;
    SettingsManager store(dir.filePath(QStringLiteral("store.ini")));
    const QString defaults = ConfigurationFile::save(store, dir.filePath(QStringLiteral("defaults")));
    store.setProperty("an_in1_name", QStringLiteral("Sıcaklık"));
    store.setProperty("freq_sel", 6);
    const QString changed = ConfigurationFile::save(store, dir.filePath(QStringLiteral("changed")));
    for (const QString& path : {defaults, changed}) {
        QFile file(path);
        ok &= file.open(QIODevice::ReadOnly);
        ok &= writeSeed(root, QStringLiteral("ini_loader"), QFileInfo(path).fileName(), file.readAll());
    }

    if (!ok) {
        std::fprintf(stderr, "fuzz_seeds: could not write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
