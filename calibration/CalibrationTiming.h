#pragma once

// Every timing of the calibration and service operations in one place. The program always
// runs with the defaults; tests may install shorter values before they start an operation.
struct CalibrationTiming
{
    int offsetGainRunMs = 10000;      // the window stays blocked while the device calibrates
    int currentSourceRunMs = 3000;
    int sendPollMs = 100;             // how often the link's unsent bytes are checked
    int afterSendMs = 500;            // after the last byte went out, before the next step
    int statusStopMs = 150;           // status query: after STOP
    int statusSettingsMs = 200;       // status query: after SETTINGS, before the quiet wait

    static const CalibrationTiming& current();
    // Tests only: replace the values used from now on.
    static void setForTesting(const CalibrationTiming& timing);
};
