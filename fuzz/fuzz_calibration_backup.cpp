// A calibration backup file, written by the program and maybe edited by hand: a file that
// parses goes back through the writer unchanged; one that does not says why.
#include "FuzzInput.h"
#include "calibration/CalibrationBackup.h"
#include "calibration/CalibrationConstants.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QTextStream>
#include <QtEndian>

#include <cmath>

namespace {

void checkRoundTrip(const QByteArray& table)
{
    FUZZ_CHECK(table.size() == Calibration::kTableBytes);
    CalibrationBackup::Header header;
    header.deviceId = 41017;
    const QString text = CalibrationBackup::text(table, header);
    const CalibrationBackup::ParseResult again = CalibrationBackup::parse(text);
    FUZZ_CHECK(again.ok && again.error.isEmpty());
    FUZZ_CHECK(again.table == table);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const QByteArray bytes = in.rest();

    // The fuzzer's bytes as a device table: whatever the device holds is backed up so that it
    // reads back, or (not finite) refused on the way back.
    if (mode & 1) {
        if (bytes.size() < Calibration::kTableBytes)
            return 0;
        const QByteArray table = bytes.left(Calibration::kTableBytes);
        bool finite = true;
        for (int i = 0; i < Calibration::kFloatCount; ++i)
            finite &= std::isfinite(qFromLittleEndian<float>(table.constData() + 4 * i));
        if (finite) {
            checkRoundTrip(table);
        } else {
            const CalibrationBackup::ParseResult parsed = CalibrationBackup::parse(CalibrationBackup::text(table, {}));
            FUZZ_CHECK(!parsed.ok && !parsed.error.isEmpty());
        }
        return 0;
    }

    // The fuzzer's bytes as a file, read as the upload reads it.
    QByteArray file = bytes;
    QTextStream stream(&file, QIODevice::ReadOnly);
    const CalibrationBackup::ParseResult parsed = CalibrationBackup::parse(stream);
    FUZZ_CHECK(parsed.ok == parsed.error.isEmpty());
    if (!parsed.ok) {
        FUZZ_CHECK(parsed.table.isEmpty());
        return 0;
    }
    checkRoundTrip(parsed.table);
    return 0;
}
