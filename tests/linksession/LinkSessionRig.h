#pragma once

#include "SimSession.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

class LinkTiming;

// A connected session measuring at 1000/s against the simulator, with link timings short
// enough that a recovery takes seconds, and the rows of its recording read back.
class LinkSessionRig : public QObject
{
    Q_OBJECT
public:
    static LinkTiming fastTiming();

    bool start();                          // connected, channel 1 saved, measuring at 1000/s
    bool startRecording();
    // Waits until this many further samples were decoded.
    bool waitForSamples(int count, int timeoutMs = 15000);

    struct Row
    {
        qint64 timeMs;
        QString elapsed;
        QString channel1;
    };
    // The rows of the file, in order; empty when it cannot be read.
    static QList<Row> readRows(const QString& path);
    static bool endsWithWholeLine(const QString& path);

    SimSession& session() { return m_session; }
    MainWindow& window() { return m_session.window(); }
    DeviceSimulator& sim() { return m_session.sim(); }
    int samples() const { return m_samples; }

private:
    SimSession m_session;
    int m_samples = 0;
};
