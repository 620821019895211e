#pragma once

#include "record/RecordExit.h"
#include "record/RecordOptions.h"
#include "alarms/AlarmEvent.h"
#include "session/DeviceStreamData.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class MainWindow;

// Drives the session controller as the window's user would, without a window: connect
// (download, or upload of a configuration file), start the measurement, record, stop after
// the asked time or on request, and stop the device. Reports progress and errors as lines and
// ends with one of the RecordExit statuses. Main thread only.
class RecordRunner : public QObject
{
    Q_OBJECT

public:
    struct Console
    {
        std::function<void(const QString&)> error;    // standard error: progress and error lines
        std::function<void(const QString&)> output;   // standard output: the path of the first file
    };

    RecordRunner(MainWindow& window, RecordOptions options, Console console, QObject* parent = nullptr);

    void start();
    // Ctrl+C or SIGTERM: the recording is closed whole and the device stopped. Before the
    // recording began it ends with Interrupted; asked again while closing, it ends at once.
    void requestStop();

    bool isFinished() const { return m_phase == Phase::Finished; }
    RecordExit exitStatus() const { return m_status; }
    QString firstFilePath() const { return m_firstFile; }
    // The capture files written so far (--trigger), in order.
    QStringList capturePaths() const { return m_captures; }
    qint64 recordedSamples() const { return m_samples; }

    // The progress line as it is printed.
    static QString progressLine(qint64 elapsedMs, qint64 samples, qint64 samplesPerSecond, const QString& file,
                                int part);

signals:
    // The recording file is closed (or was never opened); what follows only stops the device.
    void closing();
    // A sample that became a row of the recording (or would have, with --no-file).
    void sampleRecorded(const DeviceStreamData& sample);
    void finished(int status);

private:
    enum class Phase { Idle, Connecting, Recording, Finished };
    enum class UsageText { Print, Omit };

    void connectSignals();
    void onPortState(bool open);
    void onWarning(const QString& text);
    void decideConnectFailure();
    void beginRecording();
    void onSample(const DeviceStreamData& sample);
    void onRecordingStateChanged();
    void onEvent(const AlarmEvent& event);
    void onCaptureFinished(const QString& path, int triggersCounted);
    bool capturesOnTrigger() const { return !m_options.triggers.isEmpty(); }
    // The status of a recording the recorder ended itself.
    RecordExit stopStatus() const;
    void onLinkGaveUp();
    void onLinkTrouble();
    void printProgress();
    void finish(RecordExit status, const QString& message, UsageText usage = UsageText::Print);
    void completeFinish();
    void printFirstFile();
    void report(RecordExit status);
    QString portText() const;

    MainWindow& m_window;
    RecordOptions m_options;
    Console m_console;

    Phase m_phase = Phase::Idle;
    RecordExit m_status = RecordExit::Done;
    bool m_openRequested = false;
    bool m_portWasOpen = false;
    bool m_stopping = false;
    bool m_reportedTrouble = false;
    bool m_reportedSeeking = false;
    bool m_printedFirstFile = false;
    bool m_reported = false;
    bool m_waitingForCapture = false;   // the asked time is over; a capture under way ends first
    QStringList m_captures;
    QString m_lastWarning;
    QTimer m_connectFailureTimer;

    QString m_firstFile;
    int m_rateHz = 0;
    bool m_haveFirstSample = false;
    double m_firstSampleTime = 0.0;
    double m_lastSampleTime = 0.0;
    double m_gapSeconds = 0.0;      // time without rows while the device was lost
    qint64 m_samples = 0;
    qint64 m_samplesAtLastLine = 0;
    QElapsedTimer m_recordingClock;
    QTimer m_progressTimer;
};
