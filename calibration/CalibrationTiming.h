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

    // Firmware hand-over: the request frame leaves the link's queue, then the port is released
    // without another byte, and the tool starts once the port has really closed.
    int handOverPollMs = 10;
    int handOverSendLimitMs = 3000;   // the request frame must have left the queue by then
    int handOverSettleMs = 100;       // after it left the queue, before the port is released
    int portReleaseLimitMs = 3000;    // the port must have closed by then
    // A close request waits for the tool; a tool silent for this long has hung (its own reads
    // give up after 8 s each).
    int toolSilenceLimitMs = 30000;

    static const CalibrationTiming& current();
    // Tests only: replace the values used from now on.
    static void setForTesting(const CalibrationTiming& timing);
};
