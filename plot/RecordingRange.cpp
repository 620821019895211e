/*
 * Measures and exports the part of a recording between two times. Both operations put the times in
 * order, ask the block index for the blocks that matter and read rows back through
 * RecordingSpanReader, testing each row's key because a block at the edge also holds rows outside
 * the range. Both ends of the range are inclusive. The measurement avoids reading blocks that lie
 * wholly inside, while the export has to read them all to copy their text.
 */
#include "plot/RecordingRange.h"

#include "plot/RecordingSpanReader.h"

#include <QFileInfo>
#include <QSaveFile>

bool RecordingRangeStatistics::compute(const RecordingBlockIndex& aIndex, double aFrom, double aTo,
                                       RecordingRangeStatistics& aResult, QString& aError)
{
    using RecordingFormat::channelCount;
    aResult = RecordingRangeStatistics();
    aResult.from = std::min(aFrom, aTo);
    aResult.to = std::max(aFrom, aTo);
    const double from = aResult.from;
    const double to = aResult.to;
    const QList<RecordingBlock>& blocks = aIndex.blocks();
    const RecordingSpanReader reader(aIndex);

    const auto [first, last] = aIndex.blocksBetween(from, to);
    // Blocks wholly inside count by their summaries; the others are read row by row.
    for (int b = first; b < last; ++b) {
        const RecordingBlock& block = blocks.at(b);
        // With a range of 10 to 20, a block from 12 to 16 is merged from its summary, while blocks
        // from 8 to 12 and 18 to 22 are read and filtered by key.
        if (block.firstKey >= from && block.lastKey <= to) {
            for (int n = 0; n < channelCount; ++n)
                aResult.channels[n].merge(block.channels[n]);
            continue;
        }
        const bool read = reader.forEachRow(
            b, b + 1,
            [&](double key, const RecordingRow& row, QByteArrayView) {
                if (key < from || key > to)
                    return;
                for (int n = 0; n < channelCount; ++n)
                    if (row.present[n])
                        aResult.channels[n].add(key, row.values[n]);
            },
            aError);
        // aResult then keeps what was gathered so far, so callers must not use it after a false
        // return.
        if (!read)
            return false;
    }

    // A cursor's sample is its channel's nearest, from the block holding the cursor and its
    // neighbours (a channel missing from a whole block is looked for one block further).
    const double gap = aIndex.gapSeconds();
    // Beside a gap or the recording's ends, a sample up to one period away still counts.
    const double near = aIndex.samplePeriod() > 0.0 ? aIndex.samplePeriod() : gap;
    const auto samplesAt = [&](double at, std::array<std::optional<Sample>, channelCount>& samples) {
        if (blocks.isEmpty())
            return true;
        // Walks back to the last block that starts at or before the cursor, or to block 0 when the
        // cursor precedes them all. The read then covers one block before it and two after,
        // clamped to the list.
        int b = int(blocks.size()) - 1;
        while (b > 0 && blocks.at(b).firstKey > at)
            --b;
        const int first = std::max(0, b - 1);
        const int last = std::min(int(blocks.size()), b + 3);
        std::array<std::optional<Sample>, channelCount> before;
        std::array<std::optional<Sample>, channelCount> after;
        const bool read = reader.forEachRow(
            first, last,
            [&](double key, const RecordingRow& row, QByteArrayView) {
                for (int n = 0; n < channelCount; ++n) {
                    if (!row.present[n])
                        continue;
                    // Keeps the latest sample at or before the cursor and the earliest one after
                    // it, per channel and whatever the row order. Of equal keys at or before the
                    // cursor, the last one read wins.
                    if (key <= at && (!before[n] || key >= before[n]->key))
                        before[n] = Sample{key, row.values[n]};
                    else if (key > at && (!after[n] || key < after[n]->key))
                        after[n] = Sample{key, row.values[n]};
                }
            },
            aError);
        if (!read)
            return false;
        for (int n = 0; n < channelCount; ++n) {
            const std::optional<Sample>& early = before[n];
            const std::optional<Sample>& late = after[n];
            const bool nearEarly = early && at - early->key <= near;
            const bool nearLate = late && late->key - at <= near;
            // With a gap of 3 and a period of 1, samples at 10 and 11 around a cursor at 10.4 give
            // the one at 10. Samples at 10 and 20 are too far apart to bridge: a cursor at 10.8
            // still takes 10, one at 15 gets none. Ties go to the earlier sample.
            if (early && late && late->key - early->key <= gap)
                samples[n] = at - early->key <= late->key - at ? early : late;
            else if (nearEarly && (!nearLate || at - early->key <= late->key - at))
                samples[n] = early;
            else if (nearLate)
                samples[n] = late;
        }
        return true;
    };
    return samplesAt(from, aResult.sampleAtFrom) && samplesAt(to, aResult.sampleAtTo);
}

qint64 RecordingRangeExport::write(const RecordingBlockIndex& aIndex, double aFrom, double aTo, const QString& aPath,
                                   QString& aError)
{
    const double from = std::min(aFrom, aTo);
    const double to = std::max(aFrom, aTo);
    if (aIndex.parts().isEmpty()) {
        aError = tr("There is no recording to export from.");
        return -1;
    }
    for (const RecordingPart& part : aIndex.parts()) {
        // Canonical paths resolve symbolic links, so a link to a part is refused too. A target
        // that does not exist yet has an empty canonical path and matches no existing part.
        if (QFileInfo(part.path).canonicalFilePath() == QFileInfo(aPath).canonicalFilePath()) {
            aError = tr("The range cannot be written over the recording it comes from.");
            return -1;
        }
    }
    // Writes to a temporary file that replaces the target only on commit(), so an existing file
    // survives a failed export.
    QSaveFile file(aPath);
    if (!file.open(QIODevice::WriteOnly)) {
        aError = tr("%1 cannot be written: %2").arg(QFileInfo(aPath).fileName(), file.errorString());
        return -1;
    }
    // The first part's header is used even when the range starts in a later part.
    file.write(aIndex.parts().first().header);
    qint64 rows = 0;
    const auto [first, last] = aIndex.blocksBetween(from, to);
    const bool read = RecordingSpanReader(aIndex).forEachRow(
        first, last,
        [&](double key, const RecordingRow&, QByteArrayView line) {
            if (key < from || key > to)
                return;
            file.write(line.data(), line.size());
            file.write("\n", 1);
            ++rows;
        },
        aError);
    if (!read) {
        file.cancelWriting();
        return -1;
    }
    // Also catches failed writes above, whose results are not tested: QSaveFile remembers a write
    // error and refuses to commit.
    if (!file.commit()) {
        aError = tr("%1 cannot be written: %2").arg(QFileInfo(aPath).fileName(), file.errorString());
        return -1;
    }
    // May be 0 when no row falls in the range; the file then holds just the header.
    return rows;
}
