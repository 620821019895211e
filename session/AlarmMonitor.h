#pragma once

#include "alarms/AlarmEngine.h"
#include "alarms/EventLog.h"
#include "session/TriggerCapture.h"

#include <QList>
#include <QObject>

#include <array>

class CsvRecorder;

// The run's watch over its samples: the alarm and trigger rules checked on every sample the
// decoder accepts, the events they cause, the events file beside the open recording and the
// triggered captures. The window and the recorder share it through the session controller,
// which owns it. An event reaches the events file before the decoder takes the next sample.
class AlarmMonitor : public QObject
{
    Q_OBJECT

public:
    explicit AlarmMonitor(QObject* parent = nullptr);
    ~AlarmMonitor() override;

    // The rules change at once; what was pending or raised under the old ones is forgotten.
    void setRules(const QList<AlarmRule>& alarms, const QList<AlarmRule>& triggers);
    QList<AlarmRule> alarmRules() const { return m_alarmRules; }
    QList<AlarmRule> triggerRules() const { return m_triggerRules; }
    QList<AlarmEngine::ActiveAlarm> activeAlarms() const { return m_engine.activeAlarms(); }
    // The same as raising events: the rule, the time raised and the worst value so far.
    QList<AlarmEvent> raisedAlarms() const;

    // The events file follows the recorder's recordings.
    void followRecorder(const CsvRecorder* recorder);
    // Empty until the recording's first event creates the file.
    QString eventsFilePath() const { return m_log.isOpen() ? m_log.filePath() : QString(); }

    TriggerCapture* capture() { return &m_capture; }
    const TriggerCapture* capture() const { return &m_capture; }

    // A new measurement begins: nothing pending, nothing raised, no gap before its first sample.
    void restart();
    // Every accepted sample, at its own time and the stream's nominal rate.
    void onSample(double time, const std::array<float, 4>& values, int rateHz);
    // The link says the stream fell silent.
    void streamStopped();
    // A note of the user: an event at the time of the newest sample.
    void addNote(const QString& text);

signals:
    void eventOccurred(AlarmEvent event);
    void activeAlarmsChanged();

private:
    void publish(std::vector<AlarmEvent> events);
    void onRecordingChanged();
    void writeToLog(const AlarmEvent& event);

    AlarmEngine m_engine;
    QList<AlarmRule> m_alarmRules;
    QList<AlarmRule> m_triggerRules;
    EventLog m_log;
    QString m_logFor;   // the open recording whose events file is not made yet
    TriggerCapture m_capture;
    const CsvRecorder* m_recorder = nullptr;
    int m_rateHz = 0;
};
