#pragma once

#include <QMetaType>
#include <QString>

// What the database writer reports about itself, a few times a second.
struct InfluxStatus
{
    enum class State { Stopped, Connecting, Connected, Waiting, Refusing };
    State state = State::Stopped;
    QString reason;                 // why the points wait or are refused; empty when connected
    int pointsPerSecond = 0;        // taken by the server in the last second
    quint64 waitingPoints = 0;      // in the spool, not yet taken
    double oldestWaitingAgeS = 0.0;
    quint64 refusedPoints = 0;      // answered with an error no retry can mend
    QString refusal;                // the server's message for the last of those
    quint64 droppedPoints = 0;      // lost at the spool's bound, on a full disk or a full hand-over
    bool reachedServer = false;     // the server has answered a write since the start
};
Q_DECLARE_METATYPE(InfluxStatus)
