#pragma once

#include "plot/RecordingBlockIndex.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <optional>

// Measurements between two cursors on a recording, from every sample in between: whole blocks
// inside the range from their summaries, the blocks at its ends read back from the files.
struct RecordingRangeStatistics
{
    double from = 0.0;
    double to = 0.0;
    std::array<ChannelSummary, RecordingFormat::channelCount> channels;
    // A channel's sample at a cursor: its own time and value.
    struct Sample
    {
        double key = 0.0;
        double value = 0.0;
    };
    // Per channel the sample nearest to each cursor, none where the cursor lies in a gap of
    // that channel (its samples on both sides further apart than a drawn line bridges) or
    // beyond its first or last sample, more than a sample period from either.
    std::array<std::optional<Sample>, RecordingFormat::channelCount> sampleAtFrom;
    std::array<std::optional<Sample>, RecordingFormat::channelCount> sampleAtTo;

    // aFrom and aTo in any order. False, with aError set, when a file cannot be read.
    static bool compute(const RecordingBlockIndex& aIndex, double aFrom, double aTo,
                        RecordingRangeStatistics& aResult, QString& aError);
};

// Writes the rows between two times to a new recording file: the first part's header and the
// rows exactly as they were written (times, decimals, the locale's separator).
class RecordingRangeExport
{
    Q_DECLARE_TR_FUNCTIONS(RecordingRangeExport)

public:
    // Rows written, or -1 with aError set.
    static qint64 write(const RecordingBlockIndex& aIndex, double aFrom, double aTo, const QString& aPath,
                        QString& aError);
};
