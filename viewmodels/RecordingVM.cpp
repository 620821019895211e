#include "viewmodels/RecordingVM.h"

#include "session/CsvRecorder.h"
#include "session/MainWindow.h"
#include "session/RecordingNotes.h"
#include "session/RecordingReport.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

RecordingVM::RecordingVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &RecordingVM::isDeviceConnectedChanged);
    connect(aMainWindow, &MainWindow::isRecordingInProgressChanged, this, &RecordingVM::isRecordingInProgressChanged);
    connect(aMainWindow->recordingNotes(), &RecordingNotes::textChanged, this, &RecordingVM::recordingNotesChanged);
    connect(aMainWindow->recordingReport(), &RecordingReport::savedTextChanged, this,
            &RecordingVM::recordingSavedTextChanged);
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
    if (!controller->isDeviceConnected() || controller->isRecordingInProgress())
        return;
    if (!controller->isMeasurementBackendActive()) {
        qInfo() << "GUI: starting the measurement for a recording from the Recording page";
        controller->on_start_pushbutton_clicked();
    }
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
    return CsvRecorder::firstPartFileName(mainWindow()->recordingFolder(), QDateTime::currentDateTime());
}

QString RecordingVM::recordingProgressText() const
{
    if (!mainWindow()->isRecordingInProgress())
        return QString();
    return mainWindow()->recordingReport()->progressText(mainWindow()->recordingFilePath());
}
