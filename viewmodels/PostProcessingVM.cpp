#include "viewmodels/PostProcessingVM.h"

#include "plot/CustomPlotItem.h"
#include "plot/RecordingIndexLoader.h"
#include "session/MainWindow.h"

#include <QDebug>
#include <QFileInfo>

PostProcessingVM::PostProcessingVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
    , m_loader(new RecordingIndexLoader(this))
    , m_spanLoader(new RecordingSpanLoader(this))
{
    connect(m_loader, &RecordingIndexLoader::progressChanged, this, &PostProcessingVM::setProgress);
    connect(m_loader, &RecordingIndexLoader::loadFinished, this, &PostProcessingVM::onLoadFinished);
    connect(m_loader, &RecordingIndexLoader::loadFailed, this, &PostProcessingVM::onLoadFailed);
    connect(m_loader, &RecordingIndexLoader::loadCanceled, this, &PostProcessingVM::onLoadCanceled);
    connect(m_spanLoader, &RecordingSpanLoader::spanReady, this, &PostProcessingVM::onSpanReady);
    connect(m_spanLoader, &RecordingSpanLoader::spanFailed, this,
            [this](const QString& message) { setMessage(message, true); });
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
    if (m_plot)
        connect(m_plot, &CustomPlotItem::timeRangeSettled, this, &PostProcessingVM::onTimeRangeSettled,
                Qt::UniqueConnection);
    m_selected = {isCh1Selected, isCh2Selected, isCh3Selected, isCh4Selected};
    m_paths = aPaths;
    m_channelNames = {ch1Name, ch2Name, ch3Name, ch4Name};
    m_loadingFileName = aPaths.size() == 1
        ? QFileInfo(aPaths.first()).fileName()
        : tr("%1 parts of %2").arg(aPaths.size()).arg(QFileInfo(aPaths.first()).fileName());
    qInfo() << "postProcessing: reading" << aPaths.size() << "file(s) from" << aPaths.first();
    setMessage(QString(), false);
    setProgress(0.0);
    m_spanLoader->cancel();
    m_loader->start(aPaths);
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
    m_index = m_loader->index();
    const RecordingBlockIndex& index = *m_index;
    qint64 missing = 0;
    for (int n = 0; n < RecordingFormat::channelCount; ++n)
        if (m_selected[n])
            missing += index.rows() - index.summary(n).count;
    showOverview(true);
    qInfo() << "postProcessing: indexed" << index.rows() << "rows in" << index.blocks().size() << "blocks from"
            << m_paths.size() << "file(s)," << index.skippedRows() << "rows skipped without a valid time,"
            << missing << "values missing";

    QStringList notes;
    if (index.rows() == 0)
        notes << tr("The recording holds no samples.");
    if (index.skippedRows() > 0)
        notes << tr("%n row(s) without a valid time were skipped.", nullptr,
                    int(std::min<qint64>(index.skippedRows(), INT_MAX)));
    if (missing > 0)
        notes << tr("%n value(s) were missing or unreadable and are left out.", nullptr,
                    int(std::min<qint64>(missing, INT_MAX)));
    setMessage(notes.join(QLatin1Char(' ')), false);
    finishLoading();
    emit recordingShown();
    if (!index.isEmpty() && index.rows() <= kFullResolutionRows)
        m_spanLoader->request(m_index, index.firstKey(), index.lastKey(), m_selected);
}

void PostProcessingVM::showOverview(bool aRescale)
{
    if (!m_plot || !m_index)
        return;
    std::array<RecordingSeries, RecordingFormat::channelCount> series;
    for (int n = 0; n < RecordingFormat::channelCount; ++n)
        if (m_selected[n])
            series[n] = recordingOverview(*m_index, n);
    m_plot->showSeries(series, m_channelNames, aRescale);
    m_heldFirst = m_heldLast = 0;
    setFullResolution(m_index->isEmpty());
}

void PostProcessingVM::onTimeRangeSettled(double aLower, double aUpper)
{
    if (!m_index || m_loader->isLoading())
        return;
    const RecordingBlockIndex& index = *m_index;
    const auto [first, last] = index.blocksBetween(aLower, aUpper);
    if (index.rowsBetween(aLower, aUpper) > kFullResolutionRows) {
        m_spanLoader->cancel();
        if (m_heldLast > m_heldFirst)
            showOverview(false);
        return;
    }
    if (first >= m_heldFirst && last <= m_heldLast && m_heldLast > m_heldFirst) {
        setFullResolution(true);
        return;
    }
    // Half a view more on each side, while it fits, so that a short drag needs no new read.
    const double margin = (aUpper - aLower) / 2.0;
    const bool wider = index.rowsBetween(aLower - margin, aUpper + margin) <= kFullResolutionRows;
    m_spanLoader->request(m_index, wider ? aLower - margin : aLower, wider ? aUpper + margin : aUpper, m_selected);
}

void PostProcessingVM::onSpanReady()
{
    if (!m_plot || !m_index)
        return;
    const RecordingSpan& span = m_spanLoader->span();
    std::array<RecordingSeries, RecordingFormat::channelCount> series;
    for (int n = 0; n < RecordingFormat::channelCount; ++n) {
        if (!m_selected[n])
            continue;
        // The overview outside the span, every sample inside it.
        series[n] = recordingOverview(*m_index, n, 0, span.firstBlock);
        series[n].keys += span.channels[n].keys;
        series[n].values += span.channels[n].values;
        const RecordingSeries after = recordingOverview(*m_index, n, span.lastBlock);
        series[n].keys += after.keys;
        series[n].values += after.values;
    }
    m_plot->showSeries(series, m_channelNames, false);
    m_heldFirst = span.firstBlock;
    m_heldLast = span.lastBlock;
    const auto [first, last] = m_index->blocksBetween(m_plot->timeLower(), m_plot->timeUpper());
    setFullResolution(first >= m_heldFirst && last <= m_heldLast);
}

void PostProcessingVM::setFullResolution(bool aFull)
{
    if (aFull == m_fullResolution)
        return;
    m_fullResolution = aFull;
    emit isFullResolutionChanged();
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
