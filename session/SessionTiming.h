#pragma once

// Every timing of the session controller in one place. The program always runs with the
// defaults; tests may install shorter values before they create a MainWindow.
struct SessionTiming
{
    int displayMs = 15;                 // measurement time to the plots
    int measurementSettleMs = 1000;     // after a start, before full decoding
    int linkWatchdogMs = 6000;          // no batch for this long: the device may be lost
    int linkWatchdogAfterCalibrationMs = 5000;
    int configDeadlineMs = 10000;       // a configuration block must arrive within this
    int configStillArrivingMs = 2000;   // bytes newer than this extend the deadline
    int linkStateMs = 1000;             // how often the silence of the stream is looked at
    int linkSilentMs = 2000;            // no batch for this long: the pages say so

    // Pauses of the handshakes, minimum spacing of the commands on the wire.
    int stopToSettingsMs = 150;         // download: after STOP
    int settingsToRequestMs = 200;      // download: after SETTINGS, before the quiet wait
    int uploadStopMs = 100;             // upload connect and save: after STOP
    int saveSettingsMs = 100;           // save: after SETTINGS
    int rateStepMs = 10;                // start and stop of a measurement

    // Handshakes wait for the port to be open and for the link's command queue to be empty
    // before they write directly, so nothing queued earlier goes out in between.
    int conditionPollMs = 10;
    int portOpenWaitMs = 2000;
    int linkQueueDrainWaitMs = 5000;

    // Save to permanent memory.
    int drainPollMs = 100;              // how often the link's unsent bytes are checked
    int drainPollLimit = 100;           // polls before giving up
    int readBackDelayMs = 500;          // after the last byte went out, before the read-back

    static const SessionTiming& current();
    // Tests only: replace the values used by controllers created afterwards.
    static void setForTesting(const SessionTiming& timing);
};
