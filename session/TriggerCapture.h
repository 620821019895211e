#pragma once

#include "alarms/AlarmEvent.h"
#include "alarms/EventLog.h"
#include "alarms/SampleRing.h"
#include "session/CsvRecordingSetup.h"

#include <QObject>
#include <QString>

class CsvRecorder;

// Recording on trigger: while armed, the newest samples wait in a ring; a trigger opens a
// recording file of its own that begins with the samples of the chosen time before the
// trigger and runs on until the chosen time after it, with an events file beside it. A trigger
// during a capture extends it or is only counted, as the user chose. The capture holds exactly
// the samples from the trigger time less the time before up to the trigger time plus the time
// after. Main thread only, fed sample by sample by the alarm monitor.
class TriggerCapture : public QObject
{
    Q_OBJECT

public:
    enum class Retrigger { Extend, Count };
    Q_ENUM(Retrigger)

    struct Options
    {
        double preSeconds = 10.0;
        double postSeconds = 10.0;
        Retrigger retrigger = Retrigger::Extend;
    };

    // Longest time before a trigger a capture may keep.
    static constexpr double kMaximumPreSeconds = SampleRing::kMaximumSeconds;

    explicit TriggerCapture(QObject* parent = nullptr);
    ~TriggerCapture() override;

    void arm(const CsvRecordingSetup& setup, const QString& notes, const Options& options, int rateHz);
    // Closes a capture under way with what it holds.
    void disarm();
    // No new capture and no extension: the capture under way runs to its end, then disarms.
    void endArming();
    bool isArmed() const { return m_armed; }
    bool isRunning() const;
    int capturesStarted() const { return m_started; }
    QString currentPath() const;
    std::size_t ringBytes() const { return m_ring.memoryBytes(); }

    // Every sample while armed: into the ring, and into the capture under way.
    void onSample(double time, const std::array<float, 4>& values);
    // A trigger fired on the sample just given to onSample.
    void onTrigger(AlarmEvent& event);
    // Any event while a capture runs goes beside it.
    void writeEvent(const AlarmEvent& event);

signals:
    void captureStarted(QString path);
    // triggersCounted: triggers that fell into the capture and only were counted.
    void captureFinished(QString path, int triggersCounted);
    void showWarningMessage(QString aTitle, QString aMessage);

private:
    void begin(const AlarmEvent& trigger);
    void finish();

    CsvRecorder* m_recorder = nullptr;
    EventLog m_events;
    SampleRing m_ring;
    CsvRecordingSetup m_setup;
    QString m_notes;
    Options m_options;
    int m_rateHz = 0;
    bool m_armed = false;
    bool m_accepting = false;   // triggers begin or extend captures
    int m_started = 0;
    int m_counted = 0;
    double m_firstTime = 0.0;
    double m_endTime = 0.0;
};
