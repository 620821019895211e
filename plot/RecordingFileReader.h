#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>

// Layout of a recording as the CSV recorder writes it: five header lines (save time, notes,
// blank, column header, blank), then one row per sample: ISO local time with milliseconds,
// elapsed seconds and the four channel values, separated by ';'.
namespace RecordingFormat {
constexpr int headerLines = 5;
constexpr int columnHeaderLine = 4;
constexpr int channelCount = 4;
// Index of channel 1's field in a row.
constexpr int firstValueField = 2;
constexpr char fieldSeparator = ';';
// "2026-07-21T16:50:14.125"
constexpr int timeFieldLength = 23;
} // namespace RecordingFormat

// The samples of a recording, one series per channel. A channel without a value in a row gets
// no point there, so the series of different channels may differ in length.
struct RecordingData
{
    std::array<QList<double>, RecordingFormat::channelCount> keys;   // seconds since the epoch
    std::array<QList<double>, RecordingFormat::channelCount> values;
    qint64 rows = 0;           // rows with a valid time
    qint64 skippedRows = 0;    // non-empty lines whose time does not parse
    qint64 missingValues = 0;  // selected channels' fields that are absent, empty or not a number
    qint64 cutLastRows = 0;    // files whose last line lacks its line feed: cut off, left out
    bool sorted = true;        // keys never decrease
};

// The locale to read a recording's numbers with. The recorder writes its numbers in the locale
// of the machine that recorded, but its "Sample" field always has exactly three decimals, so
// the first data row tells the decimal separator whatever the locale of the reading program:
// aFallback when it agrees or the row does not tell, else a locale with the file's separator.
QLocale recordingNumberLocale(QByteArrayView aFirstDataRow, const QLocale& aFallback);

// One data row turned into numbers.
struct RecordingRow
{
    double key = 0.0;
    std::array<double, RecordingFormat::channelCount> values{};
    std::array<bool, RecordingFormat::channelCount> present{};
    double elapsed = 0.0;        // the "Sample" field: seconds since the recording started
    bool hasElapsed = false;
};

// Parses the rows of a recording. The program's own row format is read by a fast path
// (fixed-position ISO time, numbers by fast_float with the locale's separator); anything else
// falls back to the general date-time and locale number parsers, so a file edited elsewhere
// still reads.
class RecordingRowParser
{
public:
    explicit RecordingRowParser(const QLocale& aLocale = QLocale::system());

    // False when the row has no valid time or nothing after it (it is then not a sample). Channels whose field is
    // missing, empty or not a number are marked absent.
    bool parse(QByteArrayView aLine, RecordingRow& aRow);

    // Local date-time text (ISO with milliseconds) to seconds since the epoch; false if invalid.
    bool parseTime(QByteArrayView aField, double& aSeconds);
    bool parseNumber(QByteArrayView aField, double& aValue) const;

private:
    bool parseTimeFast(QByteArrayView aField, double& aSeconds);

    QLocale m_locale;
    char m_decimalPoint = 0;    // 0 when the locale's separator is not a single ASCII character
    bool m_plainMinus = true;   // the locale writes negative numbers with '-'
    // Local start of the last minute seen ("YYYY-MM-DDTHH:MM"), so that a row needs no zone
    // conversion of its own.
    char m_minuteText[16] = {};
    qint64 m_minuteMs = 0;
    bool m_minuteValid = false;
};

// Reads the bytes of one or more recording files into series for the selected channels.
// Feed each file with beginFile(), addBytes() (any chunking) and endFile().
class RecordingFileReader
{
    Q_DECLARE_TR_FUNCTIONS(RecordingFileReader)

public:
    explicit RecordingFileReader(const std::array<bool, RecordingFormat::channelCount>& aSelected,
                                 const QLocale& aLocale = QLocale::system());

    void beginFile(const QString& aDisplayName);
    void addBytes(QByteArrayView aBytes);
    // False, with a message for the user, when the file is not a recording at all.
    bool endFile(QString& aError);

    const RecordingData& data() const { return m_data; }
    RecordingData takeData() { return std::move(m_data); }

    enum class Outcome { Loaded, Canceled, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString error;
        RecordingData data;
    };
    // Reads the files in order as one recording. aProgress gets the bytes read so far and the
    // total of all files; aCancel, when set, stops the read between two chunks.
    static Result readFiles(const QStringList& aPaths, const std::array<bool, RecordingFormat::channelCount>& aSelected,
                            const std::function<void(qint64, qint64)>& aProgress = {},
                            const std::atomic<bool>* aCancel = nullptr, qint64 aChunkSize = kDefaultChunkSize);

    static constexpr qint64 kDefaultChunkSize = 1 << 20;

    // Why a file with these counts is no recording (empty when it is one). aLines counts every
    // line, aDataLines the non-empty lines after the header, aRows those with a valid time.
    static QString notARecordingReason(const QString& aFileName, bool aBinary, qint64 aBytes, qint64 aLines,
                                       qint64 aDataLines, qint64 aRows);
    static QString cannotOpenText(const QString& aFileName, const QString& aReason);
    static QString readFailedText(const QString& aFileName, const QString& aReason);

private:
    void addLine(QByteArrayView aLine);

    std::array<bool, RecordingFormat::channelCount> m_selected;
    QLocale m_fallbackLocale;
    bool m_localeChosen = false;
    RecordingRowParser m_parser;
    RecordingData m_data;
    RecordingRow m_row;
    QByteArray m_partialLine;
    QString m_fileName;
    qint64 m_fileLines = 0;
    qint64 m_fileDataLines = 0;
    qint64 m_fileRows = 0;
    qint64 m_fileBytes = 0;
    bool m_fileBinary = false;
    double m_lastKey = 0.0;
};

// The parts of the split recording that aPath belongs to ("…_part_<n>.csv"), in order: the
// unbroken run of existing part numbers around the chosen one. A file that is not a part gives
// just itself.
QStringList recordingPartsOf(const QString& aPath, const std::function<bool(const QString&)>& aExists);
