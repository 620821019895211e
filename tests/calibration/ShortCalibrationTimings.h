#pragma once

#include "calibration/CalibrationTiming.h"
#include "link/LinkTiming.h"

// The link's and the calibration's waits shortened for the calibration tests; offsetGainRunMs
// is how long the device's offset and gain runs take.
inline void useShortCalibrationTimings(int offsetGainRunMs)
{
    LinkTiming link;
    link.settleMs = 100;
    link.pumpMs = 2;
    link.calibDownloadTimeoutMs = 700;
    link.statusDumpTimeoutMs = 700;
    link.quietMs = 100;
    link.quietMaxMs = 800;
    LinkTiming::setForTesting(link);
    CalibrationTiming calibration;
    calibration.offsetGainRunMs = offsetGainRunMs;
    calibration.currentSourceRunMs = 200;
    calibration.afterSendMs = 100;
    calibration.statusStopMs = 30;
    calibration.statusSettingsMs = 30;
    CalibrationTiming::setForTesting(calibration);
}
