/*
 * Measures the rows between two cursors, or copies them into a new file. Both jobs take the block
 * range from the index, have RecordingSpanReader read the rows, and drop rows outside the limits
 * themselves, since blocks are read whole. A failed read ends either one with the reader's error
 * text.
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
        // With cursors at 10 and 20, a block from 12 to 15 is merged from its summary without
        // touching the file, while one from 8 to 11 is read and only its rows from 10 on are
        // added.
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
        if (!read)
            return false;
    }

    // The value at a cursor is the channel's latest sample at or before it.
    const auto valuesAt = [&](double at, std::array<std::optional<double>, channelCount>& values) {
        int b = int(blocks.size()) - 1;
        // Goes back to the last block that starts at or before the cursor: with blocks starting at
        // 0, 60 and 120, a cursor at 70 lands on the second. For a cursor before the first block b
        // becomes -1 and the values stay empty.
        while (b >= 0 && blocks.at(b).firstKey > at)
            --b;
        // A channel missing from the whole block looks one block further back.
        for (int tries = 0; b >= 0 && tries < 2; --b, ++tries) {
            std::array<std::optional<double>, channelCount> latest;
            const bool read = reader.forEachRow(
                b, b + 1,
                [&](double key, const RecordingRow& row, QByteArrayView) {
                    if (key > at)
                        return;
                    for (int n = 0; n < channelCount; ++n)
                        if (row.present[n])
                            latest[n] = row.values[n];
                },
                aError);
            if (!read)
                return false;
            bool complete = true;
            for (int n = 0; n < channelCount; ++n) {
                // A value from the later block stands; the earlier block only fills what is still
                // empty.
                if (!values[n])
                    values[n] = latest[n];
                complete = complete && (values[n] || aIndex.summary(n, b, b + 1).count == 0);
            }
            if (complete)
                break;
        }
        return true;
    };
    return valuesAt(from, aResult.valueAtFrom) && valuesAt(to, aResult.valueAtTo);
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
        // Canonical paths resolve links and relative spellings, so a part is recognised under
        // another name too.
        if (QFileInfo(part.path).canonicalFilePath() == QFileInfo(aPath).canonicalFilePath()) {
            aError = tr("The range cannot be written over the recording it comes from.");
            return -1;
        }
    }
    QSaveFile file(aPath);
    if (!file.open(QIODevice::WriteOnly)) {
        aError = tr("%1 cannot be written: %2").arg(QFileInfo(aPath).fileName(), file.errorString());
        return -1;
    }
    // The writes are not checked one by one because QSaveFile remembers a failed write and commit
    // then returns false. Until commit the rows sit in a temporary file, so a file already at
    // aPath stays as it was on every early return.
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
    if (!file.commit()) {
        aError = tr("%1 cannot be written: %2").arg(QFileInfo(aPath).fileName(), file.errorString());
        return -1;
    }
    return rows;
}
