#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class CustomPlotItem;
class RecordingLoader;

// View model of the post-processing page: reads a recording (or all parts of a split one) on
// a worker thread, shows how far it got, and puts the finished data into the page's plot in
// one step. Says in a short note what could not be read.
class PostProcessingVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(double loadProgress READ loadProgress NOTIFY loadProgressChanged)
    Q_PROPERTY(QString loadingFileName READ loadingFileName NOTIFY isLoadingChanged)
    Q_PROPERTY(QString loadMessage READ loadMessage NOTIFY loadMessageChanged)
    Q_PROPERTY(bool isLoadMessageWarning READ isLoadMessageWarning NOTIFY loadMessageChanged)

public:
    explicit PostProcessingVM(MainWindow* aMainWindow);
    ~PostProcessingVM() override;

    bool isLoading() const;
    double loadProgress() const { return m_progress; }
    QString loadingFileName() const { return m_loadingFileName; }
    QString loadMessage() const { return m_message; }
    bool isLoadMessageWarning() const { return m_isWarning; }

    Q_INVOKABLE QString getDocumentAddress() const;
    // Every part of the split recording aPath belongs to, in order (just aPath otherwise).
    Q_INVOKABLE QStringList recordingParts(const QString& aPath) const;
    // Reads the files as one recording and, when done, shows the selected channels in aPlot.
    Q_INVOKABLE void loadRecording(QObject* aPlot, const QStringList& aPaths, const QString& ch1Name,
                                   const QString& ch2Name, const QString& ch3Name, const QString& ch4Name,
                                   bool isCh1Selected, bool isCh2Selected, bool isCh3Selected, bool isCh4Selected);
    Q_INVOKABLE void cancelLoading();
    Q_INVOKABLE void dismissLoadMessage();

    RecordingLoader* loader() const { return m_loader; }

signals:
    void isLoadingChanged();
    void loadProgressChanged();
    void loadMessageChanged();
    // The data is in the plot; the page applies the channel selection to it.
    void recordingShown();

private:
    void onLoadFinished();
    void onLoadFailed(const QString& aMessage);
    void onLoadCanceled();
    void setProgress(double aFraction);
    void setMessage(const QString& aText, bool aIsWarning);
    void finishLoading();

    RecordingLoader* m_loader;
    QPointer<CustomPlotItem> m_plot;
    QStringList m_paths;
    QStringList m_channelNames;
    QString m_loadingFileName;
    double m_progress = 0.0;
    QString m_message;
    bool m_isWarning = false;
};
