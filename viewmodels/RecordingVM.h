#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QVariantList>

// View model of the recording page: the signals a recording holds live in the settings store;
// the alarm rules and the choice between continuous recording and recording on trigger live in
// the controller's alarm setup, which keeps them with the application's settings.
class RecordingVM : public ViewModelBase
{
    Q_OBJECT
    // One map per rule: "text" (the rule as written) and "enabled".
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
    void alarmSetupChanged();
};
