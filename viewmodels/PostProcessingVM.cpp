#include "viewmodels/PostProcessingVM.h"

#include "plot/CustomPlotItem.h"
#include "plot/RecordingLoader.h"
#include "session/MainWindow.h"

#include <QDebug>
#include <QFileInfo>

PostProcessingVM::PostProcessingVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
    , m_loader(new RecordingLoader(this))
{
    connect(m_loader, &RecordingLoader::progressChanged, this, &PostProcessingVM::setProgress);
    connect(m_loader, &RecordingLoader::loadFinished, this, &PostProcessingVM::onLoadFinished);
    connect(m_loader, &RecordingLoader::loadFailed, this, &PostProcessingVM::onLoadFailed);
    connect(m_loader, &RecordingLoader::loadCanceled, this, &PostProcessingVM::onLoadCanceled);
}

PostProcessingVM::~PostProcessingVM()
{
    qInfo() << "DTOR --> PostProcessingVM, COMPLETED";
}

bool PostProcessingVM::isLoading() const
{
    return m_loader->isLoading();
}

QString PostProcessingVM::getDocumentAddress() const
{
    return mainWindow()->documentsFolderPath();
}

QStringList PostProcessingVM::recordingParts(const QString& aPath) const
{
    return recordingPartsOf(aPath, [](const QString& path) { return QFileInfo(path).isFile(); });
}

void PostProcessingVM::loadRecording(QObject* aPlot, const QStringList& aPaths, const QString& ch1Name,
                                     const QString& ch2Name, const QString& ch3Name, const QString& ch4Name,
                                     bool isCh1Selected, bool isCh2Selected, bool isCh3Selected, bool isCh4Selected)
{
    if (aPaths.isEmpty())
        return;
    m_plot = qobject_cast<CustomPlotItem*>(aPlot);
    m_paths = aPaths;
    m_channelNames = {ch1Name, ch2Name, ch3Name, ch4Name};
    m_loadingFileName = aPaths.size() == 1
        ? QFileInfo(aPaths.first()).fileName()
        : tr("%1 parts of %2").arg(aPaths.size()).arg(QFileInfo(aPaths.first()).fileName());
    qInfo() << "postProcessing: reading" << aPaths.size() << "file(s) from" << aPaths.first();
    setMessage(QString(), false);
    setProgress(0.0);
    m_loader->start(aPaths, {isCh1Selected, isCh2Selected, isCh3Selected, isCh4Selected});
    emit isLoadingChanged();
}

void PostProcessingVM::cancelLoading()
{
    m_loader->cancel();
}

void PostProcessingVM::dismissLoadMessage()
{
    setMessage(QString(), false);
}

void PostProcessingVM::onLoadFinished()
{
    const RecordingData data = m_loader->takeData();
    if (m_plot)
        m_plot->showRecording(data, m_channelNames);
    qInfo() << "postProcessing: read" << data.rows << "rows from" << m_paths.size() << "file(s)," << data.skippedRows
            << "rows skipped without a valid time," << data.missingValues << "values missing";

    QStringList notes;
    if (data.rows == 0)
        notes << tr("The recording holds no samples.");
    if (data.skippedRows > 0)
        notes << tr("%n row(s) without a valid time were skipped.", nullptr, int(std::min<qint64>(data.skippedRows, INT_MAX)));
    if (data.missingValues > 0)
        notes << tr("%n value(s) were missing or unreadable and are left out.", nullptr,
                    int(std::min<qint64>(data.missingValues, INT_MAX)));
    setMessage(notes.join(QLatin1Char(' ')), false);
    finishLoading();
    emit recordingShown();
}

void PostProcessingVM::onLoadFailed(const QString& aMessage)
{
    qWarning() << "postProcessing: recording not loaded:" << aMessage;
    setMessage(aMessage + QLatin1Char(' ') + tr("The plot is unchanged."), true);
    finishLoading();
}

void PostProcessingVM::onLoadCanceled()
{
    qInfo() << "postProcessing: reading canceled";
    setMessage(tr("Loading canceled. The plot is unchanged."), false);
    finishLoading();
}

void PostProcessingVM::finishLoading()
{
    m_loadingFileName.clear();
    emit isLoadingChanged();
}

void PostProcessingVM::setProgress(double aFraction)
{
    if (qFuzzyCompare(aFraction + 1.0, m_progress + 1.0))
        return;
    m_progress = aFraction;
    emit loadProgressChanged();
}

void PostProcessingVM::setMessage(const QString& aText, bool aIsWarning)
{
    if (aText == m_message && aIsWarning == m_isWarning)
        return;
    m_message = aText;
    m_isWarning = aIsWarning;
    emit loadMessageChanged();
}
