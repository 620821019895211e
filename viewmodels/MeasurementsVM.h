#pragma once

#include "session/DeviceStreamData.h"
#include "session/StatisticsData.h"
#include "viewmodels/ViewModelBase.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

class CustomPlotItem;
Q_MOC_INCLUDE("plot/CustomPlotItem.h")

// View model of the measurements page: relays the controller's stream, statistics and
// states to the page and carries the page's requests (recording, filters, statistics reset,
// picture names) to the controller.
class MeasurementsVM : public ViewModelBase
{
    Q_OBJECT
    // The data stream of a connected device: MainWindow::LinkState, and the text to show.
    Q_PROPERTY(int linkState READ linkState NOTIFY linkStateChanged)
    Q_PROPERTY(QString linkStateText READ linkStateText NOTIFY linkStateChanged)
    // How old the shown values are while the stream is interrupted ("5 s ago"), else empty.
    Q_PROPERTY(QString lastSampleAgeText READ lastSampleAgeText NOTIFY linkStateChanged)
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)
    Q_PROPERTY(bool isPlottingActive READ isPlottingActive WRITE setIsPlottingActive NOTIFY isPlottingActiveChanged)
    Q_PROPERTY(bool isRecordingInProgress READ isRecordingInProgress WRITE setIsRecordingInProgress
                   NOTIFY isRecordingInProgressChanged)
    Q_PROPERTY(QStringList channelValues READ channelValues NOTIFY channelValuesChanged)
    Q_PROPERTY(QStringList channelMaxs READ channelMaxs NOTIFY channelMaxsChanged)
    Q_PROPERTY(QStringList channelMins READ channelMins NOTIFY channelMinsChanged)
    Q_PROPERTY(QStringList channelMeans READ channelMeans NOTIFY channelMeansChanged)
    Q_PROPERTY(int frequency READ frequency NOTIFY frequencyChanged)
    Q_PROPERTY(QStringList filterNames READ filterNames NOTIFY filterNamesChanged)
    // Stretches of a running recording without rows, kept until dismissed, and their file.
    Q_PROPERTY(QStringList recordingGaps READ recordingGaps NOTIFY recordingGapsChanged)
    Q_PROPERTY(QString recordingGapsFile READ recordingGapsFile NOTIFY recordingGapsChanged)
    // "Saved to ..." with the rows of the last recording; empty while one runs.
    Q_PROPERTY(QString recordingSavedText READ recordingSavedText NOTIFY recordingSavedTextChanged)
    // One map per raised (or cleared but not yet acknowledged) alarm: "channel", "text" (the
    // line to show: rule, time raised, worst value) and "cleared".
    Q_PROPERTY(QVariantList alarmLines READ alarmLines NOTIFY alarmLinesChanged)
    // Four booleans: the channel has an alarm raised now.
    Q_PROPERTY(QVariantList alarmChannels READ alarmChannels NOTIFY alarmLinesChanged)
    // The notes of the next recording, the same text the Recording page shows.
    Q_PROPERTY(QString recordingNotes READ recordingNotes WRITE setRecordingNotes NOTIFY recordingNotesChanged)
    Q_PROPERTY(int noteLimit READ noteLimit CONSTANT)
    // The disk holding the recording is filling, or the recording stopped because it is full.
    Q_PROPERTY(QString recordingDiskNotice READ recordingDiskNotice NOTIFY recordingDiskNoticeChanged)

public:
    explicit MeasurementsVM(MainWindow* aMainWindow);

    bool isDeviceConnected() const;
    int linkState() const;
    QString linkStateText() const;
    QString lastSampleAgeText() const;
    bool isPlottingActive() const;
    void setIsPlottingActive(bool aActive);
    bool isRecordingInProgress() const;
    void setIsRecordingInProgress(bool aInProgress);
    QStringList channelValues() const { return m_statistics.channelValues; }
    QStringList channelMaxs() const { return m_statistics.channelMaxs; }
    QStringList channelMins() const { return m_statistics.channelMins; }
    QStringList channelMeans() const { return m_statistics.channelMeans; }
    int frequency() const;
    // Names of the digital filters in the current language, in the order of their codes.
    QStringList filterNames() const;
    QStringList recordingGaps() const;
    QString recordingGapsFile() const;
    QString recordingSavedText() const;
    QVariantList alarmLines() const;
    QVariantList alarmChannels() const;

    Q_INVOKABLE void acknowledgeAlarm(int aIndex);
    // A note typed while the measurement runs becomes an event of its record.
    Q_INVOKABLE void addNote(QString aText);
    QString recordingNotes() const;
    void setRecordingNotes(const QString& aNotes);
    int noteLimit() const;
    QString recordingDiskNotice() const;

    Q_INVOKABLE void set_shouldRefreshPlot(bool aNewStatus);
    Q_INVOKABLE void requestToSaveToFile(QString aNotesText);
    Q_INVOKABLE void requestToStopSavingToFile();
    Q_INVOKABLE QString getDocumentAddress() const;
    // Takes a file URL or a plain path, as the file dialog hands it over.
    Q_INVOKABLE void processFileName(QString aUrlString, QString aSelectedNameFilter);
    // The folder the save dialog starts in, as a URL.
    Q_INVOKABLE QString getGraphFolderPath() const;
    // Tells the user that the picture could not be written, with the folder's state.
    Q_INVOKABLE void reportPictureNotSaved(QString aFileName);
    Q_INVOKABLE void resetStatistics();
    Q_INVOKABLE void notifyDeviceAboutFilterComboBoxCurrentIndexChange(int channelIndex, int newComboBoxIndex);
    Q_INVOKABLE QString getGUIVersion() const;
    Q_INVOKABLE QString getCardVersion() const;
    Q_INVOKABLE QString updateTimeLabel() const;
    // The date and time of a plot position (seconds since the epoch), as updateTimeLabel shows it.
    Q_INVOKABLE QString dateTimeText(double aSeconds) const;
    Q_INVOKABLE double getStopTime() const;
    // File, folder, running time and size of the recording in progress; empty when none runs.
    Q_INVOKABLE QString recordingProgressText() const;
    Q_INVOKABLE void dismissRecordingGaps();

    // Feeds every sample straight to a plot in C++: at 1000 samples per second a script
    // handler per sample and plot would cost more than the plots themselves.
    Q_INVOKABLE void routeSamplesToPlot(CustomPlotItem* aPlot);

    // The file name a picture is saved under: the extension that belongs to the selected
    // filter is appended unless the path already ends with it (in any letter case).
    static QString pictureFileName(const QString& aLocalPath, const QString& aSelectedNameFilter);
    static QString pictureNotSavedText(const QString& aFileName);

signals:
    void filterNamesChanged();
    void recordingGapsChanged();
    void recordingSavedTextChanged();
    void alarmLinesChanged();
    void recordingNotesChanged();
    void recordingDiskNoticeChanged();
    void isDeviceConnectedChanged();
    void linkStateChanged();
    void isPlottingActiveChanged();
    void isRecordingInProgressChanged();
    void frequencyChanged();
    void shouldRefreshPlotChanged(bool aNewStatus);
    void channelValuesChanged();
    void channelMaxsChanged();
    void channelMinsChanged();
    void channelMeansChanged();
    void newPlotSignalData(DeviceStreamData aDeviceStreamData);
    void newUpdateTimeAvailable(double aTime);
    void saveGraphOfCurrentPlot(QString aFileName, QString aSelectedNameFilter);

private:
    void onNewStatisticsDataAvailable(const StatisticsData& aNewPackage);
    void onShouldRefreshPlotChanged();

    StatisticsData m_statistics;
    // The worst values of raised alarms move on between their events.
    QTimer m_worstTimer;
    QTimer m_alarmLinesTimer;
};
