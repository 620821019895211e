#pragma once

#include "link/LinkTiming.h"
#include "link/serial_port.h"
#include "sim/DeviceSimulator.h"

#include <QMutex>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Everything the link writes to its logs (it echoes each line to the debug output), kept in
// memory so that tests can wait for lines and count them.
class LogCapture
{
public:
    static LogCapture& instance();

    void install();
    void clear();
    QStringList lines() const;
    bool contains(const QString& line) const;
    int count(const QString& line) const;
    int countStartingWith(const QString& prefix) const;
    QStringList startingWith(const QString& prefix) const;
    // Index of the first line that starts with the prefix, at or after 'from'; -1 if none.
    int indexOf(const QString& prefix, int from = 0) const;
    // Called on the main thread for every line logged there, right when it is logged.
    void setHook(std::function<void(const QString&)> hook);
    void dump() const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    mutable QMutex m_mutex;
    QStringList m_lines;
    std::function<void(const QString&)> m_hook;
};

inline LogCapture& logs()
{
    return LogCapture::instance();
}

// Link timings short enough for tests. Stall reports, the silence watchdog and the system
// monitor stay out of the way unless a test switches them on.
LinkTiming fastLinkTiming();

// A simulated device on a pty and the link controller connected to it.
class RecoveryHarness
{
public:
    explicit RecoveryHarness(const LinkTiming& timing);
    ~RecoveryHarness();

    bool start();                        // device up, KORVEX4_PORT pointing at it
    // The same for a link someone else owns: the device must be up before that owner is made.
    bool startDevice();
    void attach(serial_port* link);
    bool openPort();                     // the link opens the port (configuration mode)
    bool startMeasuring(quint16 rate = 100);  // port open, device streaming, data arriving
    bool waitForLine(const QString& prefix, int timeoutMs = 10000, int from = 0) const;
    bool waitForData(int timeoutMs = 10000);  // a batch delivered after this call
    // The cable is pulled and plugged back into a device that powers up answering nothing;
    // returns once the link has given up on it.
    bool replugAsZombieUntilGiveUp();
    // The device answers again and is told directly to stream, as the session's handshakes do.
    void startStreamingDirectly();

    DeviceSimulator& sim() { return *m_sim; }
    serial_port& link() { return *m_link; }
    QSignalSpy& dataSpy() { return *m_data; }
    QSignalSpy& startedSpy() { return *m_started; }
    QSignalSpy& completedSpy() { return *m_completed; }
    QSignalSpy& neededSpy() { return *m_needed; }
    QSignalSpy& criticalSpy() { return *m_critical; }

private:
    std::unique_ptr<DeviceSimulator> m_sim;
    std::unique_ptr<serial_port> m_ownedLink;
    serial_port* m_link = nullptr;
    std::unique_ptr<QSignalSpy> m_data;
    std::unique_ptr<QSignalSpy> m_started;
    std::unique_ptr<QSignalSpy> m_completed;
    std::unique_ptr<QSignalSpy> m_needed;
    std::unique_ptr<QSignalSpy> m_critical;
};
