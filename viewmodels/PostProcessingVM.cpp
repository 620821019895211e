/*
 * Shows a stored recording on a plot, first as a coarse overview and then with every sample once
 * the visible range is small enough. A load runs from loadRecording through the index loader to
 * onLoadFinished, which takes over the index, shows the overview and composes the page's texts.
 * After that, each settled time range is checked against the block range already held, and the
 * span loader reads what is lacking and hands it to onSpanReady. The index and the channel
 * selection are shared by these steps and by the cursors, whose statistics and export cover the
 * range between them.
 */
#include "viewmodels/PostProcessingVM.h"

#include "alarms/EventLog.h"

#include "plot/CustomPlotItem.h"
#include "plot/RecordingIndexLoader.h"
#include "plot/RecordingRange.h"
#include "platform/DialogPath.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QDebug>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QVariantMap>

#include <cmath>

PostProcessingVM::PostProcessingVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
    , m_loader(new RecordingIndexLoader(this))
    , m_spanLoader(new RecordingSpanLoader(this))
{
    // The loader reports back through these signals. Its three outcomes, finished, failed and
    // canceled, have a handler each, and all three end in finishLoading.
    connect(m_loader, &RecordingIndexLoader::progressChanged, this, &PostProcessingVM::setProgress);
    connect(m_loader, &RecordingIndexLoader::loadFinished, this, &PostProcessingVM::onLoadFinished);
    connect(m_loader, &RecordingIndexLoader::loadFailed, this, &PostProcessingVM::onLoadFailed);
    connect(m_loader, &RecordingIndexLoader::loadCanceled, this, &PostProcessingVM::onLoadCanceled);
    connect(m_spanLoader, &RecordingSpanLoader::spanReady, this, &PostProcessingVM::onSpanReady);
    connect(aMainWindow, &MainWindow::languageChanged, this, [this] {
        // The cursor texts were translated and formatted when the cursors were set, so they are
        // worked out again from the stored positions. This comes before the signal, so that the
        // page finds them in the new language when it reads them.
        setCursors(m_cursorCount > 0, m_cursors[0], m_cursorCount > 1, m_cursors[1]);
        emit languageChanged();
    });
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

QUrl PostProcessingVM::graphFolderUrl() const
{
    return QUrl::fromLocalFile(getDocumentAddress() + QStringLiteral("/Telmora_Measurement_Technologies/Graph"));
}

QUrl PostProcessingVM::dataFolderUrl() const
{
    return QUrl::fromLocalFile(getDocumentAddress() + QStringLiteral("/Telmora_Measurement_Technologies/Data"));
}

// The parts are worked out from one path; the function passed in decides which candidates exist,
// and a folder with a fitting name does not count as a part.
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
    // An object of another type gives null here. Loading goes on without a plot, which is why the
    // later steps test m_plot before using it.
    m_plot = qobject_cast<CustomPlotItem*>(aPlot);
    if (m_plot)
        connect(m_plot, &CustomPlotItem::timeRangeSettled, this, &PostProcessingVM::onTimeRangeSettled,
                Qt::UniqueConnection);
    if (m_plot)
        connect(m_plot, &CustomPlotItem::cursorsChanged, this, &PostProcessingVM::setCursors, Qt::UniqueConnection);
    m_selected = {isCh1Selected, isCh2Selected, isCh3Selected, isCh4Selected};
    m_paths = aPaths;
    m_channelNames = {ch1Name, ch2Name, ch3Name, ch4Name};
    m_loadingFileName = aPaths.size() == 1
        ? QFileInfo(aPaths.first()).fileName()
        : tr("%1 parts of %2").arg(aPaths.size()).arg(QFileInfo(aPaths.first()).fileName());
    qInfo() << "postProcessing: reading" << aPaths.size() << "file(s) from" << aPaths.first();
    setMessage(QString(), false);
    setProgress(0.0);
    // A span still being read belongs to the earlier recording and must not arrive in the middle
    // of the new load, so it is canceled before the index loader starts.
    m_spanLoader->cancel();
    m_loader->start(aPaths);
    // Emitted after the start, because isLoading asks the loader itself and would still answer
    // with the old state before it.
    emit isLoadingChanged();
    loadEvents(aPaths.first());
}

// The events file is named after the first part of the recording.
void PostProcessingVM::loadEvents(const QString& aFirstPart)
{
    // The old list is emptied first, so a recording for which no events are read leaves neither
    // list entries nor markers of the previous one behind.
    m_events.clear();
    QList<PlotMarkers::Event> markers;
    for (const AlarmEvent& event : EventLog::readFile(EventLog::pathFor(aFirstPart), QLocale::system())) {
        const QString kind = QLatin1String(AlarmEvent::kindName(event.kind));
        // List and markers are filled in the same pass and in the same order. The page addresses
        // an event by its position in this list, which showEvent relies on; "time" keeps the
        // unrounded seconds for it, while "timeText" is for display.
        m_events.append(QVariantMap{
            {QStringLiteral("time"), event.time},
            {QStringLiteral("timeText"), QDateTime::fromMSecsSinceEpoch(qint64(std::llround(event.time * 1000.0)))
                                             .toString(QStringLiteral("HH:mm:ss.zzz"))},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("channel"), event.channel},
            {QStringLiteral("text"), event.text}});
        markers.append({event.time, kind});
    }
    if (m_plot)
        m_plot->setEventMarkers(markers);
    emit recordingEventsChanged();
}

void PostProcessingVM::showEvent(int aIndex)
{
    // The index comes from the page and may be out of date after another recording was loaded, so
    // it is checked against the present list.
    if (!m_plot || aIndex < 0 || aIndex >= m_events.size())
        return;
    m_plot->showTime(m_events[aIndex].toMap().value(QStringLiteral("time")).toDouble());
}

void PostProcessingVM::cancelLoading()
{
    m_loader->cancel();
}

void PostProcessingVM::closeRecording()
{
    // Nothing is announced when all three texts are empty already. Only these texts are cleared;
    // the index, the cursors and the plotted series stay as they are.
    if (m_openName.isEmpty() && m_openNotes.isEmpty() && m_openSpan.isEmpty())
        return;
    m_openName.clear();
    m_openNotes.clear();
    m_openSpan.clear();
    emit openRecordingChanged();
}

QString PostProcessingVM::recordingNameText(const QStringList& aPaths)
{
    if (aPaths.isEmpty())
        return QString();
    const QString first = QFileInfo(aPaths.first()).fileName();
    if (aPaths.size() == 1)
        return first;
    // The count is filled in first and the two names together afterwards, so a percent sign with a
    // digit in a file name is not mistaken for a place to fill.
    return tr("%1 parts: %2 … %3").arg(aPaths.size()).arg(first, QFileInfo(aPaths.last()).fileName());
}

// Keys are seconds since the epoch. The end is written without its date when both fall on the same
// day, so the date appears twice only for a recording that runs past midnight.
QString PostProcessingVM::spanText(double aFirstKey, double aLastKey)
{
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(aFirstKey * 1000.0)));
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(aLastKey * 1000.0)));
    const QString dateTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QString end = last.date() == first.date() ? last.toString(QStringLiteral("hh:mm:ss")) : last.toString(dateTime);
    // The difference is rounded to whole seconds before the unit is chosen, so 59.6 s becomes 60
    // and reads "1 min 0 s". An end before the start counts as 0.
    const qint64 seconds = std::max<qint64>(0, std::llround(aLastKey - aFirstKey));
    QString length;
    if (seconds < 60)
        length = tr("%1 s").arg(seconds);
    else if (seconds < 3600)
        length = tr("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    else
        length = tr("%1 h %2 min").arg(seconds / 3600).arg(seconds / 60 % 60);
    return QStringLiteral("%1 \u2013 %2 (%3)").arg(first.toString(dateTime), end, length);
}

QString PostProcessingVM::notesOf(const QByteArray& aHeader)
{
    QByteArray header = aHeader;
    // These three bytes are the UTF-8 byte order mark, which is not part of the text of the first
    // line.
    if (header.startsWith("\xEF\xBB\xBF"))
        header.remove(0, 3);
    const QList<QByteArray> lines = header.split('\n');
    // The notes stand on the second line of the header; with fewer lines there are none.
    if (lines.size() < 2)
        return QString();
    // "Notes: " is written in the language of the recording: the label ends at its first ": ".
    const QString line = QString::fromUtf8(lines.at(1)).trimmed();
    const qsizetype colon = line.indexOf(QLatin1String(": "));
    // Only the first ": " separates, so "Notes: valve 2: open" gives "valve 2: open". A line with
    // a label and no notes loses its last space to the trimming above, has no ": " left and gives
    // an empty text.
    return colon < 0 ? QString() : line.mid(colon + 2).trimmed();
}

void PostProcessingVM::dismissLoadMessage()
{
    setMessage(QString(), false);
}

void PostProcessingVM::onLoadFinished()
{
    // From here on the new index is in use, while m_selected, m_paths and m_channelNames were set
    // when the load was started.
    m_index = m_loader->index();
    const RecordingBlockIndex& index = *m_index;
    if (m_plot) {
        m_plot->removeCursors();
        // The extremes shown belong to the earlier file; the page fills them in again.
        m_plot->setMinValue(QString());
        m_plot->setMaxValue(QString());
    }
    qint64 missing = 0;
    // Each selected channel adds the rows in which it has no value: with 1000 rows and 990 and
    // 1000 values in two channels, 10 are missing. Channels that were not selected are left out of
    // the count.
    for (int n = 0; n < RecordingFormat::channelCount; ++n)
        if (m_selected[n])
            missing += index.rows() - index.summary(n).count;
    showOverview(true);
    qInfo() << "postProcessing: indexed" << index.rows() << "rows in" << index.blocks().size() << "blocks from"
            << m_paths.size() << "file(s)," << index.skippedRows() << "rows skipped without a valid time,"
            << missing << "values missing," << index.partsWithCutLastRow().size() << "part(s) with a cut last row";

    // Each remark is added under its own condition and they are joined into one message. With
    // none, the message is empty, which also removes the previous one.
    QStringList notes;
    if (index.rows() == 0)
        notes << tr("The recording holds no samples.");
    if (index.skippedRows() > 0)
        notes << tr("%n row(s) without a valid time were skipped.", nullptr,
                    int(std::min<qint64>(index.skippedRows(), INT_MAX)));
    if (missing > 0)
        notes << tr("%n value(s) were missing or unreadable and are left out.", nullptr,
                    int(std::min<qint64>(missing, INT_MAX)));
    const QStringList cut = index.partsWithCutLastRow();
    if (!cut.isEmpty())
        notes << tr("The last row of %1 was incomplete (the recording ended abruptly) and is left out.")
                     .arg(cut.join(QStringLiteral(", ")));
    setMessage(notes.join(QLatin1Char(' ')), false);
    m_openName = recordingNameText(m_paths);
    // The notes are taken from the header of the first part, also when the recording has several.
    m_openNotes = index.parts().isEmpty() ? QString() : notesOf(index.parts().first().header);
    m_openSpan = index.isEmpty() ? QString() : spanText(index.firstKey(), index.lastKey());
    emit openRecordingChanged();
    finishLoading();
    emit recordingShown();
    // A recording that is small enough is read in full at once, without waiting for the user to
    // zoom. A larger one stays an overview until a settled range fits the limit.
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
    // An empty range, first equal to last, means that no block is held with all its samples. It
    // has to be reset with the series, or onTimeRangeSettled would take the overview for full
    // resolution.
    m_heldFirst = m_heldLast = 0;
    // An empty recording has nothing finer to read, so it counts as fully resolved; any other
    // starts out as not resolved.
    setFullResolution(m_index->isEmpty());
}

// Takes one of three ways: too many rows for full resolution lead back to the overview, a range
// inside the held blocks needs no reading, and for anything else a span is requested. While a
// recording is loading, the range is ignored.
void PostProcessingVM::onTimeRangeSettled(double aLower, double aUpper)
{
    if (!m_index || m_loader->isLoading())
        return;
    const RecordingBlockIndex& index = *m_index;
    const auto [first, last] = index.blocksBetween(aLower, aUpper);
    if (index.rowsBetween(aLower, aUpper) > kFullResolutionRows) {
        // A read still under way was meant for a narrower view and would replace the overview with
        // samples no longer wanted.
        m_spanLoader->cancel();
        // The overview is drawn again only if samples are held; otherwise it is on the plot
        // already. The scale is left alone, so the user's view does not jump.
        if (m_heldLast > m_heldFirst)
            showOverview(false);
        return;
    }
    // Block ranges exclude their end. With blocks 4 to 9 held, a view over blocks 5 to 8 is
    // covered; the last condition rules out the empty range, in which nothing is held.
    if (first >= m_heldFirst && last <= m_heldLast && m_heldLast > m_heldFirst) {
        setFullResolution(true);
        return;
    }
    // Half a view more on each side, while it fits, so that a short drag needs no new read.
    const double margin = (aUpper - aLower) / 2.0;
    // A view from 10 to 20 s has a margin of 5 s and asks for 5 to 25 s, twice its width. If that
    // exceeds the row limit, the view alone is read, which is known to fit from the test above.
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
    // The user may have moved the view while the span was being read, so the range the plot shows
    // now is compared with what is held, not the one that was requested.
    const auto [first, last] = m_index->blocksBetween(m_plot->timeLower(), m_plot->timeUpper());
    setFullResolution(first >= m_heldFirst && last <= m_heldLast);
}

namespace {

QString cursorTimeText(double aSeconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(aSeconds * 1000.0)))
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace

QString PostProcessingVM::numberText(double aValue) const
{
    // The page's decimals, as the live values show them.
    return QLocale().toString(aValue, 'f', settingsManager()->significant_digit());
}

QString PostProcessingVM::cursorValueText(const std::optional<RecordingRangeStatistics::Sample>& aSample,
                                          double aCursor) const
{
    if (!aSample)
        return tr("no data");
    // A sample beside the cursor (to the millisecond the times are shown in) says when it was taken.
    const qint64 sampleMs = std::llround(aSample->key * 1000.0);
    // Both times are compared as whole milliseconds: a sample at 12.0001 s and a cursor at 12.0004
    // s both give 12000 and count as equal, while a sample at 12.010 s is shown with its own time.
    if (sampleMs != std::llround(aCursor * 1000.0))
        return tr("%1 (at %2)")
            .arg(numberText(aSample->value),
                 QDateTime::fromMSecsSinceEpoch(sampleMs).toString(QStringLiteral("hh:mm:ss.zzz")));
    return numberText(aSample->value);
}

// Rebuilds the cursor line and the table from nothing, both when the plot reports a change and
// after a language change. With no cursor or no index they stay empty, and the signal at the end
// tells the page so.
void PostProcessingVM::setCursors(bool aHasFirst, double aFirst, bool aHasSecond, double aSecond)
{
    m_cursorCount = int(aHasFirst) + int(aHasSecond);
    // A single cursor fills both places, whichever of the two it is: only the second at 7.5 gives
    // 7.5 and 7.5, a range of no length. Two cursors keep the order they were placed in, so 9 and
    // 3 stays 9 and 3.
    m_cursors = {aHasFirst ? aFirst : aSecond, aHasFirst && aHasSecond ? aSecond : (aHasFirst ? aFirst : aSecond)};
    m_cursorTimes.clear();
    m_cursorMeasurements.clear();
    if (m_cursorCount > 0 && m_index) {
        RecordingRangeStatistics stats;
        QString error;
        if (!RecordingRangeStatistics::compute(*m_index, m_cursors[0], m_cursors[1], stats, error)) {
            setMessage(error, true);
        } else if (m_cursorCount == 1) {
            m_cursorTimes = tr("Cursor: %1").arg(cursorTimeText(m_cursors[0]));
        } else {
            m_cursorTimes = tr("A: %1   B: %2   \u0394t: %3 s")
                                .arg(cursorTimeText(m_cursors[0]), cursorTimeText(m_cursors[1]),
                                     QLocale().toString(m_cursors[1] - m_cursors[0], 'f', 3));
        }
        // The line of times doubles as the sign of success: it is still empty when the statistics
        // could not be computed, and then no rows are made from them.
        for (int n = 0; n < RecordingFormat::channelCount && m_cursorTimes.size() > 0; ++n) {
            if (!m_selected[n] || m_index->summary(n).count == 0)
                continue;
            // The first cursor in the order they were placed, not in time.
            const bool firstIsEarlier = m_cursors[0] <= m_cursors[1];
            // The statistics name their ends by time, the table by placement. With A at 9 s and B
            // at 3 s, the sample for A is therefore the one at the end of the range and that for B
            // the one at its start.
            const auto& atA = firstIsEarlier ? stats.sampleAtFrom[n] : stats.sampleAtTo[n];
            const auto& atB = firstIsEarlier ? stats.sampleAtTo[n] : stats.sampleAtFrom[n];
            const ChannelSummary& summary = stats.channels[n];
            QVariantMap row;
            row[QStringLiteral("name")] = m_channelNames.value(n);
            row[QStringLiteral("atA")] = cursorValueText(atA, m_cursors[0]);
            // With one cursor a row holds just the name and the value at A; the keys below are
            // absent, not empty.
            if (m_cursorCount == 2) {
                row[QStringLiteral("atB")] = cursorValueText(atB, m_cursors[1]);
                row[QStringLiteral("delta")] = atA && atB ? numberText(atB->value - atA->value) : QStringLiteral("-");
                // A channel with values elsewhere in the recording can have none between the
                // cursors. A dash then stands in for figures that would have no meaning, while the
                // count is still given as 0.
                const bool any = summary.count > 0;
                row[QStringLiteral("mean")] = any ? numberText(summary.mean) : QStringLiteral("-");
                row[QStringLiteral("min")] = any ? numberText(summary.min) : QStringLiteral("-");
                row[QStringLiteral("max")] = any ? numberText(summary.max) : QStringLiteral("-");
                row[QStringLiteral("rms")] = any ? numberText(summary.rms()) : QStringLiteral("-");
                row[QStringLiteral("std")] = any ? numberText(std::sqrt(summary.variance())) : QStringLiteral("-");
                row[QStringLiteral("count")] = summary.count;
            }
            m_cursorMeasurements.append(row);
        }
    }
    emit cursorMeasurementsChanged();
}

// Gives true only after the rows were written. A missing range or path ends it without a message;
// a failed write leaves a warning for the user.
bool PostProcessingVM::exportRange(const QString& aTarget)
{
    if (!canExportRange())
        return false;
    QString path = DialogPath::toLocalPath(aTarget);
    if (path.isEmpty())
        return false;
    // "part" becomes "part.csv" and "part.CSV" is kept. Any other extension stays in the name,
    // with .csv added after it.
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        path += QLatin1String(".csv");
    QString error;
    const qint64 rows = RecordingRangeExport::write(*m_index, m_cursors[0], m_cursors[1], path, error);
    // A negative number reports failure, with the reason in the error text. Zero is a valid
    // result: the file was written without rows.
    if (rows < 0) {
        qWarning() << "postProcessing: range not exported:" << error;
        setMessage(error, true);
        return false;
    }
    qInfo() << "postProcessing: exported" << rows << "rows to" << path;
    setMessage(tr("%n row(s) written to %1.", nullptr, int(std::min<qint64>(rows, INT_MAX)))
                   .arg(QFileInfo(path).fileName()),
               false);
    return true;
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
    // Shown as a plain message, where a failed load is marked as a warning.
    setMessage(tr("Loading canceled. The plot is unchanged."), false);
    finishLoading();
}

void PostProcessingVM::finishLoading()
{
    // The name describes a load in progress only, so it is emptied before the page is told that
    // the loading state changed.
    m_loadingFileName.clear();
    emit isLoadingChanged();
}

void PostProcessingVM::setProgress(double aFraction)
{
    // qFuzzyCompare compares relative to the size of the numbers and is of no use when one of them
    // is 0, as at the start of each load. Adding 1 to both sides moves the range from 0 to 1 away
    // from zero.
    if (qFuzzyCompare(aFraction + 1.0, m_progress + 1.0))
        return;
    m_progress = aFraction;
    emit loadProgressChanged();
}

void PostProcessingVM::setMessage(const QString& aText, bool aIsWarning)
{
    // Text and kind are compared together, so the same words turning from a plain message into a
    // warning are still announced.
    if (aText == m_message && aIsWarning == m_isWarning)
        return;
    m_message = aText;
    m_isWarning = aIsWarning;
    emit loadMessageChanged();
}
