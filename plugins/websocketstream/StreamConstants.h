#pragma once

#include <QtGlobal>

// Every number the live stream plug-in works by, in one place.
namespace StreamConstants {

// Name of the plug-in and of its object in QML.
inline constexpr char kPluginName[] = "webSocketStream";
inline constexpr char kEntryPage[] = "qrc:/korvex4/websocketstream/StreamPage.qml";
inline constexpr char kServerName[] = "KORVEX-4 live stream";

inline constexpr quint16 kDefaultPort = 8765;
inline constexpr quint16 kLowestPort = 1024;

// Samples gathered on the main thread are handed to the network thread this often, one
// message per hand-over: 20 messages a second, 50 samples each at 1000 samples a second.
inline constexpr int kBatchIntervalMs = 50;
// Batches handed over but not yet taken by the network thread; beyond this the newest batch
// is dropped on the main thread rather than piling up without bound.
inline constexpr int kMaxBatchesInHandOver = 100;

// Per client: bytes handed to the socket and not yet on the wire before the client is given
// nothing more, and whole messages kept waiting for it (two seconds of stream) before the
// oldest are dropped.
inline constexpr qint64 kMaxBytesInFlight = 64 * 1024;
inline constexpr int kMaxQueuedMessages = 40;
// The kernel's send buffer per client, so that what a stalled client has not read stays in
// the backlog above: at most a few seconds of stream in all.
inline constexpr int kSocketSendBufferBytes = 64 * 1024;

// Clients read nothing from the other side: a larger message or frame from one closes it.
inline constexpr quint64 kMaxIncomingMessageBytes = 4 * 1024;
inline constexpr quint64 kMaxIncomingFrameBytes = 4 * 1024;
// Clients served at once; the next one is closed with kTooManyClientsReason.
inline constexpr int kMaxClients = 16;
inline constexpr char kTooManyClientsReason[] = "too many clients";
// A connection has this long to finish its WebSocket handshake, and only this many may be in
// their handshake at once; beyond that the one waiting longest is closed. Each holds a file of
// the program, so connections that never finish cannot use them all up.
inline constexpr int kHandshakeTimeoutMs = 3000;
inline constexpr int kMaxPendingHandshakes = 32;
// Lines about refused and coming and going clients, at most one per kind this often.
inline constexpr qint64 kClientLogIntervalMs = 60 * 1000;

// Connected clients, messages per second and dropped messages are reported this often.
inline constexpr int kStatisticsIntervalMs = 1000;

// Digits of the time (microseconds) and of the values (a float's precision).
inline constexpr int kTimeDecimals = 6;
inline constexpr int kValueDigits = 7;

} // namespace StreamConstants
