#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QString>

// View model of the Recording page: besides the signal selection (settings the page edits
// itself) it starts and stops a recording with the controller's own recording slots, and says
// where the next file goes, what it will be called and how the running one grows.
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

signals:
    void isDeviceConnectedChanged();
    void isRecordingInProgressChanged();
    void recordingNotesChanged();
    void recordingSavedTextChanged();
};
