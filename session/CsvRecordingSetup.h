#pragma once

#include "session/RecordingDiskWatch.h"

#include <QString>

#include <array>

// Everything a recording takes from the settings when it starts.
struct CsvRecordingSetup
{
    QString dataFolder;                       // folder that receives the CSV files
    std::array<bool, 4> saveChannel{};        // save_ain1_enable .. save_ain4_enable
    std::array<bool, 4> channelInUse{true, true, true, true};   // ain_enable_1 .. ain_enable_4
    bool saveTemperature = false;             // save_temperature_enable
    std::array<QString, 4> names;             // an_in1_name .. an_in4_name
    std::array<QString, 4> units;             // an_in1_unit .. an_in4_unit
    int significantDigits = 4;                // decimals of the recorded values
    QString nameSuffix;                       // after the save time in the file name (a capture's " trigger")
    qint64 diskReserveBytes = RecordingDisk::kReserveBytes;   // left free on the recording's disk
};
