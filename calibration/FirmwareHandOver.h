#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// The hand-over of the device to its serial boot loader for a firmware update, as a state
// machine: the request frame has to leave the link's queue, the port is then released without
// another byte, and the loader tool may start only once the port has really closed. While the
// tool runs, a request to close the program waits for it, so that it is never cut off in the
// middle of an image.
class FirmwareHandOver : public QObject
{
    Q_OBJECT

public:
    enum class Stage { Idle, SendingRequest, ReleasingPort, ToolRunning };

    // What the hand-over needs of the link.
    struct Link
    {
        std::function<int()> pendingTxBytes;
        std::function<bool()> portOpen;
        std::function<void()> releasePort;
    };

    explicit FirmwareHandOver(Link link, QObject* parent = nullptr);

    Stage stage() const { return m_stage; }
    bool isRunning() const { return m_stage != Stage::Idle; }

    // The request frame has been handed to the link.
    void begin();
    void toolStarted();
    // The tool printed something: it is alive.
    void noteToolOutput();
    // The update is over, whatever its outcome; a deferred close runs now.
    void finish();

    // Runs close now when no update runs; otherwise when it has ended. True when it was deferred.
    bool closeWhenEnded(std::function<void()> close);
    bool isCloseDeferred() const { return bool(m_deferredClose); }

signals:
    // The port has closed: the tool may open it.
    void portReleased();
    // The hand-over could not be completed; the port has been released all the same.
    void handOverFailed(QString reason);

private:
    void poll();
    void runDeferredClose();

    Link m_link;
    Stage m_stage = Stage::Idle;
    QTimer m_pollTimer;
    QElapsedTimer m_stageClock;
    QElapsedTimer m_queueEmptyClock;
    QElapsedTimer m_toolSilence;
    std::function<void()> m_deferredClose;
};
