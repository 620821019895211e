// A recording file (the program's CSV or one edited elsewhere), read in one piece and in
// chunks of any size: the same samples either way, every value finite, and the fast row
// paths agree with Qt's general date-time and number parsers.
#include "FuzzInput.h"
#include "plot/RecordingFileReader.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>
#include <cstdlib>

namespace {

bool sameData(const RecordingData& a, const RecordingData& b)
{
    return a.keys == b.keys && a.values == b.values && a.rows == b.rows && a.skippedRows == b.skippedRows
        && a.missingValues == b.missingValues && a.sorted == b.sorted;
}

void checkFields(const QByteArray& file, const QLocale& locale)
{
    RecordingRowParser parser(locale);
    for (const QByteArray& line : file.split('\n')) {
        for (const QByteArray& field : line.split(RecordingFormat::fieldSeparator)) {
            const QByteArray text = field.endsWith('\r') ? field.chopped(1) : field;
            double seconds = 0;
            const bool timeOk = parser.parseTime(text, seconds);
            const QDateTime general = QDateTime::fromString(QString::fromUtf8(text), Qt::ISODateWithMs);
            FUZZ_CHECK(timeOk == general.isValid());
            if (timeOk)
                FUZZ_CHECK(seconds == double(general.toMSecsSinceEpoch()) / 1000.0);

            double value = 0;
            const bool numberOk = parser.parseNumber(text, value);
            bool ok = false;
            const double expected = locale.toDouble(QString::fromUtf8(text), &ok);
            FUZZ_CHECK(numberOk == (ok && std::isfinite(expected)));
            if (numberOk)
                FUZZ_CHECK(value == expected);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A zone with clock changes: the hour skipped in spring must not read as a time.
    setenv("TZ", "Europe/Berlin", 1);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t options = in.byte();
    const size_t chunk = size_t(in.byte()) + 1;
    static const QLocale kLocales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                       QLocale(QLocale::Turkish, QLocale::Turkey), QLocale(QLocale::English)};
    const QLocale& locale = kLocales[options & 3];
    std::array<bool, RecordingFormat::channelCount> selected{};
    for (int n = 0; n < RecordingFormat::channelCount; ++n)
        selected[n] = options & (4 << n);
    const QByteArray file = in.rest();

    RecordingFileReader whole(selected, locale);
    whole.beginFile(QStringLiteral("whole.csv"));
    whole.addBytes(file);
    QString wholeError;
    const bool wholeOk = whole.endFile(wholeError);
    FUZZ_CHECK(wholeOk == wholeError.isEmpty());

    RecordingFileReader pieces(selected, locale);
    pieces.beginFile(QStringLiteral("whole.csv"));
    for (qsizetype at = 0; at < file.size(); at += qsizetype(chunk))
        pieces.addBytes(QByteArrayView(file).sliced(at, std::min<qsizetype>(qsizetype(chunk), file.size() - at)));
    QString piecesError;
    FUZZ_CHECK(pieces.endFile(piecesError) == wholeOk);
    FUZZ_CHECK(piecesError == wholeError);
    // A file that is refused is refused whole: what was read of it before is dropped.
    if (wholeOk)
        FUZZ_CHECK(sameData(whole.data(), pieces.data()));

    const RecordingData& read = whole.data();
    for (int n = 0; n < RecordingFormat::channelCount; ++n) {
        FUZZ_CHECK(read.keys[n].size() == read.values[n].size());
        FUZZ_CHECK(selected[n] || read.keys[n].isEmpty());
        FUZZ_CHECK(read.keys[n].size() <= read.rows);
        for (qsizetype i = 0; i < read.keys[n].size(); ++i) {
            FUZZ_CHECK(std::isfinite(read.keys[n][i]) && std::isfinite(read.values[n][i]));
            if (read.sorted && i > 0)
                FUZZ_CHECK(read.keys[n][i - 1] <= read.keys[n][i]);
        }
    }
    if (!file.contains('\0'))
        checkFields(file, locale);
    return 0;
}
