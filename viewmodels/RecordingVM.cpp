#include "viewmodels/RecordingVM.h"

#include "session/AlarmSetup.h"
#include "session/MainWindow.h"

#include <QDebug>
#include <QVariantMap>

RecordingVM::RecordingVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow->alarmSetup(), &AlarmSetup::changed, this, &RecordingVM::alarmSetupChanged);
}

RecordingVM::~RecordingVM()
{
    qInfo() << "RecordingVM DTOR!";
}

QVariantList RecordingVM::alarmRules() const
{
    QVariantList rules;
    for (const AlarmSetup::Entry& entry : mainWindow()->alarmSetup()->alarms())
        rules.append(QVariantMap{{QStringLiteral("text"), entry.rule.text()}, {QStringLiteral("enabled"), entry.enabled}});
    return rules;
}

bool RecordingVM::recordsOnTrigger() const
{
    return mainWindow()->alarmSetup()->recordsOnTrigger();
}

void RecordingVM::setRecordsOnTrigger(bool aOnTrigger)
{
    mainWindow()->alarmSetup()->setRecordsOnTrigger(aOnTrigger);
}

QString RecordingVM::triggerRule() const
{
    return mainWindow()->alarmSetup()->triggerText();
}

double RecordingVM::preSeconds() const
{
    return mainWindow()->alarmSetup()->captureOptions().preSeconds;
}

double RecordingVM::postSeconds() const
{
    return mainWindow()->alarmSetup()->captureOptions().postSeconds;
}

bool RecordingVM::retriggerCounts() const
{
    return mainWindow()->alarmSetup()->captureOptions().retrigger == TriggerCapture::Retrigger::Count;
}

double RecordingVM::maximumPreSeconds() const
{
    return TriggerCapture::kMaximumPreSeconds;
}

QString RecordingVM::addAlarmRule(const QString& aText)
{
    return mainWindow()->alarmSetup()->addAlarm(aText);
}

QString RecordingVM::setTriggerRule(const QString& aText)
{
    return mainWindow()->alarmSetup()->setTriggerText(aText);
}

void RecordingVM::setAlarmRuleEnabled(int aIndex, bool aEnabled)
{
    mainWindow()->alarmSetup()->setAlarmEnabled(aIndex, aEnabled);
}

void RecordingVM::removeAlarmRule(int aIndex)
{
    mainWindow()->alarmSetup()->removeAlarm(aIndex);
}

void RecordingVM::setCaptureTimes(double aPreSeconds, double aPostSeconds, bool aRetriggerCounts)
{
    TriggerCapture::Options options;
    options.preSeconds = aPreSeconds;
    options.postSeconds = aPostSeconds;
    options.retrigger = aRetriggerCounts ? TriggerCapture::Retrigger::Count : TriggerCapture::Retrigger::Extend;
    mainWindow()->alarmSetup()->setCaptureOptions(options);
}
