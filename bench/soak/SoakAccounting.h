#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// Matches three records of one long run against each other:
//   sent      what the simulated device wrote to the port (its packet log),
//   accepted  the packets the link handed to the session, in order,
//   rows      the recording's rows.
// Every accepted packet of the recording's span must be in the file exactly once, under its
// time (device time stamp plus the recording's anchor, which moves only when the time axis is
// rebuilt after a reconnect, so the rows after it keep the new anchor) and with its values. A
// row whose time fits neither the anchor before it nor one the next row keeps is wrong. Packets sent but never accepted are counted
// and placed in time, so they can be laid beside the faults of the run.
namespace SoakAccounting {

struct SentPacket
{
    quint16 sequence = 0;
    quint32 stamp = 0;
    bool crcGood = true;
};

struct AcceptedPacket
{
    quint16 sequence = 0;
    quint32 stamp = 0;
    std::array<float, 4> values{};
};

struct Row
{
    qint64 timeMs = 0;
    std::array<double, 4> values{};
};

// A stretch of packets lost, as an index into the accepted list: the loss sits just before
// accepted packet `beforeAccepted`.
struct LossRun
{
    qint64 beforeAccepted = 0;
    qint64 count = 0;
};

// "<sequence> <stamp> k|c" lines; "boot" lines and anything else are skipped.
QList<SentPacket> parseSentLog(const QByteArray& text);

struct LinkReport
{
    qint64 sentGood = 0;          // written whole with a good CRC
    qint64 sentSpoiled = 0;       // written with a spoiled CRC (must never be accepted)
    qint64 accepted = 0;
    qint64 acceptedUnknown = 0;   // accepted packets that match nothing sent
    QList<LossRun> lost;          // sent whole, never accepted
    qint64 lostTotal() const;
};

// Walks both lists in order; lookAhead bounds the search for an accepted packet among the sent.
LinkReport matchLink(const QList<SentPacket>& sent, const QList<AcceptedPacket>& accepted, qint64 lookAhead = 200000);

struct RecordingReport
{
    qint64 rows = 0;
    qint64 firstAccepted = -1;    // accepted index of the first row; -1: no row matched at all
    qint64 lastAccepted = -1;     // accepted index of the last matched row
    qint64 matched = 0;
    qint64 duplicates = 0;        // a packet's row written twice
    qint64 unknownRows = 0;       // rows matching no accepted packet
    qint64 timeNotRising = 0;     // rows whose time is not after the previous row's
    qint64 anchors = 0;           // time-axis restarts seen (reconnects): a new time that the next row keeps
    qint64 wrongTimes = 0;        // rows under their packet with a time that fits no lasting anchor
    QList<LossRun> missing;       // accepted inside the span, not in the file
    qint64 missingTotal() const;
    bool clean() const;
};

// decimals: the recording's number of decimals (values are compared as written).
// searchFrom/searchTo: accepted indexes where the first row may lie.
RecordingReport matchRecording(const QList<AcceptedPacket>& accepted, const QList<Row>& rows, int decimals,
                               qint64 searchFrom, qint64 searchTo, qint64 lookAhead = 20000);

} // namespace SoakAccounting
