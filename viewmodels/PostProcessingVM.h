#pragma once

#include "viewmodels/ViewModelBase.h"

#include "plot/RecordingFileReader.h"
#include "plot/RecordingRange.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <array>
#include <optional>
#include <memory>

class CustomPlotItem;
class RecordingBlockIndex;
class RecordingIndexLoader;
class RecordingSpanLoader;

// View model of the post-processing page: indexes a recording (or all parts of a split one)
// on worker threads while showing how far it got, puts the overview of the whole run into the
// page's plot, and swaps in every sample of the shown span once it is small enough to hold.
// Says in a short note what could not be read.
class PostProcessingVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(double loadProgress READ loadProgress NOTIFY loadProgressChanged)
    Q_PROPERTY(QString loadingFileName READ loadingFileName NOTIFY isLoadingChanged)
    Q_PROPERTY(QString loadMessage READ loadMessage NOTIFY loadMessageChanged)
    Q_PROPERTY(bool isLoadMessageWarning READ isLoadMessageWarning NOTIFY loadMessageChanged)
    Q_PROPERTY(bool isFullResolution READ isFullResolution NOTIFY isFullResolutionChanged)
    // Measurements between the plot's cursors: the cursor times and Δt as text, and one entry
    // per shown channel (name, value at each cursor, Δ, mean, min, max, RMS, standard deviation).
    Q_PROPERTY(bool hasCursors READ hasCursors NOTIFY cursorMeasurementsChanged)
    Q_PROPERTY(bool canExportRange READ canExportRange NOTIFY cursorMeasurementsChanged)
    Q_PROPERTY(QString cursorTimes READ cursorTimes NOTIFY cursorMeasurementsChanged)
    Q_PROPERTY(QVariantList cursorMeasurements READ cursorMeasurements NOTIFY cursorMeasurementsChanged)
    // The events file beside the recording: one map per event ("time", "timeText", "kind",
    // "channel", "text"), in the file's order.
    Q_PROPERTY(QVariantList recordingEvents READ recordingEvents NOTIFY recordingEventsChanged)
    // What the plot shows: the file (or "N parts: first … last"), its notes and its time span;
    // empty while nothing is open.
    Q_PROPERTY(QString openRecordingName READ openRecordingName NOTIFY openRecordingChanged)
    Q_PROPERTY(QString openRecordingNotes READ openRecordingNotes NOTIFY openRecordingChanged)
    Q_PROPERTY(QString openRecordingSpan READ openRecordingSpan NOTIFY openRecordingChanged)

public:
    explicit PostProcessingVM(MainWindow* aMainWindow);
    ~PostProcessingVM() override;

    bool isLoading() const;
    double loadProgress() const { return m_progress; }
    QString loadingFileName() const { return m_loadingFileName; }
    QString loadMessage() const { return m_message; }
    bool isLoadMessageWarning() const { return m_isWarning; }
    // The plot shows every sample of its time range.
    bool isFullResolution() const { return m_fullResolution; }

    bool hasCursors() const { return m_cursorCount > 0; }
    bool canExportRange() const { return m_cursorCount == 2 && m_index; }
    QString cursorTimes() const { return m_cursorTimes; }
    QVariantList cursorMeasurements() const { return m_cursorMeasurements; }
    QVariantList recordingEvents() const { return m_events; }
    // Moves the plot's view and its first cursor to the event.
    Q_INVOKABLE void showEvent(int aIndex);
    // Writes the rows between the cursors to a new recording file (a file URL or a path).
    Q_INVOKABLE bool exportRange(const QString& aTarget);
    void setCursors(bool aHasFirst, double aFirst, bool aHasSecond, double aSecond);

    // Spans of up to this many rows are shown at full resolution.
    static constexpr qint64 kFullResolutionRows = 1000000;

    Q_INVOKABLE QString getDocumentAddress() const;
    // Where "Save Graph" starts ("Graph") and where "Export range" starts ("Data").
    Q_INVOKABLE QUrl graphFolderUrl() const;
    Q_INVOKABLE QUrl dataFolderUrl() const;
    // Every part of the split recording aPath belongs to, in order (just aPath otherwise).
    Q_INVOKABLE QStringList recordingParts(const QString& aPath) const;
    // Reads the files as one recording and, when done, shows the selected channels in aPlot.
    Q_INVOKABLE void loadRecording(QObject* aPlot, const QStringList& aPaths, const QString& ch1Name,
                                   const QString& ch2Name, const QString& ch3Name, const QString& ch4Name,
                                   bool isCh1Selected, bool isCh2Selected, bool isCh3Selected, bool isCh4Selected);
    Q_INVOKABLE void cancelLoading();
    // The plot was cleared: nothing is open.
    Q_INVOKABLE void closeRecording();
    QString openRecordingName() const { return m_openName; }
    QString openRecordingNotes() const { return m_openNotes; }
    QString openRecordingSpan() const { return m_openSpan; }
    // "name.csv", or "3 parts: a_part_0.csv … a_part_2.csv".
    static QString recordingNameText(const QStringList& aPaths);
    // "2026-07-21 16:50:14 – 16:52:03 (1 min 49 s)"; the end with its date when it is another day.
    static QString spanText(double aFirstKey, double aLastKey);
    // The notes line of a recording header, without its label.
    static QString notesOf(const QByteArray& aHeader);
    Q_INVOKABLE void dismissLoadMessage();

    RecordingIndexLoader* loader() const { return m_loader; }
    std::shared_ptr<const RecordingBlockIndex> index() const { return m_index; }

signals:
    void recordingEventsChanged();
    void isLoadingChanged();
    void loadProgressChanged();
    void loadMessageChanged();
    // The data is in the plot; the page applies the channel selection to it.
    void recordingShown();
    void isFullResolutionChanged();
    void cursorMeasurementsChanged();
    void openRecordingChanged();
    // The language was switched: texts built from translations are built again.
    void languageChanged();

private:
    void loadEvents(const QString& aFirstPart);
    void onLoadFinished();
    void onLoadFailed(const QString& aMessage);
    void onLoadCanceled();
    void setProgress(double aFraction);
    void setMessage(const QString& aText, bool aIsWarning);
    void finishLoading();
    void onTimeRangeSettled(double aLower, double aUpper);
    void onSpanReady();
    void showOverview(bool aRescale);
    void setFullResolution(bool aFull);
    QString numberText(double aValue) const;
    // A cursor's value: its sample at the page's decimals (with the sample's own time when it is
    // not at the cursor), or "no data" in a gap.
    QString cursorValueText(const std::optional<RecordingRangeStatistics::Sample>& aSample, double aCursor) const;

    RecordingIndexLoader* m_loader;
    RecordingSpanLoader* m_spanLoader;
    std::shared_ptr<const RecordingBlockIndex> m_index;
    std::array<bool, RecordingFormat::channelCount> m_selected{};
    // Blocks held at full resolution in the plot, [first, last); empty when only the overview.
    int m_heldFirst = 0;
    int m_heldLast = 0;
    bool m_fullResolution = false;
    int m_cursorCount = 0;
    std::array<double, 2> m_cursors{};
    QString m_cursorTimes;
    QVariantList m_cursorMeasurements;
    QPointer<CustomPlotItem> m_plot;
    QStringList m_paths;
    QStringList m_channelNames;
    QString m_loadingFileName;
    QString m_openName;
    QString m_openNotes;
    QString m_openSpan;
    double m_progress = 0.0;
    QString m_message;
    bool m_isWarning = false;
    QVariantList m_events;   // the recording's events file
};
