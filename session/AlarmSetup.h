#pragma once

#include "alarms/AlarmRule.h"
#include "session/TriggerCapture.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class AlarmMonitor;

// The alarm rules the user made in the window and the choice between continuous recording and
// recording on trigger, kept with the application's settings (group "alarms" of its settings
// file), never in a device configuration file. Every change is saved at once and given to the
// alarm monitor; a rule switched off stays in the list but is not checked.
class AlarmSetup : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        AlarmRule rule;
        bool enabled = true;
    };

    AlarmSetup(QString settingsFile, AlarmMonitor* monitor, QObject* parent = nullptr);

    void load();

    QList<Entry> alarms() const { return m_alarms; }
    // Adds a rule; the message of a rule that cannot be read, empty when it was added.
    QString addAlarm(const QString& text);
    void setAlarmEnabled(int index, bool enabled);
    void removeAlarm(int index);

    bool recordsOnTrigger() const { return m_onTrigger; }
    void setRecordsOnTrigger(bool onTrigger);
    QString triggerText() const { return m_trigger ? m_trigger->text() : QString(); }
    // The message of a trigger rule that cannot be read, empty when it was taken.
    QString setTriggerText(const QString& text);
    TriggerCapture::Options captureOptions() const { return m_capture; }
    // While recording on trigger is armed: waiting for the trigger, or the capture being written.
    QString captureProgressText() const;
    void setCaptureOptions(const TriggerCapture::Options& options);

signals:
    void changed();

private:
    void save() const;
    void apply();

    QString m_file;
    AlarmMonitor* m_monitor;
    QList<Entry> m_alarms;
    bool m_onTrigger = false;
    std::optional<AlarmRule> m_trigger;
    TriggerCapture::Options m_capture;
};
