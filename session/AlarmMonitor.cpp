/*
 * Runs each sample through the rule engine, then hands it to the triggered capture, and only then
 * publishes the events it caused. Publishing passes each event to the capture, the events file and
 * the listeners, in that order. The events file is opened lazily: a recording's start only notes
 * its path, and the first event creates the file.
 */
#include "session/AlarmMonitor.h"

#include "session/CsvRecorder.h"

#include <QDateTime>
#include <QDebug>

#include <utility>

AlarmMonitor::AlarmMonitor(QObject* parent)
    : QObject(parent)
    , m_capture(this)
{
    qRegisterMetaType<AlarmEvent>();
    qRegisterMetaType<QList<AlarmEvent>>();
}

AlarmMonitor::~AlarmMonitor() = default;

void AlarmMonitor::setRules(const QList<AlarmRule>& alarms, const QList<AlarmRule>& triggers)
{
    // Read before the rules are cleared, because afterwards the engine can't tell whether
    // listeners still show alarms that are now forgotten.
    const bool hadActive = !m_engine.activeAlarms().isEmpty();
    m_alarmRules = alarms;
    m_triggerRules = triggers;
    m_engine.clearRules();
    for (const AlarmRule& rule : alarms)
        m_engine.addRule(rule, AlarmEngine::Role::Alarm);
    for (const AlarmRule& rule : triggers)
        m_engine.addRule(rule, AlarmEngine::Role::Trigger);
    if (hadActive)
        emit activeAlarmsChanged();
}

QList<AlarmEvent> AlarmMonitor::raisedAlarms() const
{
    QList<AlarmEvent> raised;
    for (const AlarmEngine::ActiveAlarm& alarm : m_engine.activeAlarms())
        raised.append({alarm.raisedAt, alarm.definition.channel, AlarmEvent::Kind::AlarmRaised, alarm.worst,
                       alarm.definition.text()});
    return raised;
}

void AlarmMonitor::followRecorder(const CsvRecorder* recorder)
{
    m_recorder = recorder;
    connect(recorder, &CsvRecorder::isRecordingInProgressChanged, this, &AlarmMonitor::onRecordingChanged);
}

void AlarmMonitor::onRecordingChanged()
{
    // Closes the previous recording's events file before the new path is noted. When recording has
    // stopped the path becomes empty, and writeToLog() then drops events.
    m_log.close();
    m_logFor = m_recorder->isRecordingInProgress() ? m_recorder->filePath() : QString();
}

// A recording without events gets no events file.
void AlarmMonitor::writeToLog(const AlarmEvent& event)
{
    if (!m_log.isOpen()) {
        if (m_logFor.isEmpty())
            return;
        // Emptying the path before the attempt means one try per recording: if open() fails, later
        // events return at the check above instead of repeating the warning.
        const QString recording = std::exchange(m_logFor, QString());
        if (!m_log.open(recording, m_recorder->setup().significantDigits)) {
            qWarning() << "GUI: cannot create the events file" << EventLog::pathFor(recording) << m_log.errorString();
            return;
        }
    }
    m_log.write(event);
}

void AlarmMonitor::restart()
{
    const bool hadActive = !m_engine.activeAlarms().isEmpty();
    m_engine.restart();
    if (hadActive)
        emit activeAlarmsChanged();
}

void AlarmMonitor::onSample(double time, const std::array<float, 4>& values, int rateHz)
{
    if (rateHz != m_rateHz) {
        m_rateHz = rateHz;
        m_engine.setRateHz(rateHz);
    }
    const std::vector<AlarmEvent>& events = m_engine.check(time, values);
    // The capture gets the sample before publish() can call onTrigger(), so it already holds the
    // sample that fired the trigger.
    m_capture.onSample(time, values);
    if (!events.empty())
        publish(events);
}

void AlarmMonitor::streamStopped()
{
    const std::vector<AlarmEvent>& events = m_engine.streamStopped();
    if (!events.empty())
        publish(events);
}

void AlarmMonitor::addNote(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    AlarmEvent note;
    note.kind = AlarmEvent::Kind::Note;
    // Before the first sample the wall clock stands in, as seconds since the epoch; dividing by
    // 1000.0 keeps the milliseconds, so 1500 ms gives 1.5.
    note.time = m_engine.hasSample() ? m_engine.lastSampleTime() : QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // Line breaks and runs of spaces become single spaces, which keeps a note on one line.
    note.text = text.simplified();
    publish({note});
}

// By value: the engine's list is reused by the next check, which a receiver may cause.
void AlarmMonitor::publish(std::vector<AlarmEvent> events)
{
    bool alarmsChanged = false;
    for (AlarmEvent& event : events) {
        // The trigger comes before writeEvent(), so the capture knows of it when it's handed the
        // same event to write.
        if (event.kind == AlarmEvent::Kind::Trigger)
            m_capture.onTrigger(event);
        alarmsChanged = alarmsChanged || event.kind == AlarmEvent::Kind::AlarmRaised
                        || event.kind == AlarmEvent::Kind::AlarmCleared;
        writeToLog(event);
        m_capture.writeEvent(event);
        emit eventOccurred(event);
    }
    // Sent once after the loop: three alarms raised by one sample give three eventOccurred()
    // signals but one of these.
    if (alarmsChanged)
        emit activeAlarmsChanged();
}
