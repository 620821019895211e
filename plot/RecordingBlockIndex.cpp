/*
 * Reads the parts of a recording and keeps, instead of the rows, a list of blocks with their place
 * in the file, time span and channel summaries. build() reads the headers, cuts the data into
 * pieces, has several threads run parsePiece() on them and then joins the results in file order on
 * the calling thread. Within a piece a row goes from the parser through the placer, which settles
 * its time, into the current block. The queries and recordingOverview() work on these blocks
 * alone, so they answer for whole blocks and open no file.
 */
#include "plot/RecordingBlockIndex.h"

#include "platform/BackgroundThread.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A binary file shows a zero byte early; a recording never holds one.
constexpr qint64 kBinaryProbeBytes = 64 * 1024;
// Progress is reported after about this many bytes of a piece.
constexpr qint64 kProgressBytes = 1024 * 1024;

QByteArrayView chopCarriageReturn(QByteArrayView line)
{
    // Takes off every trailing carriage return, so a line holding nothing else becomes empty and
    // counts as blank.
    while (!line.isEmpty() && line.back() == '\r')
        line.chop(1);
    return line;
}

// The size of the file up to its last byte that is not zero.
qint64 sizeWithoutTrailingZeros(QFile& file, qint64 size)
{
    constexpr qint64 kChunk = 64 * 1024;
    // Searches backwards chunk by chunk, so only the zero tail and one more chunk are read. For
    // 100000 bytes whose last non-zero byte is at 69999, the chunk starts at 34464, last stops at
    // 35536 and the result is 70000.
    qint64 end = size;
    while (end > 0) {
        const qint64 from = std::max<qint64>(0, end - kChunk);
        // When the file cannot be read here, the full size is returned and nothing is cut off.
        if (!file.seek(from))
            return size;
        const QByteArray chunk = file.read(end - from);
        if (chunk.size() != end - from)
            return size;
        qsizetype last = chunk.size();
        while (last > 0 && chunk.at(last - 1) == '\0')
            --last;
        if (last > 0)
            return from + last;
        end = from;
    }
    return 0;
}

} // namespace

// ------------------------------------------------------------------ summary

void ChannelSummary::add(double aKey, double aValue)
{
    // Running mean and sum of squared deviations (m2), updated without keeping the values. The
    // count goes up first because it divides. After 2 and 4 the mean is 3 and m2 is 2: the second
    // step adds 2 * (4 - 3).
    ++count;
    const double delta = aValue - mean;
    mean += delta / double(count);
    m2 += delta * (aValue - mean);
    // The comparison is strict, so among equal values the earliest one keeps its time.
    if (aValue < min) {
        min = aValue;
        minKey = aKey;
    }
    if (aValue > max) {
        max = aValue;
        maxKey = aKey;
    }
}

void ChannelSummary::merge(const ChannelSummary& aOther)
{
    // An empty side is dealt with first: its mean and extremes say nothing, and two empty sides
    // would divide by zero below.
    if (aOther.count == 0)
        return;
    if (count == 0) {
        *this = aOther;
        return;
    }
    // Chan's pairwise combination keeps the spread exact without a sum of squares.
    const double total = double(count + aOther.count);
    const double delta = aOther.mean - mean;
    mean += delta * double(aOther.count) / total;
    // Merging {2, 4} (mean 3, m2 2) with {8} gives delta 5, mean 4.67 and m2 = 2 + 0 + 25 * 2 * 1
    // / 3 = 18.67. The count is raised only afterwards, since this term needs the old one.
    m2 += aOther.m2 + delta * delta * double(count) * double(aOther.count) / total;
    count += aOther.count;
    if (aOther.min < min) {
        min = aOther.min;
        minKey = aOther.minKey;
    }
    if (aOther.max > max) {
        max = aOther.max;
        maxKey = aOther.maxKey;
    }
}

double ChannelSummary::rms() const
{
    return count > 0 ? std::sqrt(mean * mean + variance()) : 0.0;
}

// ------------------------------------------------------------------ placing

double RecordingRowPlacer::place(const RecordingRow& aRow)
{
    // Returns the time a row is drawn at, normally its own key. When the clock jumped back, or too
    // far ahead of the elapsed counter, the time is continued from the counter instead. Each call
    // depends on the one before, so rows must come in file order.
    double key = aRow.key;
    bool byElapsed = false;
    // The counter can be used only if both rows have it and it did not run backwards; otherwise
    // the row's own key is taken as it is.
    if (m_state.valid && m_state.hasElapsed && aRow.hasElapsed && aRow.elapsed >= m_state.elapsed) {
        const double fromKey = m_state.anchored ? m_state.anchorKey : m_state.key;
        const double fromElapsed = m_state.anchored ? m_state.anchorElapsed : m_state.elapsed;
        const double expected = fromKey + (aRow.elapsed - fromElapsed);
        // After key 100 at elapsed 10, a row with key 40 at elapsed 11 is placed at 100 + (11 -
        // 10) = 101.
        if (key < m_state.key || key - expected > RecordingBlocks::clockChangeSeconds) {
            // The anchor is the last row placed by its own key. It stays fixed while rows are
            // placed by the counter, so each is computed from the same base and rounding errors do
            // not add up.
            if (!m_state.anchored) {
                m_state.anchorKey = fromKey;
                m_state.anchorElapsed = fromElapsed;
            }
            key = expected;
            byElapsed = true;
        }
    }
    // The first row whose own key fits again ends the correction, and a later jump sets a new
    // anchor.
    m_state.anchored = byElapsed;
    m_state.valid = true;
    m_state.key = key;
    m_state.hasElapsed = aRow.hasElapsed;
    m_state.elapsed = aRow.elapsed;
    return key;
}

// -------------------------------------------------------------------- index

// A run of whole lines of one part, parsed by one worker.
struct RecordingBlockIndex::Piece
{
    int part = 0;
    qint64 begin = 0;        // nominal range; the piece owns the lines that start inside it
    qint64 end = 0;
    // Tells the join to start the line and row sums of a new part.
    bool firstOfPart = false;
    RecordingRowPlacer::State seed;
    // Results.
    QList<RecordingBlock> blocks;
    qint64 rows = 0;
    // Lines with text and a line feed, whether they parse or not, so this is rows plus
    // skippedRows.
    qint64 dataLines = 0;
    qint64 skippedRows = 0;
    qint64 newlines = 0;
    bool trailingPartial = false;
    bool cutLastRow = false;
    RecordingRow firstRow;
    // Where the first row was placed; the join compares it with the place it gets once the row
    // before it is known.
    double firstKey = 0.0;
    RecordingRowPlacer::State last;
    // Set by the thread that ran the piece and read only after all threads have ended, so it needs
    // no lock.
    bool failed = false;
    QString error;
};

void RecordingBlockIndex::parsePiece(Piece& aPiece, const uchar* aData, const std::atomic<bool>* aCancel,
                                     const std::function<void(qint64)>& aDone) const
{
    using namespace RecordingFormat;
    // aData maps the part from its first byte, so file offsets serve directly as indexes. The
    // method writes to nothing but aPiece, which lets several pieces be parsed at the same time.
    const char* const base = reinterpret_cast<const char*>(aData);
    const RecordingPart& part = m_parts.at(aPiece.part);
    // The piece's lines: those starting at or after begin (and before end), where "start"
    // means the byte after a line feed, or the part's first data byte.
    const auto lineStartAtOrAfter = [&](qint64 at) {
        if (at <= part.dataOffset)
            return part.dataOffset;
        if (at >= part.size)
            return part.size;
        // The search starts one byte early so that a line starting exactly here is found: with a
        // line feed at 99, offset 100 gives 100, while 101 gives the start of the following line.
        const void* found = std::memchr(base + at - 1, '\n', size_t(part.size - at + 1));
        return found ? qint64(static_cast<const char*>(found) - base) + 1 : part.size;
    };
    // One piece's stop is computed from the same offset as the next piece's start, so each line
    // belongs to exactly one piece. A range in which no line starts gives start == stop and no
    // rows.
    const qint64 start = lineStartAtOrAfter(aPiece.begin);
    const qint64 stop = lineStartAtOrAfter(aPiece.end);

    RecordingRowParser parser(m_locale);
    RecordingRowPlacer placer;
    placer.seed(aPiece.seed);
    RecordingRow row;
    // The results are cleared because the join may parse the same piece a second time.
    aPiece.blocks.clear();
    aPiece.rows = aPiece.dataLines = aPiece.skippedRows = aPiece.newlines = 0;
    aPiece.trailingPartial = false;
    aPiece.cutLastRow = false;
    RecordingBlock* block = nullptr;
    qint64 reported = start;
    qint64 at = start;
    while (at < stop) {
        const void* found = std::memchr(base + at, '\n', size_t(stop - at));
        const qint64 lineEnd = found ? qint64(static_cast<const char*>(found) - base) : stop;
        const qint64 next = found ? lineEnd + 1 : stop;
        if (found)
            ++aPiece.newlines;
        else
            aPiece.trailingPartial = true;
        const QByteArrayView line = chopCarriageReturn(QByteArrayView(base + at, lineEnd - at));
        // Every row the recorder writes ends with its line feed: a last line without one was
        // cut off (a power cut, a full disk), and what it holds may be half a number.
        if (!found && !line.isEmpty()) {
            aPiece.cutLastRow = true;
        } else if (!line.isEmpty()) {
            ++aPiece.dataLines;
            if (!parser.parse(line, row)) {
                ++aPiece.skippedRows;
            } else {
                // The state before the row is kept for the block: a placer seeded with it gives
                // the block's rows the same times again without the rows before them.
                const RecordingRowPlacer::State before = placer.state();
                const double key = placer.place(row);
                if (aPiece.rows == 0) {
                    aPiece.firstRow = row;
                    aPiece.firstKey = key;
                }
                ++aPiece.rows;
                // Appending may move the list's storage, so the pointer is taken afresh after each
                // append.
                if (!block || block->rows == RecordingBlocks::rowsPerBlock) {
                    aPiece.blocks.append(RecordingBlock());
                    block = &aPiece.blocks.last();
                    block->part = aPiece.part;
                    block->offset = at;
                    block->firstKey = key;
                    block->before = before;
                }
                ++block->rows;
                block->lastKey = key;
                // The block reaches to the end of its newest row, line feed included. Blank or
                // skipped lines between two of its rows lie inside this range, but they are not
                // counted in rows.
                block->length = next - block->offset;
                for (int n = 0; n < channelCount; ++n)
                    if (row.present[n])
                        block->channels[n].add(key, row.values[n]);
            }
        }
        at = next;
        // Cancelling is noticed only at these steps. The piece is then left incomplete, without
        // its last state.
        if (at - reported >= kProgressBytes) {
            if (aCancel && aCancel->load(std::memory_order_relaxed))
                return;
            aDone(at - reported);
            reported = at;
        }
    }
    // Settles the piece's share of the progress at its nominal size, although its lines may start
    // and end elsewhere: with 800 of 1000 bytes reported, this adds 200.
    aDone(aPiece.end - aPiece.begin - (reported - start));
    aPiece.last = placer.state();
}

RecordingBlockIndex::Outcome RecordingBlockIndex::build(RecordingBlockIndex& aIndex, const QStringList& aPaths,
                                                        QString& aError,
                                                        const std::function<void(qint64, qint64)>& aProgress,
                                                        const std::atomic<bool>* aCancel, int aThreads,
                                                        const QLocale& aLocale)
{
    using RecordingFormat::headerLines;
    // The index starts empty on each call. On Failed, aError holds the reason; after Failed or
    // Canceled the index may be partly filled and is not to be used.
    aIndex = RecordingBlockIndex();
    aIndex.m_locale = aLocale;
    const auto canceled = [&] { return aCancel && aCancel->load(std::memory_order_relaxed); };

    // The header of every part, read plainly; the rows are mapped and split into pieces.
    QList<bool> binary;
    QList<qint64> headerNewlines;
    qint64 total = 0;
    for (const QString& path : aPaths) {
        RecordingPart part;
        part.path = path;
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            aError = RecordingFileReader::cannotOpenText(name, file.errorString());
            return Outcome::Failed;
        }
        part.size = file.size();
        // A file cut by a power loss may end in zeros where its last blocks were never written.
        const qint64 written = sizeWithoutTrailingZeros(file, part.size);
        if (written < part.size) {
            // All later limits use this shortened size, so the zeros are neither parsed nor taken
            // for binary content.
            part.size = written;
            part.zeroTail = true;
        }
        // The search for zeros moved the read position, so it is set back before the probe.
        file.seek(0);
        const QByteArray probe = file.read(std::min(part.size, kBinaryProbeBytes));
        binary.append(probe.contains('\0'));
        qint64 newlines = 0;
        qint64 offset = 0;
        QByteArray head = probe;
        // Finds the byte after the last header line, reading on when the header is longer than the
        // probe. If the file ends before that, all of its text counts as header.
        while (newlines < headerLines) {
            const qsizetype found = head.indexOf('\n', qsizetype(offset));
            if (found >= 0) {
                ++newlines;
                offset = found + 1;
                continue;
            }
            const QByteArray more = file.read(kBinaryProbeBytes);
            if (more.isEmpty()) {
                offset = head.size();
                break;
            }
            head += more;
        }
        part.dataOffset = offset;
        part.header = head.left(offset);
        headerNewlines.append(newlines);
        total += part.size;
        aIndex.m_parts.append(part);
    }
    // The recording's decimal separator, from its first row.
    for (const RecordingPart& part : std::as_const(aIndex.m_parts)) {
        QFile file(part.path);
        // Parts without data or that cannot be read are passed over; the first row with text
        // decides for the whole recording. This must be settled before the pieces are parsed, as
        // each parser takes its locale from the index.
        if (part.size <= part.dataOffset || !file.open(QIODevice::ReadOnly) || !file.seek(part.dataOffset))
            continue;
        QByteArray row;
        constexpr qint64 kLongestRow = 4096;
        while (!file.atEnd() && row.isEmpty())
            row = file.readLine(kLongestRow).trimmed();
        if (!row.isEmpty()) {
            aIndex.m_locale = recordingNumberLocale(row, aLocale);
            break;
        }
    }
    // Checked only after every part was opened, so a part that cannot be opened is reported before
    // a binary one.
    for (int p = 0; p < aIndex.m_parts.size(); ++p) {
        if (binary.at(p)) {
            aError = RecordingFileReader::notARecordingReason(QFileInfo(aIndex.m_parts.at(p).path).fileName(), true,
                                                              aIndex.m_parts.at(p).size, 0, 0, 0);
            return Outcome::Failed;
        }
    }

    std::vector<std::unique_ptr<Piece>> pieces;
    for (int p = 0; p < aIndex.m_parts.size(); ++p) {
        const RecordingPart& part = aIndex.m_parts.at(p);
        qint64 at = part.dataOffset;
        // The loop runs at least once, so a part without rows still gets a piece and is checked in
        // the join. With pieces of 100 bytes, data from 50 to 260 gives 50-150, 150-250 and
        // 250-260.
        do {
            auto piece = std::make_unique<Piece>();
            piece->part = p;
            piece->begin = at;
            piece->end = std::min(part.size, at + RecordingBlocks::pieceBytes);
            piece->firstOfPart = at == part.dataOffset;
            at = piece->end;
            pieces.push_back(std::move(piece));
        } while (at < part.size);
    }

    // Headers count as done from the start, since no piece covers them and the total includes
    // them.
    std::atomic<qint64> done{0};
    for (const RecordingPart& part : std::as_const(aIndex.m_parts))
        done += part.dataOffset;
    QMutex progressLock;
    const auto reportDone = [&](qint64 bytes) {
        const qint64 now = done.fetch_add(bytes) + bytes;
        if (aProgress) {
            // aProgress is called from the worker threads too; the lock lets in one call at a
            // time.
            QMutexLocker lock(&progressLock);
            aProgress(std::min(now, total), total);
        }
    };
    const auto runPiece = [&](Piece& piece) {
        const RecordingPart& part = aIndex.m_parts.at(piece.part);
        // Each piece opens the file for itself, because a QFile object must not be shared between
        // threads.
        QFile file(part.path);
        if (!file.open(QIODevice::ReadOnly)) {
            piece.failed = true;
            piece.error = RecordingFileReader::cannotOpenText(QFileInfo(part.path).fileName(), file.errorString());
            return;
        }
        // There is nothing to map here, and a mapping of zero bytes would fail.
        if (part.size <= part.dataOffset) {
            reportDone(piece.end - piece.begin);
            return;
        }
        // The whole part is mapped; only the pages of this piece (and one line beyond) are read.
        uchar* data = file.map(0, part.size);
        if (!data) {
            piece.failed = true;
            piece.error = RecordingFileReader::readFailedText(QFileInfo(part.path).fileName(), file.errorString());
            return;
        }
        aIndex.parsePiece(piece, data, aCancel, reportDone);
        file.unmap(data);
    };

    std::atomic<size_t> next{0};
    // Never more threads than pieces, and at least one: with aThreads 0, eight cores and three
    // pieces, this is 3.
    const int threads = std::max(1, std::min<int>(aThreads > 0 ? aThreads : QThread::idealThreadCount(),
                                                   int(pieces.size())));
    const auto work = [&] {
        BackgroundThread::yieldToOthers();
        for (;;) {
            const size_t i = next.fetch_add(1);
            if (i >= pieces.size() || canceled())
                return;
            runPiece(*pieces[i]);
        }
    };
    std::vector<std::unique_ptr<QThread>> workers;
    // Counts from 1 because the calling thread does a share of the work itself.
    for (int t = 1; t < threads; ++t) {
        workers.emplace_back(QThread::create(work));
        workers.back()->start(QThread::LowPriority);
    }
    work();
    // Each thread must have ended before this function returns on any path, since work refers to
    // its local variables.
    for (auto& worker : workers)
        worker->wait();
    if (canceled())
        return Outcome::Canceled;

    // Join the pieces in order. A piece parsed without knowing the row before it is parsed
    // again when that row changes where its first row goes (a clock change at the seam).
    RecordingRowPlacer::State previous;
    qint64 partNewlines = 0;
    qint64 partDataLines = 0;
    qint64 partRows = 0;
    bool partTrailing = false;
    QList<double> periods;
    for (size_t i = 0; i < pieces.size(); ++i) {
        Piece& piece = *pieces[i];
        if (piece.failed) {
            aError = piece.error;
            return Outcome::Failed;
        }
        if (piece.rows > 0 && previous.valid) {
            RecordingRowPlacer check;
            check.seed(previous);
            // If the first row keeps its place, the rows after it do too, and the results stand.
            // If a clock change moves it, the piece is parsed again from the true state.
            if (check.place(piece.firstRow) != piece.firstKey) {
                piece.seed = previous;
                QFile file(aIndex.m_parts.at(piece.part).path);
                uchar* data = file.open(QIODevice::ReadOnly) ? file.map(0, file.size()) : nullptr;
                if (data) {
                    aIndex.parsePiece(piece, data, aCancel, [](qint64) {});
                    file.unmap(data);
                }
            } else if (!piece.blocks.isEmpty()) {
                // The piece was parsed without a known row before it, so its first block gets the
                // real state now.
                piece.blocks.first().before = previous;
            }
        }
        if (piece.rows > 0)
            previous = piece.last;
        // The header's line feeds are added here because the pieces begin after it.
        if (piece.firstOfPart) {
            partNewlines = headerNewlines.at(piece.part);
            partDataLines = partRows = 0;
            partTrailing = false;
        }
        partNewlines += piece.newlines;
        partDataLines += piece.dataLines;
        partRows += piece.rows;
        partTrailing = partTrailing || piece.trailingPartial;
        aIndex.m_rows += piece.rows;
        aIndex.m_skippedRows += piece.skippedRows;
        for (const RecordingBlock& block : std::as_const(piece.blocks)) {
            // The block's mean sample interval: five rows from 10.0 to 10.4 give 0.1. A single row
            // has no interval.
            if (block.rows > 1)
                periods.append((block.lastKey - block.firstKey) / double(block.rows - 1));
            aIndex.m_blocks.append(block);
        }
        const bool lastOfPart = i + 1 == pieces.size() || pieces[i + 1]->firstOfPart;
        if (lastOfPart) {
            RecordingPart& part = aIndex.m_parts[piece.part];
            part.cutLastRow = piece.cutLastRow || (part.zeroTail && part.size > part.dataOffset);
            // A last line without a line feed counts as a line too: three line feeds and an
            // unfinished row make four.
            const qint64 lines = partNewlines + ((partTrailing || (partNewlines < headerLines && part.size > 0
                                                                   && !part.header.endsWith('\n')))
                                                     ? 1
                                                     : 0);
            aError = RecordingFileReader::notARecordingReason(QFileInfo(part.path).fileName(), false, part.size,
                                                              lines, partDataLines, partRows);
            // An empty reason means the part was accepted.
            if (!aError.isEmpty())
                return Outcome::Failed;
        }
    }
    for (const RecordingBlock& block : std::as_const(aIndex.m_blocks))
        for (int n = 0; n < RecordingFormat::channelCount; ++n)
            aIndex.m_missingValues += block.rows - block.channels[n].count;
    if (!periods.isEmpty()) {
        // The median, so a few blocks stretched by a pause do not change the period. For an even
        // number the upper of the middle two is taken.
        std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
        aIndex.m_samplePeriod = periods.at(periods.size() / 2);
    }
    if (aProgress)
        aProgress(total, total);
    return Outcome::Loaded;
}

QStringList RecordingBlockIndex::partsWithCutLastRow() const
{
    QStringList names;
    for (const RecordingPart& part : m_parts)
        if (part.cutLastRow)
            names.append(QFileInfo(part.path).fileName());
    return names;
}

double RecordingBlockIndex::gapSeconds() const
{
    // Without a known period no distance counts as a gap, because nothing is greater than
    // infinity.
    return m_samplePeriod > 0.0 ? RecordingBlocks::gapPeriods * m_samplePeriod
                                : std::numeric_limits<double>::infinity();
}

double RecordingBlockIndex::firstKey() const
{
    // An index without blocks gives 0.0, as lastKey() does.
    return m_blocks.isEmpty() ? 0.0 : m_blocks.first().firstKey;
}

double RecordingBlockIndex::lastKey() const
{
    return m_blocks.isEmpty() ? 0.0 : m_blocks.last().lastKey;
}

std::pair<int, int> RecordingBlockIndex::blocksBetween(double aLower, double aUpper) const
{
    // Returns a half-open range of the blocks that touch the given times and relies on blocks in
    // time order. With blocks 0-10, 10-20 and 20-30, the times 12 to 18 give {1, 2}; times that
    // fall between two blocks give an empty range.
    int first = 0;
    while (first < m_blocks.size() && m_blocks.at(first).lastKey < aLower)
        ++first;
    int last = int(m_blocks.size());
    while (last > first && m_blocks.at(last - 1).firstKey > aUpper)
        --last;
    return {first, last};
}

qint64 RecordingBlockIndex::rowsBetween(double aLower, double aUpper) const
{
    const auto [first, last] = blocksBetween(aLower, aUpper);
    // Blocks at the edges count in full, so the result can exceed the number of rows inside the
    // range.
    qint64 rows = 0;
    for (int b = first; b < last; ++b)
        rows += m_blocks.at(b).rows;
    return rows;
}

ChannelSummary RecordingBlockIndex::summary(int aChannel, int aFirst, int aLast) const
{
    ChannelSummary result;
    // The block range is cut to what exists, and an empty range gives an empty summary. aChannel
    // must be a valid channel index.
    for (int b = std::max(0, aFirst); b < std::min<int>(aLast, int(m_blocks.size())); ++b)
        result.merge(m_blocks.at(b).channels[aChannel]);
    return result;
}

RecordingSeries recordingOverview(const RecordingBlockIndex& aIndex, int aChannel, int aFirstBlock, int aLastBlock)
{
    RecordingSeries series;
    const QList<RecordingBlock>& blocks = aIndex.blocks();
    // A negative aLastBlock means up to the end.
    const int last = aLastBlock < 0 ? int(blocks.size()) : std::min<int>(aLastBlock, int(blocks.size()));
    const int first = std::max(0, aFirstBlock);
    series.keys.reserve(2 * std::max(0, last - first));
    series.values.reserve(2 * std::max(0, last - first));
    const double gap = aIndex.gapSeconds();
    bool any = false;
    double previousLastKey = 0.0;
    for (int b = first; b < last; ++b) {
        const RecordingBlock& block = blocks.at(b);
        const ChannelSummary& channel = block.channels[aChannel];
        // A block without values of this channel leaves previousLastKey alone, so the distance is
        // measured from the last block that had some.
        if (channel.count == 0)
            continue;
        // NaN breaks the drawn line. If one block ends at 10, the next starts at 20 and the gap is
        // 4, the break goes to 15.
        if (any && block.firstKey - previousLastKey > gap) {
            series.keys.append((block.firstKey + previousLastKey) / 2.0);
            series.values.append(qQNaN());
        }
        // One point is enough for a single or unchanging value. Otherwise the two extremes follow
        // in time order, so that keys do not step back within a block and short peaks stay
        // visible.
        if (channel.count == 1 || channel.minKey == channel.maxKey) {
            series.keys.append(channel.minKey);
            series.values.append(channel.min);
        } else if (channel.minKey < channel.maxKey) {
            series.keys << channel.minKey << channel.maxKey;
            series.values << channel.min << channel.max;
        } else {
            series.keys << channel.maxKey << channel.minKey;
            series.values << channel.max << channel.min;
        }
        previousLastKey = block.lastKey;
        any = true;
    }
    return series;
}
