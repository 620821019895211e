// The calibration page's password setting as it lies on disk: any file is read without harm,
// what is kept from it is a whole entry, and no entry asks for so many hash rounds that
// checking a typed password would freeze the page.
#include "FuzzInput.h"
#include "calibration/CalibrationAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Rounds of the hash that one check may cost at most: a stored setting must not turn a typed
// password into minutes of work.
constexpr int kMostIterations = 1000000;
constexpr int kHashBytes = 32;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static int run = 0;
    FuzzInput in(data, size);
    in.take(in.byte() % 32);
    // A file name of its own each time: settings files are cached by name.
    const QString path = dir.filePath(QStringLiteral("access-%1.ini").arg(++run));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(in.rest());
    }
    const CalibrationAccess access(path);
    FUZZ_CHECK(!access.entries().isEmpty());
    for (const CalibrationAccess::Entry& entry : access.entries()) {
        FUZZ_CHECK(!entry.salt.isEmpty());
        FUZZ_CHECK(entry.hash.size() == kHashBytes);
        FUZZ_CHECK(entry.iterations > 0 && entry.iterations <= kMostIterations);
    }
    QFile::remove(path);
    return 0;
}
