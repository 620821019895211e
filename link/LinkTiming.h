#pragma once

// Every timing of the device link in one place. The program always runs with the defaults;
// tests may install shorter values before they create any link object.
struct LinkTiming
{
    // serial_port
    int pumpMs = 10;                 // command queue: one 6-byte unit per tick
    int heartbeatMs = 5000;          // WAKE while connected
    int watchdogMs = 1000;
    int systemMonitorMs = 10000;
    int settleMs = 300;              // before the status dump and the calibration download
    int shutdownPauseMs = 100;       // after STOP and after MEAS on close
    int startupStepMs = 100;         // between the start-up steps
    int startupStartStepMs = 200;    // after START, before the final buffer clear
    int quietMs = 400;               // flushRxUntilQuiet: line quiet this long ...
    int quietMaxMs = 2500;           // ... or give up after this long
    int reopenBackoffMs = 1000;      // first wait while a lost port is not listed

    // recovery (serial_port): waits after each step, and the watchdog's thresholds
    int softMeasMs = 100;            // MEAS before START of the second soft stage
    int drainMs = 500;               // the reader drains this long; the next step follows then
    int wakeMs = 200;                // after WAKE
    int stopMs = 100;                // after STOP
    int normalMs = 200;              // after MEAS of the full procedure
    int closeMs = 300;               // after closing the port
    int openMs = 300;                // after opening it again, before the start-up sequence
    int hardResetMs = 500;           // after the DTR/RTS toggle, before closing
    int reopenFoundMs = 300;         // port listed again: wait before opening it
    int reopenOpenMs = 500;          // open requested: first check
    int reopenOpenRetryMs = 300;     // further checks while it has not opened
    int reopenBackoffMaxMs = 30000;  // the doubling backoff stops here
    int firstPacketTimeoutMs = 5000; // after a recovery the stream must be back within this
    int watchdogWarnMs = 5000;       // silence longer than this is logged once
    int watchdogErrorMs = 15000;     // and longer than this starts one recovery

    // seeking a device lost during a run (DeviceSeeker), after the limits above are spent
    int seekCheckMs = 500;           // how often the port list is looked at
    int seekBackoffMaxMs = 2000;     // while a run is on, a lost port is looked for this often at least
    int seekRestartMs = 10000;       // a present but silent device is restarted in place this often

    // SerialReader
    int telemetryMs = 10000;         // port status, telemetry and stall check
    int stallMs = 5000;              // no valid packet for longer than this is a stall
    int calibDownloadTimeoutMs = 5000;
    int statusDumpTimeoutMs = 2000;
    int drainDefaultMs = 500;
    int pendingBatchMs = 100;        // valid packets short of a full batch wait no longer than this
    int streamReadMs = 40;           // a flowing stream is read this often: each read wakes both threads
    int hardResetPulseMs = 100;      // DTR/RTS low
    int crcGateStreakMs = 2000;      // unbroken CRC failures before the gate switches off

    static const LinkTiming& current();
    // Tests only: replace the values used by link objects created afterwards.
    static void setForTesting(const LinkTiming& timing);
};
