#pragma once

// The recorder's test bench: a simulated device on a pty of its own (or no device at all),
// the real controller and the runner, with what it writes to its two console streams.

#include "record/RecordRunner.h"
#include "session/MainWindow.h"
#include "sim/DeviceSimulator.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class RecorderBench
{
public:
    explicit RecorderBench(bool withDevice = true)
    {
        if (withDevice) {
            DeviceSimulator::Options options;
            options.linkPath = m_dir.filePath(QStringLiteral("ttyKORVEX0"));
            m_sim = std::make_unique<DeviceSimulator>(options);
            m_started = m_sim->start();
            qputenv("KORVEX4_PORT", m_sim->portPath().toLocal8Bit());
        } else {
            qputenv("KORVEX4_PORT", m_dir.filePath(QStringLiteral("nothing-here")).toLocal8Bit());
        }
    }

    ~RecorderBench()
    {
        m_finished.reset();
        m_runner.reset();
        m_window.reset();
        if (m_sim)
            m_sim->stop();
    }

    bool started() const { return !m_sim || m_started; }
    DeviceSimulator& sim() { return *m_sim; }
    MainWindow& window() { return *m_window; }
    RecordRunner& runner() { return *m_runner; }
    QString folder(const QString& name) const { return m_dir.filePath(name); }
    QString out() const { return folder(QStringLiteral("out")); }
    const QStringList& errors() const { return m_errors; }
    const QStringList& outputs() const { return m_outputs; }
    QString errorText() const { return m_errors.join(QLatin1Char('\n')); }

    // Starts the recorder and returns at once; the files go to the folder "out" by default.
    void begin(RecordOptions options)
    {
        if (options.outputFolder.isEmpty())
            options.outputFolder = out();
        m_window = std::make_unique<MainWindow>();
        m_runner = std::make_unique<RecordRunner>(
            *m_window, options,
            RecordRunner::Console{[this](const QString& line) { m_errors.append(line); },
                                  [this](const QString& line) { m_outputs.append(line); }});
        m_finished = std::make_unique<QSignalSpy>(m_runner.get(), &RecordRunner::finished);
        m_runner->start();
    }

    // Runs the recorder to its end; false when it did not end in time.
    bool run(const RecordOptions& options, int timeoutMs)
    {
        begin(options);
        // The end is always reported from the event loop, never inside start().
        return waitForEnd(timeoutMs);
    }

    bool waitForEnd(int timeoutMs = 30000) { return m_runner->isFinished() || m_finished->wait(timeoutMs); }

    // Waits until the runner has recorded this many samples in all, and has not ended.
    bool waitForSamples(qint64 count)
    {
        QDeadlineTimer deadline(20000);
        while (m_runner->recordedSamples() < count && !m_runner->isFinished() && !deadline.hasExpired())
            QTest::qWait(5);
        return m_runner->recordedSamples() >= count && !m_runner->isFinished();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DeviceSimulator> m_sim;
    bool m_started = false;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<RecordRunner> m_runner;
    std::unique_ptr<QSignalSpy> m_finished;
    QStringList m_errors;
    QStringList m_outputs;
};
