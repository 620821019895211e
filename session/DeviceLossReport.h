#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

// What the window says about a device that stops sending or is lost, and since when: the last
// batch, the moment the stream broke off, whether the port went with it and whether the search
// for the device has ended. It follows the batches and the link's reports; the controller tells
// it what the session is doing and shows the state and the text it gives. A window that counts
// the device as gone never counts its silence as if it were still there. Main thread only.
class DeviceLossReport
{
    Q_DECLARE_TR_FUNCTIONS(DeviceLossReport)

public:
    // The values of MainWindow::LinkState.
    enum State { Idle = 0, Flowing = 1, Silent = 2, Reconnecting = 3, SearchEnded = 4 };

    // What the session does now, as far as the state shown depends on it.
    struct Session
    {
        bool linkUp = false;            // a session that should stream, and no silence by design
        bool reopening = false;         // the link reopens the port, or a run's search looks for it
        bool deviceConnected = false;
        bool userDisconnected = false;
    };

    // A batch arrived: the search is over. Returns when the silence before it began, local
    // time, where it lasted long enough to be a gap; invalid otherwise.
    QDateTime batchArrived(const QDateTime& nowUtc);
    // The last batch, local time; invalid before the first of a connection.
    QDateTime lastBatchAt() const { return m_lastBatchUtc.toLocalTime(); }
    // The silence since the last batch has lasted long enough to be a gap: when it began.
    QDateTime gapSince(const QDateTime& nowUtc) const;

    void setPortOpen(bool open) { m_portReportedClosed = !open; }
    bool isPortReportedClosed() const { return m_portReportedClosed; }
    // The stream broke off; the moment is the last batch's (kept when already set).
    void markInterrupted();
    // The port vanished under a running session.
    void markPortLost();
    bool isInterrupted() const { return m_interruptedAt.isValid(); }
    bool isPortLost() const { return m_portLost; }
    struct Interruption
    {
        QDateTime lostAt;
        bool portLost = false;
    };
    // Data flows again: what broke off, now forgotten.
    Interruption dataReturned();
    // The link gave up with no run to go on: said until the next batch or a new session.
    void searchEnded(bool byUser);
    // A session ended or begins: nothing is lost any more. A new connection also forgets the
    // last batch.
    void clear(bool forgetLastBatch);

    // Takes the state for the session as it is now; true when the state or its seconds changed.
    bool update(const Session& session, const QDateTime& now);
    int state() const { return m_state; }
    int silenceSeconds() const { return m_silenceSeconds; }
    bool isStreamInterrupted() const { return m_state == Silent || m_state == Reconnecting; }

    // The pages' line for the state; portAbsent: the link has no port open or the search found
    // none.
    QString text(bool portAbsent) const;
    // How old the values on the pages are while the stream is interrupted; empty while it flows.
    QString lastSampleAgeText() const;
    // "12 s ago", "3 min 4 s ago", "2 h 5 min ago".
    static QString durationText(int seconds);

private:
    QDateTime lostAt() const;
    bool set(int state, int seconds);

    QDateTime m_lastBatchUtc;       // UTC: cheap to take for every batch
    QDateTime m_interruptedAt;      // the stream broke off here; invalid while it flows
    QDateTime m_searchStoppedAt;
    bool m_portLost = false;
    bool m_portReportedClosed = false; // the link said the port closed, and not yet that it opened
    int m_state = Idle;
    int m_silenceSeconds = 0;
};
