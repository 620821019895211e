#pragma once

#include "link/Protocol.h"

// Sizes, regions and texts of the device's calibration table and of its backup text file,
// and the firmware needed to write a table back.
namespace Calibration {

inline constexpr int kFloatCount = 529;
inline constexpr int kTableBytes = kFloatCount * 4;
static_assert(kTableBytes == Protocol::kCalibTableSize, "529 floats make the table");

// One row per region of the table, in table order: the backup file labels each value with
// the region's label and the index inside the region.
struct Region
{
    int first;
    int count;
    const char* label;   // "%1" is the index inside the region; none for a single value
};
inline constexpr Region kRegions[] = {
    {0, 252, "ADC_Offset[%1]"},
    {252, 252, "ADC_Gain[%1]"},
    {504, 8, "Akim_Kaynagi[%1]"},
    {512, 16, "DAC[%1]"},
    {528, 1, "CalState"},
};

// Versions are the firmware identifier divided by 100; uploads and commits need 4.02.
inline constexpr double kMinimumWriteFirmware = 4.015;
// From this version on the status frame reports the device's last calibration operation.
inline constexpr double kMinimumStatusFirmware = 4.025;

inline constexpr int kDownloadAttempts = 3;
inline constexpr int kSendPollLimit = 100;
inline constexpr int kParseLineEcho = 60;        // characters of a bad line quoted back

inline constexpr char kBackupFilePrefix[] = "KORVEX-4_kalibrasyon_";
inline constexpr char kBackupFileStamp[] = "yyyy-MM-dd_HHmmss";
inline constexpr char kBackupFileSuffix[] = ".txt";
inline constexpr char kBackupDateFormat[] = "yyyy-MM-dd HH:mm:ss";
inline constexpr int kValueDigits = 9;

// What the flow of an upload waits for.
enum class FlowState { Idle = 0, BackingUp = 1, Verifying = 2 };

// On-device calibration runs and how long the device is busy with each.
enum class RunKind : quint8 {
    AdcOffset = Protocol::kCalibAdcOffset,
    AdcGain = Protocol::kCalibAdcGain,
    CurrentSource = Protocol::kCalibCurrentSource,
};

// The last calibration operation the status frame reports.
inline constexpr quint8 kLastOperationTakenIntoRam = 1;
inline constexpr quint8 kLastOperationSavedToFlash = 4;

} // namespace Calibration
