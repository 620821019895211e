#pragma once

#include "plot/RecordingFileReader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <limits>

namespace RecordingBlocks {
// Rows summarised by one block: small enough that an 8-hour run at 1000 samples per second
// still has more blocks than a plot has pixels, large enough that its index stays a few MB.
constexpr int rowsPerBlock = 512;
// Bytes of a part parsed by one worker at a time; a part is split into pieces of this size at
// line ends so that both cores work on a single part too.
constexpr qint64 pieceBytes = 8 * 1024 * 1024;
// A wall time this far ahead of the elapsed time is a clock change, not a gap.
constexpr double clockChangeSeconds = 1800.0;
// Consecutive samples further apart than this many sample periods are drawn with a break.
constexpr double gapPeriods = 5.0;
} // namespace RecordingBlocks

// Count, mean, spread and extremes of one channel's values, mergeable in any grouping.
struct ChannelSummary
{
    qint64 count = 0;
    double mean = 0.0;
    double m2 = 0.0;   // sum of squared deviations from the mean
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    double minKey = 0.0;
    double maxKey = 0.0;

    void add(double aKey, double aValue);
    void merge(const ChannelSummary& aOther);
    double variance() const { return count > 0 ? m2 / double(count) : 0.0; }
    double rms() const;
};

// Places rows in time. The recorder writes local wall time without an offset, so the hour
// repeated when summer time ends reads twice; where the wall time goes back (or leaps ahead of
// the elapsed time by a clock change) the row is placed by the elapsed "Sample" column: from
// the last row placed by its wall time (the anchor) plus the elapsed time since that row, so
// that a whole repeated hour of rows adds up no rounding.
class RecordingRowPlacer
{
public:
    struct State
    {
        bool valid = false;
        double key = 0.0;
        double elapsed = 0.0;
        bool hasElapsed = false;
        // Set while rows are placed by their elapsed time: the row they are placed from.
        bool anchored = false;
        double anchorKey = 0.0;
        double anchorElapsed = 0.0;
    };

    void seed(const State& aState) { m_state = aState; }
    const State& state() const { return m_state; }
    // Key of a parsed row; remembers it as the row before the next one.
    double place(const RecordingRow& aRow);

private:
    State m_state;
};

// One block of consecutive rows of one part: where its bytes are, its time span and each
// channel's summary.
struct RecordingBlock
{
    int part = 0;
    qint64 offset = 0;        // first byte of its first row in the part
    qint64 length = 0;        // bytes up to and including its last row's line end
    int rows = 0;
    double firstKey = 0.0;
    double lastKey = 0.0;
    RecordingRowPlacer::State before;   // the row placed before the block's first row
    std::array<ChannelSummary, RecordingFormat::channelCount> channels;
};

struct RecordingPart
{
    QString path;
    qint64 size = 0;
    qint64 dataOffset = 0;    // first byte after the five header lines
    QByteArray header;        // the five header lines as written
    bool zeroTail = false;    // ended in zero bytes, which size leaves out
    bool cutLastRow = false;  // its last row was cut off and is left out
};

// The index of a whole recording (one or more parts): per block of rows the file position,
// the time span and each channel's extremes and moments. Holds no samples: an 8-hour run
// needs a few MB. Built once on worker threads; read-only afterwards and shared by the
// overview, the span reader, the statistics and the export.
class RecordingBlockIndex
{
public:
    enum class Outcome { Loaded, Canceled, Failed };

    // Reads the parts in order as one recording, on up to aThreads threads. aProgress gets
    // the bytes done and the total (from any of the threads); aCancel stops the build.
    static Outcome build(RecordingBlockIndex& aIndex, const QStringList& aPaths, QString& aError,
                         const std::function<void(qint64, qint64)>& aProgress = {},
                         const std::atomic<bool>* aCancel = nullptr, int aThreads = 0,
                         const QLocale& aLocale = QLocale::system());

    const QList<RecordingPart>& parts() const { return m_parts; }
    const QList<RecordingBlock>& blocks() const { return m_blocks; }
    const QLocale& locale() const { return m_locale; }
    qint64 rows() const { return m_rows; }
    qint64 skippedRows() const { return m_skippedRows; }
    qint64 missingValues() const { return m_missingValues; }
    // Names of the parts whose last row was cut off (as a power cut leaves a file).
    QStringList partsWithCutLastRow() const;
    // Typical time between two samples (the median over the blocks), 0 when unknown.
    double samplePeriod() const { return m_samplePeriod; }
    // Consecutive samples further apart than this are drawn with a break.
    double gapSeconds() const;
    bool isEmpty() const { return m_rows == 0; }
    double firstKey() const;
    double lastKey() const;

    // Blocks whose time span meets [aLower, aUpper], as [first, last) indices.
    std::pair<int, int> blocksBetween(double aLower, double aUpper) const;
    qint64 rowsBetween(double aLower, double aUpper) const;
    // Summary of a channel over whole blocks [aFirst, aLast).
    ChannelSummary summary(int aChannel, int aFirst, int aLast) const;
    ChannelSummary summary(int aChannel) const { return summary(aChannel, 0, int(m_blocks.size())); }

private:
    struct Piece;
    void parsePiece(Piece& aPiece, const uchar* aData, const std::atomic<bool>* aCancel,
                    const std::function<void(qint64)>& aDone) const;

    QList<RecordingPart> m_parts;
    QList<RecordingBlock> m_blocks;
    QLocale m_locale;
    qint64 m_rows = 0;
    qint64 m_skippedRows = 0;
    qint64 m_missingValues = 0;
    double m_samplePeriod = 0.0;
};

// Points of the overview: per block and channel its minimum and maximum at the times they
// occurred, so a one-sample spike stays visible at any width. A NaN point breaks the line where
// samples are further apart than a few periods.
struct RecordingSeries
{
    QList<double> keys;
    QList<double> values;
};
RecordingSeries recordingOverview(const RecordingBlockIndex& aIndex, int aChannel, int aFirstBlock = 0,
                                  int aLastBlock = -1);
