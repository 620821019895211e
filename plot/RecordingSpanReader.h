#pragma once

#include "plot/RecordingBlockIndex.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <atomic>
#include <functional>

// Every sample of a time span, per channel, with a NaN point where the samples are further
// apart than a few periods (the line breaks there).
struct RecordingSpan
{
    std::array<RecordingSeries, RecordingFormat::channelCount> channels;
    qint64 rows = 0;
    int firstBlock = 0;   // the blocks read, [firstBlock, lastBlock)
    int lastBlock = 0;
};

// Reads rows of a recording back from its files through the block index: only the bytes of
// the blocks asked for, placed in time exactly as the index placed them.
class RecordingSpanReader
{
public:
    explicit RecordingSpanReader(const RecordingBlockIndex& aIndex);

    // Calls aRow for every row of blocks [aFirst, aLast) with its placed key, its numbers and
    // its text. False, with aError set, when a file cannot be read or aCancel was set.
    using RowFunction = std::function<void(double aKey, const RecordingRow& aRow, QByteArrayView aLine)>;
    bool forEachRow(int aFirst, int aLast, const RowFunction& aRow, QString& aError,
                    const std::atomic<bool>* aCancel = nullptr) const;

    // The rows of every block that meets [aLower, aUpper], for the channels selected.
    bool readSpan(double aLower, double aUpper, const std::array<bool, RecordingFormat::channelCount>& aSelected,
                  RecordingSpan& aSpan, QString& aError, const std::atomic<bool>* aCancel = nullptr) const;

private:
    const RecordingBlockIndex& m_index;
};
