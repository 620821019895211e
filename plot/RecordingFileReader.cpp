#include "plot/RecordingFileReader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace {

// A binary file shows a zero byte early; a recording never holds one.
constexpr qsizetype kBinaryProbeBytes = 64 * 1024;
// Integers up to 2^53 and powers of ten up to 1e22 are exact doubles, so their quotient is
// correctly rounded: the fast number path gives the same value as the general parser.
constexpr quint64 kMaxExactMantissa = quint64(1) << 53;
constexpr int kMaxExactPower = 22;
constexpr int kMaxMantissaDigits = 18;
// A split recording never has this many parts; it bounds the search for siblings.
constexpr int kMaxParts = 100000;

constexpr double kPow10[kMaxExactPower + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline int twoDigits(const char* p)
{
    return (p[0] - '0') * 10 + (p[1] - '0');
}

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
    if (point.size() == 1 && point.at(0).unicode() < 0x80)
        m_decimalPoint = char(point.at(0).unicode());
    m_plainMinus = m_locale.negativeSign() == QLatin1String("-");
}

bool RecordingRowParser::parseTimeFast(QByteArrayView aField, double& aSeconds)
{
    using RecordingFormat::timeFieldLength;
    if (aField.size() != timeFieldLength)
        return false;
    const char* p = aField.data();
    static constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd.ddd";
    for (int i = 0; i < timeFieldLength; ++i) {
        if (kShape[i] == 'd' ? !isDigit(p[i]) : p[i] != kShape[i])
            return false;
    }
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
        m_minuteValid = true;
    }
    const int second = twoDigits(p + 17);
    if (second > 59)
        return false;
    const int milli = (p[20] - '0') * 100 + twoDigits(p + 21);
    aSeconds = double(m_minuteMs + second * 1000 + milli) / 1000.0;
    return true;
}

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

bool RecordingRowParser::parseNumberFast(QByteArrayView aField, double& aValue) const
{
    const char* p = aField.data();
    const char* const end = p + aField.size();
    bool negative = false;
    if (p < end && *p == '-' && m_plainMinus) {
        negative = true;
        ++p;
    }
    quint64 mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool seenPoint = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (isDigit(c)) {
            if (++digits > kMaxMantissaDigits)
                return false;
            mantissa = mantissa * 10 + quint64(c - '0');
            fraction += seenPoint ? 1 : 0;
        } else if (c == m_decimalPoint && m_decimalPoint != 0 && !seenPoint) {
            seenPoint = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || (seenPoint && fraction == 0) || mantissa > kMaxExactMantissa || fraction > kMaxExactPower)
        return false;
    const double magnitude = double(mantissa) / kPow10[fraction];
    aValue = negative ? -magnitude : magnitude;
    return true;
}

bool RecordingRowParser::parseNumber(QByteArrayView aField, double& aValue) const
{
    if (aField.isEmpty())
        return false;
    if (parseNumberFast(aField, aValue))
        return true;
    bool ok = false;
    const double value = m_locale.toDouble(QString::fromUtf8(aField), &ok);
    // An infinite or undefined value would wreck every axis range it enters.
    if (!ok || !std::isfinite(value))
        return false;
    aValue = value;
    return true;
}

bool RecordingRowParser::parse(QByteArrayView aLine, RecordingRow& aRow)
{
    using namespace RecordingFormat;
    aLine = chopCarriageReturn(aLine);
    constexpr int wantedFields = firstValueField + channelCount;
    std::array<QByteArrayView, wantedFields> fields;
    int fieldCount = 0;
    qsizetype start = 0;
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
        aRow.present[n] = index < fieldCount && parseNumber(fields[index], aRow.values[n]);
    }
    return true;
}

// --------------------------------------------------------------------- files

RecordingFileReader::RecordingFileReader(const std::array<bool, RecordingFormat::channelCount>& aSelected,
                                         const QLocale& aLocale)
    : m_selected(aSelected)
    , m_parser(aLocale)
{
}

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
        const qsizetype probe = std::min<qsizetype>(aBytes.size(), kBinaryProbeBytes - m_fileBytes);
        if (std::memchr(aBytes.data(), '\0', size_t(probe)))
            m_fileBinary = true;
    }
    m_fileBytes += aBytes.size();
    if (m_fileBinary)
        return;

    qsizetype start = 0;
    if (!m_partialLine.isEmpty()) {
        const qsizetype newline = aBytes.indexOf('\n');
        if (newline < 0) {
            m_partialLine.append(aBytes);
            return;
        }
        m_partialLine.append(aBytes.first(newline));
        addLine(m_partialLine);
        m_partialLine.clear();
        start = newline + 1;
    }
    const char* const base = aBytes.data();
    const qsizetype size = aBytes.size();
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
    // A row without a valid time (cut short by a power loss, a note's line break) is no sample.
    if (!m_parser.parse(aLine, m_row)) {
        ++m_data.skippedRows;
        return;
    }
    ++m_fileRows;
    if (m_data.rows > 0 && m_row.key < m_lastKey)
        m_data.sorted = false;
    m_lastKey = m_row.key;
    ++m_data.rows;
    for (int n = 0; n < channelCount; ++n) {
        if (!m_selected[n])
            continue;
        // A missing value leaves a gap; a point at 0 would draw a drop that never happened.
        if (!m_row.present[n]) {
            ++m_data.missingValues;
            continue;
        }
        m_data.keys[n].append(m_row.key);
        m_data.values[n].append(m_row.values[n]);
    }
}

bool RecordingFileReader::endFile(QString& aError)
{
    if (!m_partialLine.isEmpty() && !m_fileBinary) {
        addLine(m_partialLine);
        m_partialLine.clear();
    }
    const QString name = quotedName(m_fileName);
    if (m_fileBinary)
        aError = tr("%1 is not a recording: it is not a text file.").arg(name);
    else if (m_fileBytes == 0)
        aError = tr("%1 is not a recording: the file is empty.").arg(name);
    else if (m_fileLines < RecordingFormat::columnHeaderLine)
        aError = tr("%1 is not a recording: it has no column header.").arg(name);
    else if (m_fileDataLines > 0 && m_fileRows == 0)
        aError = tr("%1 is not a recording: none of its rows begins with a date and time.").arg(name);
    else
        return true;
    return false;
}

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
    QByteArray buffer(qsizetype(std::max<qint64>(aChunkSize, 1)), Qt::Uninitialized);
    qint64 done = 0;
    for (const QString& path : aPaths) {
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.error = tr("%1 cannot be opened: %2").arg(quotedName(name), file.errorString());
            return result;
        }
        reader.beginFile(name);
        for (;;) {
            if (aCancel && aCancel->load(std::memory_order_relaxed)) {
                result.outcome = Outcome::Canceled;
                return result;
            }
            const qint64 count = file.read(buffer.data(), buffer.size());
            if (count < 0) {
                result.error = tr("Reading %1 failed: %2").arg(quotedName(name), file.errorString());
                return result;
            }
            if (count == 0)
                break;
            reader.addBytes(QByteArrayView(buffer.constData(), count));
            done += count;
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
    static const QRegularExpression partName(QStringLiteral("^(.*_part_)(0|[1-9][0-9]{0,8})(\\.csv)$"));
    const QRegularExpressionMatch match = partName.match(aPath);
    if (!match.hasMatch())
        return {aPath};
    const QString prefix = match.captured(1);
    const QString suffix = match.captured(3);
    const auto partPath = [&](int part) { return prefix + QString::number(part) + suffix; };
    const int chosen = match.captured(2).toInt();
    int first = chosen;
    while (first > 0 && chosen - first < kMaxParts && aExists(partPath(first - 1)))
        --first;
    int last = chosen;
    while (last - first < kMaxParts && aExists(partPath(last + 1)))
        ++last;
    QStringList parts;
    for (int part = first; part <= last; ++part)
        parts.append(part == chosen ? aPath : partPath(part));
    return parts;
}
