#pragma once

// Exit statuses of korvex4-record; scripts test for them.
enum class RecordExit : int {
    Done = 0,
    Usage = 2,          // the command line was not understood (usage text follows)
    NoDevice = 3,       // no device found, or its port cannot be opened
    DeviceSilent = 4,   // the device did not answer, refused its configuration, or came back configured otherwise
    WriteFailed = 5,    // the recording could not be written
    DiskFull = 6,       // the disk holding the recording filled up: stopped at a whole row, its rows saved
    SpoolInUse = 7,     // --publish or --influx: the spool cannot be used (another recorder has it); nothing recorded
    NeverPublished = 8, // --publish or --influx: done, but the broker or the database was never reached; the samples wait in the spool
    Interrupted = 130,  // Ctrl+C before the recording began, or a second one while closing
};
