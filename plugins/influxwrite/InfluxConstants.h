#pragma once

#include <QtGlobal>

// Every number and name the InfluxDB writing plug-in works by, in one place.
namespace InfluxConstants {

// Name of the plug-in and of its object in QML.
inline constexpr char kPluginName[] = "influxWrite";
inline constexpr char kEntryPage[] = "qrc:/korvex4/influxwrite/InfluxPage.qml";

// What every point is written as: measurement, the tag naming the device, and the time unit.
inline constexpr char kMeasurement[] = "korvex4";
inline constexpr char kDeviceTag[] = "device";
inline constexpr char kPrecision[] = "ms";

// Samples gathered on the main thread are handed to the network thread this often; each
// hand-over is one record of the spool (50 points at 1000 samples a second).
inline constexpr int kHandOverIntervalMs = 50;
// Hand-overs not yet taken by the network thread (a minute of stream); beyond this the newest
// is dropped, counted, rather than piling up in memory.
inline constexpr int kMaxHandOversPending = 1200;

// While the server keeps up, what waits is written once a second, or at once when a full
// request's worth waits; a request carries at most this many points.
inline constexpr int kFlushIntervalMs = 1000;
inline constexpr int kMaxPointsPerRequest = 5000;
// After an outage the backlog goes out at this many times real time at most, the live points
// included (so it shrinks at one less): a database takes batches of thousands at once, so the
// default is well above the 20 that a broker's subscribers need. The setting "catchUpSpeed"
// (and korvex4-record --catch-up) changes it within the bounds.
inline constexpr double kDefaultCatchUpSpeed = 50.0;
inline constexpr double kMinCatchUpSpeed = 2.0;
inline constexpr double kMaxCatchUpSpeed = 1000.0;
// A request without an answer after this long is given up and tried again.
inline constexpr int kRequestTimeoutMs = 10000;
// Waiting between attempts while the server cannot take the points: doubles from the first
// to the last.
inline constexpr int kFirstRetryMs = 500;
inline constexpr int kLastRetryMs = 5000;
// On a clean stop, time allowed to write what still waits before it is left in the spool.
inline constexpr int kStopFlushTimeoutMs = 3000;
// Status (connection, rate, waiting points) is reported this often.
inline constexpr int kStatusIntervalMs = 500;
// Bodies below this size go out as they are: compressing them saves nothing worth the time.
inline constexpr int kGzipMinimumBytes = 1024;

// The spool's file size and bounds (24 hours or 2 GB, a disk reserve for the recording) are
// the shared spool's own, in MqttConstants: one hand-over here is one record there.

// Folder of the spools, below the program's Data folder; one sub-folder per server, database
// and device.
inline constexpr char kSpoolFolderName[] = "InfluxSpool";
// Files of the plug-in's settings and token, in the program's Configuration folder.
inline constexpr char kSettingsFileName[] = "influx_write.ini";
inline constexpr char kTokenFileName[] = "influx_token";
// Where a headless recorder takes the token from when no token file is named.
inline constexpr char kTokenVariable[] = "KORVEX4_INFLUX_TOKEN";

} // namespace InfluxConstants
