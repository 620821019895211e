/*
 * Passes the Recording page's reads and commands on to the session controller and to the notes,
 * report and alarm setup reached through it. No value is cached here: a getter asks its source at
 * the moment of the call. Setters emit nothing themselves; the page hears of a change when the
 * source signals it and the constructor's connections relay that. Folder, next file name and
 * progress text have no change signal, so the page has to ask for them again.
 */
#include "viewmodels/RecordingVM.h"

#include "session/AlarmSetup.h"
#include "session/CsvRecorder.h"
#include "session/MainWindow.h"
#include "session/RecordingNotes.h"
#include "session/RecordingReport.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QVariantMap>

RecordingVM::RecordingVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    // Signals are wired straight to signals, with the sources looked up once, so the notes, report
    // and alarm setup must exist before this view model is built.
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &RecordingVM::isDeviceConnectedChanged);
    connect(aMainWindow, &MainWindow::isRecordingInProgressChanged, this, &RecordingVM::isRecordingInProgressChanged);
    connect(aMainWindow->recordingNotes(), &RecordingNotes::textChanged, this, &RecordingVM::recordingNotesChanged);
    connect(aMainWindow->recordingReport(), &RecordingReport::savedTextChanged, this,
            &RecordingVM::recordingSavedTextChanged);
    // One signal covers the whole alarm setup, so changing a single rule makes bindings read the
    // trigger and capture times again too.
    connect(aMainWindow->alarmSetup(), &AlarmSetup::changed, this, &RecordingVM::alarmSetupChanged);
}

RecordingVM::~RecordingVM()
{
    qInfo() << "RecordingVM DTOR!";
}

bool RecordingVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}

bool RecordingVM::isRecordingInProgress() const
{
    return mainWindow()->isRecordingInProgress();
}

QString RecordingVM::recordingNotes() const
{
    return mainWindow()->recordingNotes()->text();
}

void RecordingVM::setRecordingNotes(const QString& aNotes)
{
    mainWindow()->recordingNotes()->setText(aNotes);
}

int RecordingVM::noteLimit() const
{
    return RecordingNotes::kMaxLength;
}

QString RecordingVM::recordingSavedText() const
{
    return mainWindow()->recordingReport()->savedText();
}

void RecordingVM::startRecording()
{
    MainWindow* controller = mainWindow();
    // Returns without a message, so a second click during a recording does not reach the save
    // slot.
    if (!controller->isDeviceConnected() || controller->isRecordingInProgress())
        return;
    if (!controller->isMeasurementBackendActive()) {
        qInfo() << "GUI: starting the measurement for a recording from the Recording page";
        controller->on_start_pushbutton_clicked();
    }
    // The notes are read at this point, so the slot gets the text as it stands at the start.
    controller->onSaveFilePushButtonClicked(controller->recordingNotes()->text());
}

void RecordingVM::stopRecording()
{
    mainWindow()->onStopSavePushButtonClicked();
}

QString RecordingVM::recordingFolder() const
{
    return QDir::toNativeSeparators(mainWindow()->recordingFolder());
}

QString RecordingVM::nextFileName() const
{
    // The current time goes into the call, so an earlier answer can be out of date.
    return CsvRecorder::firstPartFileName(mainWindow()->recordingFolder(), QDateTime::currentDateTime());
}

QString RecordingVM::recordingProgressText() const
{
    // Asked first because a capture can have text while no recording is in progress; the check
    // below would return empty and hide it.
    if (const QString capture = mainWindow()->alarmSetup()->captureProgressText(); !capture.isEmpty())
        return capture;
    if (!mainWindow()->isRecordingInProgress())
        return QString();
    return mainWindow()->recordingReport()->progressText(mainWindow()->recordingFilePath());
}

QVariantList RecordingVM::alarmRules() const
{
    QVariantList rules;
    // The maps carry no index of their own; their order is that of alarms().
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

// All three values travel as one Options object, so a caller changing one must pass the other two
// as well. For example, 2, 5 and false give preSeconds 2, postSeconds 5 and Extend, which
// retriggerCounts() then reads as false.
void RecordingVM::setCaptureTimes(double aPreSeconds, double aPostSeconds, bool aRetriggerCounts)
{
    TriggerCapture::Options options;
    options.preSeconds = aPreSeconds;
    options.postSeconds = aPostSeconds;
    options.retrigger = aRetriggerCounts ? TriggerCapture::Retrigger::Count : TriggerCapture::Retrigger::Extend;
    mainWindow()->alarmSetup()->setCaptureOptions(options);
}
