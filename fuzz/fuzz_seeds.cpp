// Writes a seed corpus for every harness: real frames of the simulated device and the
// program's own files. Usage: fuzz_seeds OUTPUT_DIR
#include "calibration/CalibrationAccess.h"
#include "calibration/CalibrationBackup.h"
#include "fluxload/BootLoaderPacket.h"
#include "session/CsvRecorder.h"
#include "settings/ConfigurationFile.h"
#include "settings/SettingsManager.h"
#include "sim/SimBootLoader.h"
#include "sim/SimCodec.h"
#include "sim/SimConfigBlock.h"
#include "sim/SimFlashStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Replaces a seed of the same name and creates the harness folder when needed. A write that takes
// fewer bytes than given counts as a failure.
bool writeSeed(const QDir& root, const QString& harness, const QString& name, const QByteArray& bytes)
{
    if (!root.mkpath(harness))
        return false;
    QFile file(root.filePath(harness + QLatin1Char('/') + name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The stamp grows by 1 per packet from 1000, and the sequence number is cut to 16 bits: starting
// at 65500, packet 35 carries 65535 and packet 36 carries 0. Only packets without a CRC get a
// non-zero filler.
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
    // The length byte holds 0 to 255, so chunk must be 1 to 256. A chunk of 200 is stored as 199;
    // the last piece may be shorter and stores its own length.
    QByteArray input(1, char(options));
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        const QByteArray piece = stream.mid(at, chunk);
        input += char(piece.size() - 1);
        input += char(10);
        input += piece;
    }
    return input;
}

// The reply-frame harness reads a mode byte, then (two length bytes, bytes) groups.
QByteArray replyInput(bool status, const QByteArray& stream, int chunk)
{
    // The length less one is split into its low four bits and the part above them: 34 gives 33,
    // stored as 2 and 1, and 2120 gives 132 and 7. The first byte limits chunk to 4096.
    QByteArray input(1, char(status ? 1 : 0));
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        const QByteArray piece = stream.mid(at, chunk);
        input += char((piece.size() - 1) >> 4);
        input += char((piece.size() - 1) & 0xF);
        input += piece;
    }
    return input;
}

// The decoder harness reads an options byte (rate index, plot refresh), a start stamp, then
// batches: a control byte (packet count - 1, broken off before), per packet a clock op,
// its amount for jumps and four 16-bit values in hundredths.
struct DecoderPacket
{
    // The low three bits choose the clock step. Bit 3 makes the harness replace one value with one
    // that is no measurement: bits 4 and 5 pick the channel, bits 6 and 7 the replacement.
    quint8 op;
    quint16 amount;
};

// The bytes must match what the harness reads one for one, since a surplus or missing byte would
// shift everything behind it. With the default of -1 no batch is marked as broken off.
QByteArray decoderInput(quint8 options, quint32 firstStamp, const QList<QList<DecoderPacket>>& batches,
                        int brokenOffBefore = -1)
{
    QByteArray input(1, char(options));
    for (int shift : {24, 16, 8, 0})
        input += char(firstStamp >> shift);
    int k = 0;
    for (int b = 0; b < batches.size(); ++b) {
        const QList<DecoderPacket>& batch = batches.at(b);
        // The harness takes the count less one from five bits, so a batch needs 1 to 32 packets:
        // 20 gives 0x13, or 0x93 with the broken-off mark.
        input += char((batch.size() - 1) | (b == brokenOffBefore ? 0x80 : 0));
        for (const DecoderPacket& packet : batch) {
            input += char(packet.op);
            if ((packet.op & 7) >= 5) {
                input += char(packet.amount >> 8);
                input += char(packet.amount);
            }
            for (int ch = 0; ch < 4; ++ch) {
                // k runs on across packets and batches and rises with every value, not every
                // packet. The harness divides by 100, so the peak of 1000 comes out as 10.0.
                const qint16 raw = qint16(1000 * std::sin(0.05 * k++ + ch));
                input += char(quint16(raw) >> 8);
                input += char(raw);
            }
        }
    }
    return input;
}

// Copies the bytes, so the result outlives a temporary passed in.
QByteArray bytesOf(const Fluxload::BootLoaderPacket::Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A file that cannot be opened reads as empty, which main takes as a failed recording.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short recording made by the program's own recorder.
QByteArray recording(const QString& folder, const std::array<bool, 4>& saved, const QString& notes, int digits)
{
    CsvRecordingSetup setup;
    setup.dataFolder = folder;
    setup.saveChannel = saved;
    setup.names = {QStringLiteral("Kuvvet"), QStringLiteral("Sıcaklık"), QStringLiteral("ch;3"), QString()};
    setup.units = {QStringLiteral("N"), QStringLiteral("°C"), QStringLiteral("V"), QString()};
    setup.significantDigits = digits;
    CsvRecorder recorder;
    // Across a clock change, so that the rows cross an hour the local clock skips.
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-29T00:59:58.500Z"), Qt::ISODateWithMs);
    if (recorder.start(setup, notes, start) != CsvRecorder::StartResult::Started)
        return {};
    // Forty rows 0.125 s apart span 4.875 s. Row 12 falls on 01:00:00 UTC, when the clock in
    // Berlin goes from 02:00 to 03:00. The step is a binary fraction, so the times add up without
    // rounding.
    for (int k = 0; k < 40; ++k) {
        const double t = double(start.toMSecsSinceEpoch()) / 1000.0 + 0.125 * k;
        recorder.writeRow(t, 0.125 * k, {float(1234.5678 * std::sin(k)), float(-0.001 * k), float(k), 1e6f});
    }
    const QString path = recorder.filePath();
    recorder.stop();
    return readFile(path);
}

} // namespace

// Returns 2 for wrong usage, 1 when a step failed and 0 otherwise. Results are gathered with &=,
// which, unlike &&, still makes the call after a failure, so one bad seed does not keep the others
// from being written.
int main(int argc, char* argv[])
{
    // The recording harness reads in this zone too.
    setenv("TZ", "Europe/Berlin", 1);
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTPUT_DIR\n");
        return 2;
    }
    QDir root(QString::fromLocal8Bit(argv[1]));
    bool ok = root.mkpath(QStringLiteral("."));

    const QByteArray crcStream = packetStream(60, true, 65500);   // wraps the sequence number
    const QByteArray oldStream = packetStream(60, false, 0);
    // Three stray bytes lead, and seventeen bytes of 0xaa are set in after the first 700 of the
    // stream, so there is garbage both before and between the packet data.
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

    // Op 1 adds exactly one period, since nextStamp adds the low two bits less 1.
    const QList<DecoderPacket> steady(20, DecoderPacket{1, 0});
    const QList<DecoderPacket> pause{{1, 0}, {5, 5000}, {1, 0}, {1, 0}};
    // Played after pause at 50 ms a packet, the stamp stands at 6200 before op 7 takes 40000 away
    // and wraps it below zero. Op 4 then repeats a stamp, and 0x48 puts infinity in channel 0.
    const QList<DecoderPacket> reset{{1, 0}, {7, 40000}, {1, 0}, {4, 0}, {0x48, 0}, {2, 0}};
    // Op 6 multiplies its amount by 100, so the jump is 2,000,000 ms, and op 7 then goes back
    // 65535. The last op, 0xd8, puts -1.0e7 in channel 1.
    const QList<DecoderPacket> badStamp{{1, 0}, {6, 20000}, {7, 65535}, {1, 0}, {0xc8 | 0x10, 0}};
    ok &= writeSeed(root, QStringLiteral("stream_decoder"), QStringLiteral("steady_1000_per_second"),
                    decoderInput(0x08, 1000, {steady, steady, steady}));
    // 0x0d is rate index 5, 20 per second, with bit 3 asking for a plot refresh.
    ok &= writeSeed(root, QStringLiteral("stream_decoder"), QStringLiteral("pause_and_reset_20_per_second"),
                    decoderInput(0x0d, 1000, {pause, reset, steady}));
    // Rate index 3 gives 100 per second, 10 ms a packet. The start stamp is 256 below the wrap;
    // twenty steady steps leave 56, so the long jump in the second batch carries it past zero. The
    // third batch is the one marked as broken off.
    ok &= writeSeed(root, QStringLiteral("stream_decoder"), QStringLiteral("clock_wraps_after_break"),
                    decoderInput(0x03, 0xffffff00u, {steady, badStamp, steady}, 2));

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
    // Saved before the properties below are changed, so this file holds the store's initial
    // values.
    const QString defaults = ConfigurationFile::save(store, dir.filePath(QStringLiteral("defaults")));
    store.setProperty("an_in1_name", QStringLiteral("Sıcaklık"));
    store.setProperty("freq_sel", 6);
    const QString changed = ConfigurationFile::save(store, dir.filePath(QStringLiteral("changed")));
    // A path that cannot be opened clears ok.
    for (const QString& path : {defaults, changed}) {
        QFile file(path);
        ok &= file.open(QIODevice::ReadOnly);
        ok &= writeSeed(root, QStringLiteral("ini_loader"), QFileInfo(path).fileName(), file.readAll());
    }

    SimCodec::StatusFields fields;
    fields.firmwareId = 404;
    fields.resetCause = 8;
    fields.spiResync = 3;
    fields.lastCalibrationOp = 4;
    fields.frameSequence = 512;
    const QByteArray statusFrame = SimCodec::statusFrame(fields);
    ok &= writeSeed(root, QStringLiteral("reply_frames"), QStringLiteral("status_whole"), replyInput(true, statusFrame, 34));
    // The frame begins at offset 90, the last byte of the thirteenth chunk of 7, so it arrives
    // split after its first byte, with packet bytes on both sides.
    ok &= writeSeed(root, QStringLiteral("reply_frames"), QStringLiteral("status_after_packets"),
                    replyInput(true, crcStream.left(90) + statusFrame + crcStream.left(40), 7));
    const QVector<float> factory = SimFlashStore::factoryCalibration(41017);
    const QByteArray calibFrame = SimCodec::calibrationFrame(factory);
    ok &= writeSeed(root, QStringLiteral("reply_frames"), QStringLiteral("calibration_whole"),
                    replyInput(false, calibFrame, 2120));
    ok &= writeSeed(root, QStringLiteral("reply_frames"), QStringLiteral("calibration_after_residue"),
                    replyInput(false, crcStream.left(57) + calibFrame, 512));

    CalibrationBackup::Header header;
    header.writtenAt = QDateTime(QDate(2026, 12, 14), QTime(10, 15));
    header.ftdiSerial = QStringLiteral("FT5KX4A1");
    header.deviceId = 41017;
    const QByteArray table = SimCodec::tableBytes(factory);
    const QByteArray backup = CalibrationBackup::text(table, header).toUtf8();
    // The text seeds begin with a 0 byte and the raw table below with a 1.
    ok &= writeSeed(root, QStringLiteral("calibration_backup"), QStringLiteral("factory_file"), QByteArray(1, 0) + backup);
    QByteArray edited = backup;
    edited.replace("\n", "\r\n");
    edited.replace("252\tADC_Gain[0]\t", "252   ADC_Gain[0]   ");
    ok &= writeSeed(root, QStringLiteral("calibration_backup"), QStringLiteral("edited_file"), QByteArray(1, 0) + edited);
    ok &= writeSeed(root, QStringLiteral("calibration_backup"), QStringLiteral("factory_table"), QByteArray(1, 1) + table);

    QTemporaryDir recordings;
    const QByteArray allChannels = recording(recordings.path(), {true, true, true, true}, QStringLiteral("Deneme 1"), 4);
    const QByteArray someChannels = recording(recordings.path(), {false, true, false, true},
                                              QStringLiteral("notes; with\nline break"), 7);
    ok &= !allChannels.isEmpty() && !someChannels.isEmpty();
    // 0x3c selects locale 0 and sets all four channel bits; 0xff gives chunks of 256 bytes.
    ok &= writeSeed(root, QStringLiteral("recording_reader"), QStringLiteral("all_channels"),
                    QByteArray("\x3c\xff", 2) + allChannels);
    // 0x2b is locale 3 plus the bits of channels 1 and 3, the two that were saved; 0x10 gives
    // chunks of 17 bytes.
    ok &= writeSeed(root, QStringLiteral("recording_reader"), QStringLiteral("some_channels_small_chunks"),
                    QByteArray("\x2b\x10", 2) + someChannels);

    // The boot loader's answer to GET_STATUS, with and without the ACK that comes first.
    SimBootLoader bootLoader;
    const QByteArray getStatus = bytesOf(Fluxload::BootLoaderPacket::frame(Fluxload::BootLoaderPacket::getStatusCommand()));
    const QByteArray answer = bootLoader.feed(getStatus, 0).reply;
    const QByteArray download = bytesOf(Fluxload::BootLoaderPacket::frame(Fluxload::BootLoaderPacket::downloadCommand(0x4000, 8)));
    // The ACK is cut off below with mid(1), so something must be left behind it.
    ok &= answer.size() > 1;
    // The length 2 is given because the literal starts with a zero byte, which would otherwise end
    // it. The packet comes twice, with three zero bytes between.
    ok &= writeSeed(root, QStringLiteral("fluxload_receiver"), QStringLiteral("status_packet"),
                    QByteArray("\x00\x01", 2) + answer.mid(1) + QByteArray(3, 0) + answer.mid(1));
    ok &= writeSeed(root, QStringLiteral("fluxload_receiver"), QStringLiteral("ack_then_status"),
                    QByteArray("\x01\x01", 2) + answer);
    ok &= writeSeed(root, QStringLiteral("fluxload_receiver"), QStringLiteral("framed_download"),
                    QByteArray("\x02\x10", 2) + download.mid(2));

    // Fluxload's command line as the program starts it, a number, and an image with a boot loader.
    ok &= writeSeed(root, QStringLiteral("fluxload_input"), QStringLiteral("command_line"),
                    QByteArray("\x00", 1) + QByteArray("firmware.bin\0-c\0/dev/ttyUSB0\0-b\0" "115200\0-s\0" "0x40", 44));
    ok &= writeSeed(root, QStringLiteral("fluxload_input"), QStringLiteral("number"),
                    QByteArray("\x01\x00\x01\x40\x00", 5) + QByteArray("0x4000"));
    ok &= writeSeed(root, QStringLiteral("fluxload_input"), QStringLiteral("image_with_boot_loader"),
                    QByteArray("\x02\x01\x00\x40\x02\x00", 6) + QByteArray(8, '\x11') + QByteArray(24, '\x22'));

    // A password setting as the program writes it.
    {
        QTemporaryDir accessDir;
        const QString accessPath = accessDir.filePath(QStringLiteral("access.ini"));
        CalibrationAccess access(accessPath);
        ok &= access.store({QStringLiteral("first"), QStringLiteral("second")});
        QFile accessFile(accessPath);
        ok &= accessFile.open(QIODevice::ReadOnly);
        ok &= writeSeed(root, QStringLiteral("calibration_access"), QStringLiteral("stored_setting"),
                        QByteArray("\x05", 1) + QByteArray("first") + accessFile.readAll());
    }

    if (!ok) {
        std::fprintf(stderr, "fuzz_seeds: could not write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
