/*
 * Turns block numbers back into rows by reading the recording's text at the offsets the index
 * holds. forEachRow joins neighbouring blocks into one read, splits the bytes into lines, parses
 * each line and gives it a time key before calling the caller's function. readSpan builds on it
 * and sorts the samples into one series per selected channel. Rows are not filtered by time here;
 * callers that need exact limits compare the key.
 */
#include "plot/RecordingSpanReader.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

// Keeps only a reference, so the index must outlive the reader.
RecordingSpanReader::RecordingSpanReader(const RecordingBlockIndex& aIndex)
    : m_index(aIndex)
{
}

bool RecordingSpanReader::forEachRow(int aFirst, int aLast, const RowFunction& aRow, QString& aError,
                                     const std::atomic<bool>* aCancel) const
{
    const QList<RecordingBlock>& blocks = m_index.blocks();
    aFirst = std::max(0, aFirst);
    aLast = std::min<int>(aLast, int(blocks.size()));
    RecordingRowParser parser(m_index.locale());
    RecordingRow row;
    QByteArray buffer;
    int b = aFirst;
    while (b < aLast) {
        if (aCancel && aCancel->load(std::memory_order_relaxed)) {
            // The empty text tells a cancel from a failed read, since both return false. Rows of
            // earlier runs may already have been passed on.
            aError.clear();
            return false;
        }
        // Blocks that follow each other in one part are read in one go.
        int end = b + 1;
        // A block at offset 100 with length 50 is joined by one at 150 in the same part; a gap or
        // another part ends the run.
        while (end < aLast && blocks.at(end).part == blocks.at(b).part
               && blocks.at(end).offset == blocks.at(end - 1).offset + blocks.at(end - 1).length)
            ++end;
        const RecordingBlock& first = blocks.at(b);
        const RecordingBlock& last = blocks.at(end - 1);
        const QString path = m_index.parts().at(first.part).path;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(first.offset)) {
            aError = RecordingFileReader::cannotOpenText(QFileInfo(path).fileName(), file.errorString());
            return false;
        }
        const qint64 length = last.offset + last.length - first.offset;
        buffer.resize(qsizetype(length));
        if (file.read(buffer.data(), length) != length) {
            aError = RecordingFileReader::readFailedText(QFileInfo(path).fileName(), file.errorString());
            return false;
        }
        RecordingRowPlacer placer;
        // The placer starts from the state stored with the run's first block; the later blocks of
        // the run simply continue it.
        placer.seed(first.before);
        const char* const base = buffer.constData();
        qsizetype at = 0;
        while (at < buffer.size()) {
            const void* found = std::memchr(base + at, '\n', size_t(buffer.size() - at));
            // A last line without a line break ends with the buffer.
            const qsizetype lineEnd = found ? static_cast<const char*>(found) - base : buffer.size();
            QByteArrayView line(base + at, lineEnd - at);
            while (!line.isEmpty() && line.back() == '\r')
                line.chop(1);
            // The line points into buffer, which the next run overwrites, so aRow must copy any
            // text it wants to keep.
            if (!line.isEmpty() && parser.parse(line, row))
                aRow(placer.place(row), row, line);
            at = lineEnd + 1;
        }
        b = end;
    }
    return true;
}

bool RecordingSpanReader::readSpan(double aLower, double aUpper,
                                   const std::array<bool, RecordingFormat::channelCount>& aSelected,
                                   RecordingSpan& aSpan, QString& aError, const std::atomic<bool>* aCancel) const
{
    aSpan = RecordingSpan();
    const auto [first, last] = m_index.blocksBetween(aLower, aUpper);
    aSpan.firstBlock = first;
    aSpan.lastBlock = last;
    qint64 rows = 0;
    for (int b = first; b < last; ++b)
        rows += m_index.blocks().at(b).rows;
    for (int n = 0; n < RecordingFormat::channelCount; ++n) {
        if (aSelected[n]) {
            aSpan.channels[n].keys.reserve(rows);
            aSpan.channels[n].values.reserve(rows);
        }
    }
    const double gap = m_index.gapSeconds();
    std::array<double, RecordingFormat::channelCount> lastKey{};
    std::array<bool, RecordingFormat::channelCount> any{};
    return forEachRow(
        first, last,
        [&](double key, const RecordingRow& row, QByteArrayView) {
            ++aSpan.rows;
            for (int n = 0; n < RecordingFormat::channelCount; ++n) {
                if (!aSelected[n] || !row.present[n])
                    continue;
                RecordingSeries& series = aSpan.channels[n];
                // With a gap of 0.5, samples at 2.0 and 5.0 get a NaN point at 3.5 between them.
                // any keeps a channel's first sample from being measured against the initial
                // lastKey of 0.
                if (any[n] && key - lastKey[n] > gap) {
                    series.keys.append((key + lastKey[n]) / 2.0);
                    series.values.append(qQNaN());
                }
                series.keys.append(key);
                series.values.append(row.values[n]);
                lastKey[n] = key;
                any[n] = true;
            }
        },
        aError, aCancel);
}
