#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QString>
#include <QVariantList>

// View model of the Recording page: besides the signal selection (settings the page edits
// itself) it starts and stops a recording with the controller's own recording slots, and says
// where the next file goes, what it will be called and how the running one grows. The alarm
// rules and the choice between continuous recording and recording on trigger live in the
// controller's alarm setup, which keeps them with the application's settings.
class RecordingVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)
    Q_PROPERTY(bool isRecordingInProgress READ isRecordingInProgress NOTIFY isRecordingInProgressChanged)
    // The notes of the next recording, the same text the measurements page shows.
    Q_PROPERTY(QString recordingNotes READ recordingNotes WRITE setRecordingNotes NOTIFY recordingNotesChanged)
    Q_PROPERTY(int noteLimit READ noteLimit CONSTANT)
    // "Saved to ..." with the rows of the last recording; empty while one runs.
    Q_PROPERTY(QString recordingSavedText READ recordingSavedText NOTIFY recordingSavedTextChanged)
    // One map per alarm rule: "text" (the rule as written) and "enabled".
    Q_PROPERTY(QVariantList alarmRules READ alarmRules NOTIFY alarmSetupChanged)
    Q_PROPERTY(bool recordsOnTrigger READ recordsOnTrigger WRITE setRecordsOnTrigger NOTIFY alarmSetupChanged)
    Q_PROPERTY(QString triggerRule READ triggerRule NOTIFY alarmSetupChanged)
    Q_PROPERTY(double preSeconds READ preSeconds NOTIFY alarmSetupChanged)
    Q_PROPERTY(double postSeconds READ postSeconds NOTIFY alarmSetupChanged)
    Q_PROPERTY(bool retriggerCounts READ retriggerCounts NOTIFY alarmSetupChanged)
    Q_PROPERTY(double maximumPreSeconds READ maximumPreSeconds CONSTANT)

public:
    explicit RecordingVM(MainWindow* aMainWindow);
    ~RecordingVM() override;

    bool isDeviceConnected() const;
    bool isRecordingInProgress() const;
    QString recordingNotes() const;
    void setRecordingNotes(const QString& aNotes);
    int noteLimit() const;
    QString recordingSavedText() const;

    // Starts a recording with the notes; a measurement that is not running is started first,
    // since only a running measurement gives rows.
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void stopRecording();
    // The folder the recordings go to, as the system writes paths.
    Q_INVOKABLE QString recordingFolder() const;
    // The name a recording started now would get.
    Q_INVOKABLE QString nextFileName() const;
    // File, folder, running time and size of the recording in progress; empty when none runs.
    Q_INVOKABLE QString recordingProgressText() const;

    QVariantList alarmRules() const;
    bool recordsOnTrigger() const;
    void setRecordsOnTrigger(bool aOnTrigger);
    QString triggerRule() const;
    double preSeconds() const;
    double postSeconds() const;
    bool retriggerCounts() const;
    double maximumPreSeconds() const;

    // Each returns the message of a rule that cannot be read; empty when it was taken.
    Q_INVOKABLE QString addAlarmRule(const QString& aText);
    Q_INVOKABLE QString setTriggerRule(const QString& aText);
    Q_INVOKABLE void setAlarmRuleEnabled(int aIndex, bool aEnabled);
    Q_INVOKABLE void removeAlarmRule(int aIndex);
    Q_INVOKABLE void setCaptureTimes(double aPreSeconds, double aPostSeconds, bool aRetriggerCounts);

signals:
    void isDeviceConnectedChanged();
    void isRecordingInProgressChanged();
    void recordingNotesChanged();
    void recordingSavedTextChanged();
    void alarmSetupChanged();
};
