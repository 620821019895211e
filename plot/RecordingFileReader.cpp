/*
 * Turns the text of one or more recording files into time and value lists, one pair per selected
 * channel. For each file the caller runs beginFile, then addBytes with chunks cut anywhere, then
 * endFile; addBytes reassembles lines and addLine has the row parser fill one reused row. Time
 * order, number locale and collected data carry over from file to file, so several parts read as
 * one recording. readFiles drives this sequence from disk and hands out data only if every file
 * succeeds. recordingPartsOf finds the neighbouring parts of a split recording by file name.
 */
#include "plot/RecordingFileReader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fast_float/fast_float.h>

#include <cmath>
#include <cstring>
#include <system_error>

namespace {

// A binary file shows a zero byte early; a recording never holds one.
constexpr qsizetype kBinaryProbeBytes = 64 * 1024;
// The clock goes back this far when summer time ends.
constexpr qint64 kRepeatedWallMs = 3600 * 1000;
// A split recording never has this many parts; it bounds the search for siblings.
constexpr int kMaxParts = 100000;

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Checks nothing, so the caller must have seen two digits: "07" gives 0 * 10 + 7 = 7.
inline int twoDigits(const char* p)
{
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// Returns a shorter view of the same bytes, so the result lives only as long as the line it came
// from.
QByteArrayView chopCarriageReturn(QByteArrayView line)
{
    while (!line.isEmpty() && line.back() == '\r')
        line.chop(1);
    return line;
}

QString quotedName(const QString& name)
{
    return QStringLiteral("\u201C%1\u201D").arg(name);
}

} // namespace

// ---------------------------------------------------------------------- rows

RecordingRowParser::RecordingRowParser(const QLocale& aLocale)
    : m_locale(aLocale)
{
    const QString point = m_locale.decimalPoint();
    // fast_float takes the separator as one char; a longer or non-ASCII one has to go through
    // QLocale in parseNumber.
    if (point.size() == 1 && point.at(0).unicode() < 0x80)
        m_decimalPoint = char(point.at(0).unicode());
    // fast_float knows only the ASCII '-', so a locale with another minus sign cannot use the
    // quick path.
    m_plainMinus = m_locale.negativeSign() == QLatin1String("-");
}

// Caches the start of the last minute in epoch milliseconds, because the local time conversion is
// the costly part and consecutive rows mostly share it. A false result means only "not handled
// here": aSeconds is untouched and parseTime tries the general parser.
bool RecordingRowParser::parseTimeFast(QByteArrayView aField, double& aSeconds)
{
    using RecordingFormat::timeFieldLength;
    if (aField.size() != timeFieldLength)
        return false;
    const char* p = aField.data();
    static constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd.ddd";
    // Once this passes, every offset handed to twoDigits below holds a digit. timeFieldLength must
    // match the length of kShape.
    for (int i = 0; i < timeFieldLength; ++i) {
        if (kShape[i] == 'd' ? !isDigit(p[i]) : p[i] != kShape[i])
            return false;
    }
    // Length of the text up to the minute, "yyyy-mm-ddThh:mm", which is the cache key.
    constexpr int minuteLength = 16;
    if (!m_minuteValid || std::memcmp(p, m_minuteText, minuteLength) != 0) {
        m_minuteValid = false;
        const QDate date(twoDigits(p) * 100 + twoDigits(p + 2), twoDigits(p + 5), twoDigits(p + 8));
        const QTime time(twoDigits(p + 11), twoDigits(p + 14));
        if (!date.isValid() || !time.isValid())
            return false;
        const QDateTime start(date, time);
        // A minute skipped by a clock change is left to the general parser.
        if (!start.isValid() || start.time() != time || start.date() != date)
            return false;
        std::memcpy(m_minuteText, p, minuteLength);
        m_minuteMs = start.toMSecsSinceEpoch();
        // A wall time that occurs twice (the hour repeated when summer time ends) is taken as
        // its first occurrence; rows after it are placed by their elapsed time.
        const QDateTime hourBefore = QDateTime::fromMSecsSinceEpoch(m_minuteMs - kRepeatedWallMs);
        // If the clock goes from 03:00 back to 02:00, 02:30 exists twice. When Qt picked the
        // second one, the instant an hour earlier also reads 02:30 and is taken instead; when it
        // picked the first, that instant reads 01:30 and nothing changes.
        if (hourBefore.date() == date && hourBefore.time() == time)
            m_minuteMs -= kRepeatedWallMs;
        m_minuteValid = true;
    }
    const int second = twoDigits(p + 17);
    if (second > 59)
        return false;
    // Offset 20 follows the dot: "045" gives 0 * 100 + 45 = 45 ms.
    const int milli = (p[20] - '0') * 100 + twoDigits(p + 21);
    aSeconds = double(m_minuteMs + second * 1000 + milli) / 1000.0;
    return true;
}

// Accepts other ISO forms too, such as a time without milliseconds, at the cost of a string
// conversion per row.
bool RecordingRowParser::parseTime(QByteArrayView aField, double& aSeconds)
{
    if (parseTimeFast(aField, aSeconds))
        return true;
    const QDateTime time = QDateTime::fromString(QString::fromUtf8(aField), Qt::ISODateWithMs);
    if (!time.isValid())
        return false;
    aSeconds = double(time.toMSecsSinceEpoch()) / 1000.0;
    return true;
}

// Leaves aValue unchanged on failure. An empty field counts as no number, not as 0.
bool RecordingRowParser::parseNumber(QByteArrayView aField, double& aValue) const
{
    if (aField.isEmpty())
        return false;
    // The recorder's own numbers: digits, the locale's separator and a leading '-'. fast_float
    // also takes exponents and "inf"/"nan", which the recorder never writes; those go the
    // general way below.
    if (m_decimalPoint != 0 && m_plainMinus) {
        const char* const begin = aField.data();
        const char* const end = begin + aField.size();
        const fast_float::parse_options options(fast_float::chars_format::fixed, m_decimalPoint);
        double value = 0.0;
        const auto result = fast_float::from_chars_advanced(begin, end, value, options);
        // The whole field must be consumed: "1e5" stops at the 'e' in fixed format and so falls
        // through to QLocale instead of being read as 1.
        if (result.ec == std::errc() && result.ptr == end && std::isfinite(value)) {
            aValue = value;
            return true;
        }
    }
    bool ok = false;
    const double value = m_locale.toDouble(QString::fromUtf8(aField), &ok);
    // An infinite or undefined value would wreck every axis range it enters.
    if (!ok || !std::isfinite(value))
        return false;
    aValue = value;
    return true;
}

// Only an unreadable time or a missing second field rejects the row. On success a channel that
// could not be read keeps whatever value aRow held before, so callers must check present and
// hasElapsed before using a number.
bool RecordingRowParser::parse(QByteArrayView aLine, RecordingRow& aRow)
{
    using namespace RecordingFormat;
    aLine = chopCarriageReturn(aLine);
    constexpr int wantedFields = firstValueField + channelCount;
    std::array<QByteArrayView, wantedFields> fields;
    int fieldCount = 0;
    qsizetype start = 0;
    // Stops after the last channel field, so further columns are ignored. A separator at the end
    // of the line yields one more, empty field.
    while (fieldCount < wantedFields) {
        const qsizetype separator = aLine.indexOf(fieldSeparator, start);
        const qsizetype stop = separator < 0 ? aLine.size() : separator;
        fields[fieldCount++] = aLine.sliced(start, stop - start);
        if (separator < 0)
            break;
        start = separator + 1;
    }
    // A line cut off inside its time has no second field; its time would be made up.
    if (fieldCount < 2 || !parseTime(fields[0], aRow.key))
        return false;
    for (int n = 0; n < channelCount; ++n) {
        const int index = firstValueField + n;
        // A row with too few fields is kept, with its remaining channels marked absent.
        aRow.present[n] = index < fieldCount && parseNumber(fields[index], aRow.values[n]);
    }
    aRow.hasElapsed = parseNumber(fields[1], aRow.elapsed);
    return true;
}

// Judges the decimal separator by the elapsed field, whose fixed three decimals tell a decimal
// separator from a group separator. Any other shape returns the fallback unchanged.
QLocale recordingNumberLocale(QByteArrayView aFirstDataRow, const QLocale& aFallback)
{
    using namespace RecordingFormat;
    const QByteArrayView row = chopCarriageReturn(aFirstDataRow);
    const qsizetype first = row.indexOf(fieldSeparator);
    if (first < 0)
        return aFallback;
    const qsizetype second = row.indexOf(fieldSeparator, first + 1);
    const QByteArrayView elapsed = row.sliced(first + 1, (second < 0 ? row.size() : second) - first - 1);
    // "12.345" or "12,345": digits, the separator, three digits.
    constexpr int kDecimals = 3;
    // Index where the separator must stand: "12.345" has 6 characters, so 6 - 3 - 1 = 2. ".345"
    // gives 0 and is refused for lack of a leading digit.
    const qsizetype point = elapsed.size() - kDecimals - 1;
    if (point < 1)
        return aFallback;
    for (qsizetype i = 0; i < elapsed.size(); ++i) {
        if (i != point && !isDigit(elapsed.at(i)))
            return aFallback;
    }
    const char separator = elapsed.at(point);
    if (separator != '.' && separator != ',')
        return aFallback;
    if (aFallback.decimalPoint() == QLatin1Char(separator))
        return aFallback;
    // A locale whose group separator is the other one: "1.234" in a comma file is no number.
    QLocale locale = separator == ',' ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

// --------------------------------------------------------------------- files

RecordingFileReader::RecordingFileReader(const std::array<bool, RecordingFormat::channelCount>& aSelected,
                                         const QLocale& aLocale)
    : m_selected(aSelected)
    , m_fallbackLocale(aLocale)
    , m_parser(aLocale)
{
}

// Resets only what belongs to one file. The data, the last key and the chosen locale stay, so
// order is also checked across the boundary between two files.
void RecordingFileReader::beginFile(const QString& aDisplayName)
{
    m_fileName = aDisplayName;
    m_partialLine.clear();
    m_fileLines = 0;
    m_fileDataLines = 0;
    m_fileRows = 0;
    m_fileBytes = 0;
    m_fileBinary = false;
}

void RecordingFileReader::addBytes(QByteArrayView aBytes)
{
    if (m_fileBytes < kBinaryProbeBytes) {
        // The probe covers the start of the file, not of each chunk: after 60 KiB, only the next 4
        // KiB are still searched.
        const qsizetype probe = std::min<qsizetype>(aBytes.size(), kBinaryProbeBytes - m_fileBytes);
        if (std::memchr(aBytes.data(), '\0', size_t(probe)))
            m_fileBinary = true;
    }
    m_fileBytes += aBytes.size();
    if (m_fileBinary)
        return;

    qsizetype start = 0;
    // Finish the line held back from earlier chunks first; it may span several of them, and
    // without a line feed the whole chunk joins it.
    if (!m_partialLine.isEmpty()) {
        const qsizetype newline = aBytes.indexOf('\n');
        if (newline < 0) {
            m_partialLine.append(aBytes);
            return;
        }
        m_partialLine.append(aBytes.first(newline));
        // addLine gets a view into m_partialLine, so the buffer may be cleared only afterwards.
        addLine(m_partialLine);
        m_partialLine.clear();
        start = newline + 1;
    }
    const char* const base = aBytes.data();
    const qsizetype size = aBytes.size();
    // Complete lines are parsed in place and only the tail is copied: "ab\ncd" passes on "ab" and
    // holds "cd" for the next call.
    while (start < size) {
        const void* found = std::memchr(base + start, '\n', size_t(size - start));
        if (!found) {
            m_partialLine.append(aBytes.sliced(start));
            return;
        }
        const qsizetype newline = static_cast<const char*>(found) - base;
        addLine(aBytes.sliced(start, newline - start));
        start = newline + 1;
    }
}

void RecordingFileReader::addLine(QByteArrayView aLine)
{
    using namespace RecordingFormat;
    if (++m_fileLines <= headerLines)
        return;
    aLine = chopCarriageReturn(aLine);
    if (aLine.isEmpty())
        return;
    ++m_fileDataLines;
    // Decided once per reader, by the first non-blank data line, even if that line then fails to
    // parse. Later files use the same locale.
    if (!m_localeChosen) {
        m_localeChosen = true;
        m_parser = RecordingRowParser(recordingNumberLocale(aLine, m_fallbackLocale));
    }
    // A row without a valid time (cut short by a power loss, a note's line break) is no sample.
    if (!m_parser.parse(aLine, m_row)) {
        ++m_data.skippedRows;
        return;
    }
    ++m_fileRows;
    // Equal times still count as sorted. One step back clears the flag for good: 10, 8, 9 is
    // unsorted from the 8 on.
    if (m_data.rows > 0 && m_row.key < m_lastKey)
        m_data.sorted = false;
    m_lastKey = m_row.key;
    ++m_data.rows;
    for (int n = 0; n < channelCount; ++n) {
        if (!m_selected[n])
            continue;
        // A missing value leaves a gap; a point at 0 would draw a drop that never happened.
        if (!m_row.present[n]) {
            // Each channel has its own key list because of this skip, so lists of different
            // channels can differ in length and must not share an index.
            ++m_data.missingValues;
            continue;
        }
        m_data.keys[n].append(m_row.key);
        m_data.values[n].append(m_row.values[n]);
    }
}

bool RecordingFileReader::endFile(QString& aError)
{
    // The recorder ends every row with a line feed: a last line without one was cut off and
    // may hold half a number. A line of the header is still counted as one.
    if (!m_partialLine.isEmpty() && !m_fileBinary) {
        // m_fileLines counts finished lines here, so reaching headerLines means the tail belongs
        // to a data row. That row is not added to m_fileDataLines, so a header followed by a
        // single cut row still passes as a recording without rows.
        if (m_fileLines >= RecordingFormat::headerLines && !chopCarriageReturn(m_partialLine).isEmpty()) {
            ++m_fileLines;
            ++m_data.cutLastRows;
        } else {
            addLine(m_partialLine);
        }
        m_partialLine.clear();
    }
    aError = notARecordingReason(m_fileName, m_fileBinary, m_fileBytes, m_fileLines, m_fileDataLines, m_fileRows);
    return aError.isEmpty();
}

// Returns an empty string for a recording. The binary test comes first because addBytes stops
// counting lines once it finds a zero byte. A file with headers and no data lines is accepted, and
// one readable row is enough however many others were skipped.
QString RecordingFileReader::notARecordingReason(const QString& aFileName, bool aBinary, qint64 aBytes,
                                                 qint64 aLines, qint64 aDataLines, qint64 aRows)
{
    const QString name = quotedName(aFileName);
    if (aBinary)
        return tr("%1 is not a recording: it is not a text file.").arg(name);
    if (aBytes == 0)
        return tr("%1 is not a recording: the file is empty.").arg(name);
    if (aLines < RecordingFormat::columnHeaderLine)
        return tr("%1 is not a recording: it has no column header.").arg(name);
    if (aDataLines > 0 && aRows == 0)
        return tr("%1 is not a recording: none of its rows begins with a date and time.").arg(name);
    return QString();
}

QString RecordingFileReader::cannotOpenText(const QString& aFileName, const QString& aReason)
{
    return tr("%1 cannot be opened: %2").arg(quotedName(aFileName), aReason);
}

QString RecordingFileReader::readFailedText(const QString& aFileName, const QString& aReason)
{
    return tr("Reading %1 failed: %2").arg(quotedName(aFileName), aReason);
}

// Cancellation, a failed open or read, or a file that is no recording returns before takeData, so
// rows already collected are dropped and the result never holds part of a recording.
RecordingFileReader::Result
RecordingFileReader::readFiles(const QStringList& aPaths, const std::array<bool, RecordingFormat::channelCount>& aSelected,
                               const std::function<void(qint64, qint64)>& aProgress, const std::atomic<bool>* aCancel,
                               qint64 aChunkSize)
{
    Result result;
    qint64 total = 0;
    for (const QString& path : aPaths)
        total += QFileInfo(path).size();

    RecordingFileReader reader(aSelected);
    // At least one byte, since a read into an empty buffer returns 0 and would look like the end
    // of the file.
    QByteArray buffer(qsizetype(std::max<qint64>(aChunkSize, 1)), Qt::Uninitialized);
    qint64 done = 0;
    for (const QString& path : aPaths) {
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.error = cannotOpenText(name, file.errorString());
            return result;
        }
        reader.beginFile(name);
        for (;;) {
            // Checked once per chunk, so aChunkSize also sets how quickly a cancel takes effect.
            if (aCancel && aCancel->load(std::memory_order_relaxed)) {
                result.outcome = Outcome::Canceled;
                return result;
            }
            const qint64 count = file.read(buffer.data(), buffer.size());
            if (count < 0) {
                result.error = readFailedText(name, file.errorString());
                return result;
            }
            if (count == 0)
                break;
            reader.addBytes(QByteArrayView(buffer.constData(), count));
            done += count;
            // A file may grow while it is read: with a total of 100 and 120 bytes done, progress
            // reports 120 of 120.
            if (aProgress)
                aProgress(done, std::max(total, done));
        }
        if (!reader.endFile(result.error))
            return result;
    }
    result.outcome = Outcome::Loaded;
    result.data = reader.takeData();
    return result;
}

// --------------------------------------------------------------------- parts

QStringList recordingPartsOf(const QString& aPath, const std::function<bool(const QString&)>& aExists)
{
    // Leading zeros are refused because partPath rebuilds names from the bare number;
    // "x_part_07.csv" is therefore returned alone. Nine digits at most keep the number, and the
    // one after it, within an int.
    static const QRegularExpression partName(QStringLiteral("^(.*_part_)(0|[1-9][0-9]{0,8})(\\.csv)$"));
    const QRegularExpressionMatch match = partName.match(aPath);
    if (!match.hasMatch())
        return {aPath};
    const QString prefix = match.captured(1);
    const QString suffix = match.captured(3);
    const auto partPath = [&](int part) { return prefix + QString::number(part) + suffix; };
    const int chosen = match.captured(2).toInt();
    int first = chosen;
    // Both searches stop at the first hole: with parts 1, 2, 3, 4 and 6 present and 3 chosen, the
    // result is 1 to 4.
    while (first > 0 && chosen - first < kMaxParts && aExists(partPath(first - 1)))
        --first;
    int last = chosen;
    while (last - first < kMaxParts && aExists(partPath(last + 1)))
        ++last;
    QStringList parts;
    // Counts numerically, so part 10 follows part 9, which sorting by name would not give. The
    // chosen path is listed without asking aExists.
    for (int part = first; part <= last; ++part)
        parts.append(part == chosen ? aPath : partPath(part));
    return parts;
}
