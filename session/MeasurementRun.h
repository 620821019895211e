#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// A run is what the user expects to go on whatever page is shown: a recording, or a
// publication of the samples (MQTT, the live stream). This class holds whether one is on and
// decides what a page change may do to the measurement: the measurements page starts it,
// leaving that page stops it only while no run needs it, and a measurement kept for a run is
// stopped once the run ends elsewhere. Main thread only.
class MeasurementRun : public QObject
{
    Q_OBJECT

public:
    enum class Step { None, Start, Stop };

    explicit MeasurementRun(QObject* parent = nullptr);

    bool isOn() const { return m_recording || m_publishing; }
    bool isRecording() const { return m_recording; }
    bool isPublishing() const { return m_publishing; }
    // The measurement was started for the page or kept for a run.
    bool isMeasuring() const { return m_measuring; }
    // Kept running only because a run needs it, while another page is shown.
    bool isKeptForRun() const { return m_measuring && !m_measurementsPageShown; }

    // The page shown changed: what the measurement must do now.
    Step showPage(bool measurementsPage);
    // The measurement ended without the page (stop, disconnect, lost device) or was started by
    // another caller; the next visit of the page starts it again.
    void setMeasuring(bool on) { m_measuring = on; }
    // Restarts the measurement on the page shown, as after a configuration change: None while a
    // run keeps it going (the restart would cut the recording), else Stop then Start.
    bool mayRestartMeasurement() const { return !isOn(); }

    void setRecording(bool on);
    void setPublishing(bool on);
    // An object that publishes the samples while its property "running" is true (a plug-in's).
    void watchPublisher(QObject* publisher);

    // Before an action that changes the device: the question to ask while a recording runs
    // ("A recording is running. <action> will stop it."), empty when nothing would stop.
    QString stopQuestion(const QString& action) const;
    // While a recording runs, an action that changes the device waits for the user: the
    // question is asked and true returned; the action runs once the user agrees to stop the
    // recording, and never if the user stays. Without a recording false: go ahead.
    bool holdForAnswer(const QString& action, std::function<void()> proceed);
    // The user's answer to the question asked last.
    void answer(bool stopRecording);
    bool isQuestionOpen() const { return static_cast<bool>(m_heldAction); }

signals:
    // A run started or ended.
    void changed();
    // The run ended while another page was shown: the measurement kept for it ends too.
    void measurementNoLongerNeeded();
    // Ask the user; answer() follows.
    void questionAsked(QString question);
    // The user agreed: the recording must stop before the held action runs.
    void stopRecordingRequested();

private slots:
    void updatePublishing();

private:
    void update(bool& flag, bool on);

    QList<QPointer<QObject>> m_publishers;
    std::function<void()> m_heldAction;

    bool m_recording = false;
    bool m_publishing = false;
    bool m_measuring = false;
    bool m_measurementsPageShown = false;
};
