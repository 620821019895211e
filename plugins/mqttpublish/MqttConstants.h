#pragma once

#include <QtGlobal>

// Every number and name the MQTT publishing plug-in works by, in one place.
namespace MqttConstants {

// Name of the plug-in and of its object in QML.
inline constexpr char kPluginName[] = "mqttPublish";
inline constexpr char kEntryPage[] = "qrc:/korvex4/mqttpublish/MqttPage.qml";

inline constexpr int kDefaultPort = 1883;
inline constexpr int kDefaultTlsPort = 8883;
inline constexpr char kDefaultPrefixRoot[] = "korvex4";

// Topics below the prefix.
inline constexpr char kSamplesTopic[] = "/samples";
inline constexpr char kMetaTopic[] = "/meta";
inline constexpr char kStatusTopic[] = "/status";
// Every event of the record (not retained), and the alarms raised now (retained).
inline constexpr char kEventsTopic[] = "/events";
inline constexpr char kAlarmsTopic[] = "/alarms";
inline constexpr char kOnline[] = "online";
inline constexpr char kOffline[] = "offline";
inline constexpr int kQos = 1;

// Samples gathered on the main thread are handed to the network thread this often: one
// message per hand-over, 50 samples each at 1000 samples a second.
inline constexpr int kBatchIntervalMs = 50;
// Batches handed over but not yet taken by the network thread (a minute of stream); beyond
// this the newest batch is dropped, counted, rather than piling up in memory.
inline constexpr int kMaxBatchesInHandOver = 1200;

// The network thread waits at most this long for the socket or new batches.
inline constexpr int kLoopWaitMs = 50;
// Messages sent and not yet acknowledged by the broker.
inline constexpr int kMaxInFlight = 200;
// The live stream's messages a second at most (one per hand-over).
inline constexpr int kLiveMessagesPerSecond = 1000 / kBatchIntervalMs;
// A backlog goes out at this many times real time (kLiveMessagesPerSecond), live messages
// included: 400 messages a second, which a subscriber that keeps up takes without the
// broker's queue for it (1,000 messages by default in Mosquitto) ever filling. The setting
// "catchUpSpeed" (and korvex4-record --catch-up) changes it within these bounds.
inline constexpr double kDefaultCatchUpSpeed = 20.0;
inline constexpr double kMinCatchUpSpeed = 2.0;
inline constexpr double kMaxCatchUpSpeed = 1000.0;
// Messages sent at once after a pause in sending, at most: a tenth of a second's worth.
inline constexpr double kCatchUpBurstS = 0.1;
inline constexpr int kKeepAliveS = 15;
// A connection that has not been accepted within this time is given up and tried again.
inline constexpr int kConnectTimeoutMs = 10000;
// Waiting between attempts to reach the broker: doubles from the first to the last.
inline constexpr int kFirstRetryMs = 500;
inline constexpr int kLastRetryMs = 5000;
// On a clean stop, time allowed for the "offline" status to reach the broker.
inline constexpr int kGoodbyeTimeoutMs = 2000;
// Status (connection, rate, waiting samples) is reported this often.
inline constexpr int kStatusIntervalMs = 500;
// Lost samples are told on the log (and the recorder's standard error) at most this often.
inline constexpr int kLossReportIntervalMs = 5000;
// The status topic says how many samples were lost: "online; 1200 samples lost".
inline constexpr char kLostSuffix[] = "; %1 samples lost";

// The spool: one file per this many messages (a minute at 20 messages a second), and the
// bound of all its files together, whichever comes first: 24 hours of data or 2 GB.
inline constexpr int kMessagesPerSegment = 1200;
inline constexpr qint64 kSpoolMaxBytes = qint64(2) * 1024 * 1024 * 1024;
inline constexpr double kSpoolMaxAgeS = 24.0 * 3600.0;
// Free space the spool always leaves on its disk, for the recording that is usually on the
// same disk: the spool drops its own oldest messages before it takes any of it.
inline constexpr qint64 kSpoolDiskReserveBytes = qint64(20) * 1024 * 1024;

// Folder of the spools, below the program's Data folder; one sub-folder per topic prefix.
inline constexpr char kSpoolFolderName[] = "MqttSpool";
// The events wait in a spool of their own beside the samples' one, this appended to its name,
// with sequence numbers of their own.
inline constexpr char kEventSpoolSuffix[] = "_events";
// Files of the plug-in's settings and password, in the program's Configuration folder.
inline constexpr char kSettingsFileName[] = "mqtt_publish.ini";
inline constexpr char kPasswordFileName[] = "mqtt_password";
// Where a headless recorder takes the password from.
inline constexpr char kPasswordVariable[] = "KORVEX4_MQTT_PASSWORD";

} // namespace MqttConstants
