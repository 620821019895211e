// The device's answers to STATUS_DUMP and CALIB_DOWNLOAD: any byte stream, split anywhere,
// collected into frames as the reader does, then read as the program reads them.
#include "FuzzInput.h"
#include "calibration/CalibrationBackup.h"
#include "calibration/DeviceStatus.h"
#include "link/Protocol.h"
#include "link/ReplyFrames.h"

#include <QVariantMap>
#include <QtEndian>

#include <cmath>

namespace {

const QByteArrayView kStatusHeader(Protocol::kStatusHeader, Protocol::kStatusHeaderSize);
const QByteArrayView kCalibHeader(Protocol::kCalibHeader, 2);

// Takes a frame the collector has returned. Length and header must hold for each such frame; the
// rows are looked at only when isValidFrame accepts it, as a random stream can hold a header
// followed by anything.
void checkStatusFrame(const QByteArray& frame)
{
    FUZZ_CHECK(frame.size() == Protocol::kStatusFrameSize);
    FUZZ_CHECK(frame.startsWith(kStatusHeader));
    if (!DeviceStatus::isValidFrame(frame))
        return;
    const QVariantList rows = DeviceStatus::rows(frame);
    FUZZ_CHECK(rows.size() == 9);
    // The number sits high byte first: 0x01 and 0x94 give 404. Without the quint8 casts a byte of
    // 0x80 or more could be sign-extended and set the high bits.
    const quint16 firmware = quint16(quint8(frame[3]) << 8 | quint8(frame[4]));
    FUZZ_CHECK(DeviceStatus::firmwareId(frame) == firmware);
    FUZZ_CHECK(rows.first().toMap().value(QStringLiteral("value")).toString() == QString::number(firmware));
    for (const QVariant& row : rows) {
        const QVariantMap map = row.toMap();
        FUZZ_CHECK(!map.value(QStringLiteral("name")).toString().isEmpty());
        FUZZ_CHECK(map.value(QStringLiteral("warning")).toBool()
                   == DeviceStatus::isWarning(map.value(QStringLiteral("note")).toString(),
                                              map.value(QStringLiteral("value")).toString()));
    }
}

// A downloaded table goes back to the device as a block and into the backup file.
void checkCalibrationTable(const QByteArray& table)
{
    FUZZ_CHECK(table.size() == Protocol::kCalibTableSize);
    const QByteArray block = Protocol::calibBlock(table);
    FUZZ_CHECK(block.size() == Protocol::kCalibBlockSize && block.startsWith(table));
    const quint16 sum = Protocol::calibBlockChecksum(table);
    FUZZ_CHECK(quint8(block[Protocol::kCalibTableSize]) == (sum & 0xFF));
    FUZZ_CHECK(quint8(block[Protocol::kCalibTableSize + 1]) == (sum >> 8));

    // The text form must be refused exactly when one of the table's four-byte floats is a NaN or
    // an infinity.
    bool finite = true;
    for (int i = 0; i < Protocol::kCalibTableSize; i += 4)
        finite &= std::isfinite(qFromLittleEndian<float>(table.constData() + i));
    const CalibrationBackup::ParseResult parsed = CalibrationBackup::parse(CalibrationBackup::text(table, {}));
    FUZZ_CHECK(parsed.ok == finite);
    // Bytes are compared, not floats, so the text must carry enough digits to restore each value
    // to the bit.
    if (parsed.ok)
        FUZZ_CHECK(parsed.table == table);
}

} // namespace

// One input drives one collector, chosen by the lowest bit of its first byte. The collector is
// checked after each feed against a plain search through since.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const bool status = in.byte() & 1;
    StatusFrameCollector statusFrames;
    CalibrationFrameCollector calibFrames;
    // Every byte since the last frame: the frame must be the first one in them.
    QByteArray since;

    while (in.remaining() > 0) {
        // The added 1 keeps a chunk from being empty; two bytes of 255 give the longest, 4080 +
        // 255 + 1 = 4336.
        const size_t chunk = (size_t(in.byte()) << 4) + in.byte() + 1;
        const QByteArray bytes = in.take(chunk);
        since += bytes;
        if (status) {
            const QByteArray frame = statusFrames.feed(bytes);
            const qsizetype at = since.indexOf(kStatusHeader);
            const bool whole = at >= 0 && since.size() - at >= Protocol::kStatusFrameSize;
            // The frame must come out of the very feed that completes it: with a header at offset
            // 5, that is once 5 bytes more than a frame have arrived.
            FUZZ_CHECK(frame.isEmpty() != whole);
            if (whole) {
                FUZZ_CHECK(frame == since.mid(at, Protocol::kStatusFrameSize));
                // Bytes behind the frame in the same chunk must be dropped too, so since is
                // cleared to match.
                FUZZ_CHECK(statusFrames.bufferSize() == 0);
                checkStatusFrame(frame);
                since.clear();
            }
            FUZZ_CHECK(statusFrames.bufferSize() <= StatusFrameCollector::kBufferLimit);
        } else {
            const CalibrationFrameCollector::Result result = calibFrames.feed(bytes);
            const qsizetype at = since.indexOf(kCalibHeader);
            const bool whole = at >= 0 && since.size() - at >= Protocol::kCalibFrameSize;
            FUZZ_CHECK((result.state == CalibrationFrameCollector::State::Waiting) != whole);
            FUZZ_CHECK(calibFrames.bufferSize() <= Protocol::kCalibFrameSize);
            if (whole) {
                const QByteArray frame = since.mid(at, Protocol::kCalibFrameSize);
                const bool footer = frame.endsWith("\x55\x55");
                // A frame of full length with a wrong footer must still end the wait, in a state
                // other than Complete, and empty the buffer. The search then starts afresh behind
                // it.
                FUZZ_CHECK((result.state == CalibrationFrameCollector::State::Complete) == footer);
                FUZZ_CHECK(calibFrames.bufferSize() == 0);
                if (footer) {
                    FUZZ_CHECK(result.table == frame.mid(2, Protocol::kCalibTableSize));
                    checkCalibrationTable(result.table);
                }
                since.clear();
            }
        }
    }
    return 0;
}
