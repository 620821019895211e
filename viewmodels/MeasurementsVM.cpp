/*
 * Sits between the measurements page and the main window object: values, states and texts are read
 * from the main window on request, and its signals are passed on so that the page knows when to
 * read again. The four statistics lists are kept here instead, so that a new package raises
 * signals just for the lists that differ. Requests from the page go the other way as direct calls,
 * some after a check of the channel number, the path or the current state. Samples take a shorter
 * way: once routeSamplesToPlot has been called for a plot, they go straight to it.
 */
#include "viewmodels/MeasurementsVM.h"

#include "settings/ChannelTexts.h"

#include "platform/AppPaths.h"
#include "platform/DialogPath.h"
#include "plot/CustomPlotItem.h"
#include "session/AlarmLines.h"
#include "session/AlarmMonitor.h"
#include "session/AlarmSetup.h"
#include "session/TriggerCapture.h"
#include "session/MainWindow.h"
#include "session/RecordingNotes.h"
#include "session/RecordingReport.h"
#include "settings/SettingsManager.h"

#include <QDir>
#include <QPointer>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace {

// Sizes the empty statistics lists and is the highest channel number accepted from the page, where
// channels count from 1.
constexpr int kChannelCount = 4;

// Picture formats offered by the page's save dialog, with the extension each one writes.
// Any other filter text is saved as PNG.
struct PictureFilter
{
    const char* filter;
    const char* extension;
};
// The filter texts are compared as a whole with the one the dialog reports, so a filter reworded
// on the page must be reworded here too, or its pictures get the PNG extension.
constexpr PictureFilter kPictureFilters[] = {
    {"JPEG (*.jpg)", ".jpg"},
    {"Bitmap (*.bmp)", ".bmp"},
    {"PDF (*.pdf)", ".pdf"},
};
constexpr char kDefaultPictureExtension[] = ".png";

// Stores aNew in aStored and reports true when it differs in length or in any text.
bool replaceIfDifferent(QStringList& aStored, const QStringList& aNew)
{
    if (aStored == aNew)
        return false;
    aStored = aNew;
    return true;
}

} // namespace

MeasurementsVM::MeasurementsVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    // One empty text per channel, so that the page can index all four channels of each list before
    // the first statistics package has arrived.
    const QStringList empty(kChannelCount, QString());
    m_statistics = StatisticsData{empty, empty, empty, empty};

    connect(aMainWindow, &MainWindow::linkStateChanged, this, &MeasurementsVM::linkStateChanged);
    // An alarm that comes and goes quickly changes its line many times a second; the page is
    // told a few times a second at most.
    m_alarmLinesTimer.setSingleShot(true);
    m_alarmLinesTimer.setInterval(200);
    // Both alarmLines and alarmChannels are announced by this signal, so the raised state of a
    // channel reaches the page with the same short delay as the lines.
    connect(&m_alarmLinesTimer, &QTimer::timeout, this, &MeasurementsVM::alarmLinesChanged);
    connect(aMainWindow->alarmLines(), &AlarmLines::changed, this, [this] {
        // A running timer is left alone, because restarting it at each change would put the signal
        // off for as long as the changes continue. Changes at 0, 50 and 150 ms thus give one
        // signal at 200 ms, and the page then reads the lines as they are at that moment.
        if (!m_alarmLinesTimer.isActive())
            m_alarmLinesTimer.start();
    });
    m_worstTimer.setInterval(1000);
    // Once a second the worst values are brought up to date from the alarms raised now. With no
    // line to show, the work is skipped, but the timer keeps running and needs no restart when an
    // alarm comes.
    connect(&m_worstTimer, &QTimer::timeout, this, [aMainWindow] {
        if (!aMainWindow->alarmLines()->lines().isEmpty())
            aMainWindow->alarmLines()->updateWorst(aMainWindow->alarms()->raisedAlarms());
    });
    m_worstTimer.start();
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &MeasurementsVM::isDeviceConnectedChanged);
    connect(aMainWindow, &MainWindow::newValueReceived, this, &MeasurementsVM::newPlotSignalData);
    connect(aMainWindow, &MainWindow::send_m_zaman_toNewGUI, this, &MeasurementsVM::newUpdateTimeAvailable);
    connect(aMainWindow, &MainWindow::isPlottingActiveChanged, this, &MeasurementsVM::isPlottingActiveChanged);
    connect(aMainWindow, &MainWindow::isRecordingInProgressChanged, this,
            &MeasurementsVM::isRecordingInProgressChanged);
    connect(aMainWindow, &MainWindow::frequencyChanged, this, &MeasurementsVM::frequencyChanged);
    connect(aMainWindow, &MainWindow::shouldRefreshPlotChanged, this, &MeasurementsVM::onShouldRefreshPlotChanged);
    connect(aMainWindow, &MainWindow::newStatisticsDataAvailable, this,
            &MeasurementsVM::onNewStatisticsDataAvailable);
    // The filter names are texts in the current language, so a language change is the one event
    // here that makes the page read them again.
    connect(aMainWindow, &MainWindow::languageChanged, this, &MeasurementsVM::filterNamesChanged);
    connect(aMainWindow->recordingReport(), &RecordingReport::gapsChanged, this,
            &MeasurementsVM::recordingGapsChanged);
    connect(aMainWindow->recordingReport(), &RecordingReport::savedTextChanged, this,
            &MeasurementsVM::recordingSavedTextChanged);
    connect(aMainWindow->recordingNotes(), &RecordingNotes::textChanged, this,
            &MeasurementsVM::recordingNotesChanged);
    connect(aMainWindow->recordingReport(), &RecordingReport::diskNoticeChanged, this,
            &MeasurementsVM::recordingDiskNoticeChanged);
}

QString MeasurementsVM::recordingNotes() const
{
    return mainWindow()->recordingNotes()->text();
}

void MeasurementsVM::setRecordingNotes(const QString& aNotes)
{
    mainWindow()->recordingNotes()->setText(aNotes);
}

int MeasurementsVM::noteLimit() const
{
    return RecordingNotes::kMaxLength;
}

QStringList MeasurementsVM::recordingGaps() const
{
    // A wrapped list breaks its lines between gaps, never inside one.
    QStringList texts = mainWindow()->recordingReport()->gapTexts();
    // A no-break space replaces each space, and a word joiner (U+2060) goes on both sides of the
    // en dash (U+2013), since a line may otherwise break after a dash even where no space stands.
    // The visible text stays the same.
    for (QString& text : texts) {
        text.replace(QLatin1Char(' '), QChar(QChar::Nbsp));
        text.replace(QChar(0x2013), QStringLiteral("\u2060\u2013\u2060"));
    }
    return texts;
}

QString MeasurementsVM::recordingGapsFile() const
{
    // The folder is on the line above; a name alone breaks no line.
    return QFileInfo(mainWindow()->recordingReport()->gapFile()).fileName();
}

QString MeasurementsVM::recordingSavedText() const
{
    return mainWindow()->recordingReport()->savedText();
}

QString MeasurementsVM::recordingDiskNotice() const
{
    return mainWindow()->recordingReport()->diskNotice();
}

void MeasurementsVM::dismissRecordingGaps()
{
    mainWindow()->recordingReport()->dismissGaps();
}

QString MeasurementsVM::recordingProgressText() const
{
    // A capture started by the alarm setup takes precedence: its text is shown even while a
    // recording runs. Without one, the recording's own progress is shown, and with neither the
    // text is empty.
    if (const QString capture = mainWindow()->alarmSetup()->captureProgressText(); !capture.isEmpty())
        return capture;
    if (!mainWindow()->isRecordingInProgress())
        return QString();
    return mainWindow()->recordingReport()->progressText(mainWindow()->recordingFilePath());
}

QStringList MeasurementsVM::filterNames() const
{
    return ChannelTexts::digitalFilters();
}

int MeasurementsVM::linkState() const
{
    return mainWindow()->linkState();
}

QString MeasurementsVM::linkStateText() const
{
    return mainWindow()->linkStateText();
}

QString MeasurementsVM::lastSampleAgeText() const
{
    return mainWindow()->lastSampleAgeText();
}

bool MeasurementsVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}

bool MeasurementsVM::isPlottingActive() const
{
    return mainWindow()->isPlottingActive();
}

// The controller announces the change, which reaches the page through the relay above.
void MeasurementsVM::setIsPlottingActive(bool aActive)
{
    // The setter of the controller is called for a real change only, so a control on the page that
    // writes back the value it has just been given starts no further round of signals.
    if (aActive != mainWindow()->isPlottingActive())
        mainWindow()->setIsPlottingActive(aActive);
}

bool MeasurementsVM::isRecordingInProgress() const
{
    return mainWindow()->isRecordingInProgress();
}

void MeasurementsVM::setIsRecordingInProgress(bool aInProgress)
{
    // Same guard as for plotting: a request for the state that already holds does not reach the
    // controller, so it cannot start or stop a recording a second time.
    if (aInProgress != mainWindow()->isRecordingInProgress())
        mainWindow()->setIsRecordingInProgress(aInProgress);
}

int MeasurementsVM::frequency() const
{
    return mainWindow()->frequency();
}

void MeasurementsVM::set_shouldRefreshPlot(bool aNewStatus)
{
    mainWindow()->setShouldRefreshPlot(aNewStatus);
}

void MeasurementsVM::requestToSaveToFile(QString aNotesText)
{
    mainWindow()->onSaveFilePushButtonClicked(aNotesText);
}

void MeasurementsVM::requestToStopSavingToFile()
{
    mainWindow()->onStopSavePushButtonClicked();
}

QString MeasurementsVM::getDocumentAddress() const
{
    return mainWindow()->documentsFolderPath();
}

// With the filter "JPEG (*.jpg)", "run1" becomes "run1.jpg" and "run1.JPG" stays as it is. A
// different extension is kept and the right one added after it: "run1.bmp" becomes "run1.bmp.jpg".
QString MeasurementsVM::pictureFileName(const QString& aLocalPath, const QString& aSelectedNameFilter)
{
    QString extension = QString::fromLatin1(kDefaultPictureExtension);
    for (const PictureFilter& entry : kPictureFilters) {
        if (aSelectedNameFilter == QLatin1String(entry.filter)) {
            extension = QString::fromLatin1(entry.extension);
            break;
        }
    }
    if (aLocalPath.endsWith(extension, Qt::CaseInsensitive))
        return aLocalPath;
    return aLocalPath + extension;
}

void MeasurementsVM::processFileName(QString aUrlString, QString aSelectedNameFilter)
{
    const QString localPath = DialogPath::toLocalPath(aUrlString);
    // With no usable local path nothing is emitted, so no picture is written and no message
    // appears.
    if (localPath.isEmpty())
        return;
    // The plot is saved by whoever handles this signal. The filter text goes along unchanged,
    // while the path already carries the extension that belongs to it.
    emit saveGraphOfCurrentPlot(pictureFileName(localPath, aSelectedNameFilter), aSelectedNameFilter);
}

QString MeasurementsVM::getGraphFolderPath() const
{
    return DialogPath::folderUrl(mainWindow()->documentsFolderPath() + QLatin1Char('/')
                                 + QLatin1String(AppPaths::kBaseFolderName) + QStringLiteral("/Graph"));
}

// The folder is examined when the text is made, that is after the failed save. If it exists and
// can be written to, the text names the file alone and gives no cause.
QString MeasurementsVM::pictureNotSavedText(const QString& aFileName)
{
    QString text = tr("The picture could not be saved to \"%1\".").arg(QDir::toNativeSeparators(aFileName));
    const QFileInfo folder(QFileInfo(aFileName).absolutePath());
    // Existence is tested first, because a missing folder is not writable either and would
    // otherwise be reported with the wrong reason.
    if (!folder.exists())
        text += QLatin1Char(' ') + tr("The folder does not exist.");
    else if (!folder.isWritable())
        text += QLatin1Char(' ') + tr("The folder cannot be written to.");
    return text;
}

void MeasurementsVM::reportPictureNotSaved(QString aFileName)
{
    qWarning().noquote() << "GUI: picture not saved:" << aFileName;
    emit mainWindow()->showWarningMessage(tr("Warning"), pictureNotSavedText(aFileName));
}

void MeasurementsVM::resetStatistics()
{
    mainWindow()->on_reset_statistic_toolButton_clicked();
}

void MeasurementsVM::notifyDeviceAboutFilterComboBoxCurrentIndexChange(int channelIndex, int newComboBoxIndex)
{
    // Checked before the shift below: channel 0 would shift by a negative count, which C++ leaves
    // undefined, and a number above 4 would name a channel that does not exist.
    if (channelIndex < 1 || channelIndex > kChannelCount)
        return;
    // Channels become single bits: 1, 2, 3 and 4 give 1, 2, 4 and 8. Channel 3, for example, is 1
    // shifted left by 2.
    const auto channelBit = static_cast<uint8_t>(1u << (channelIndex - 1));
    mainWindow()->onFilterComboBoxCurrentIndexChanged(newComboBoxIndex, channelBit);
}

QString MeasurementsVM::getGUIVersion() const
{
    return mainWindow()->getGUIVersion();
}

QString MeasurementsVM::getCardVersion() const
{
    return mainWindow()->firmwareVersionText();
}

QString MeasurementsVM::updateTimeLabel() const
{
    return mainWindow()->referenceDateTimeText();
}

QString MeasurementsVM::dateTimeText(double aSeconds) const
{
    // Seconds are rounded to whole milliseconds, not cut off, since a product such as 249.9999
    // would otherwise show as 249 ms instead of 250.
    return mainWindow()->dateTimeText(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(aSeconds * 1000.0))));
}

double MeasurementsVM::getStopTime() const
{
    return mainWindow()->measurementTime();
}

void MeasurementsVM::routeSamplesToPlot(CustomPlotItem* aPlot)
{
    if (!aPlot)
        return;
    // The unique connection makes a repeated call for the same plot harmless here; a second
    // connection would add every sample twice.
    connect(this, &MeasurementsVM::newPlotSignalData, aPlot, &CustomPlotItem::addStreamSample,
            Qt::UniqueConnection);
    connect(this, &MeasurementsVM::newUpdateTimeAvailable, aPlot, &CustomPlotItem::updateTime,
            Qt::UniqueConnection);

    // Each rule's level on its channel's plot (all of them on the plot of all four), and every
    // event as a mark on the time axis.
    QPointer<CustomPlotItem> plot(aPlot);
    AlarmSetup* setup = mainWindow()->alarmSetup();
    // Builds the complete list of levels anew on each run and hands it over as a whole, so a rule
    // that was removed or disabled loses its line without being tracked.
    auto showLevels = [plot, setup] {
        if (!plot)
            return;
        const int channel = plot->channel();
        QList<AlarmRule> rules;
        for (const AlarmSetup::Entry& entry : setup->alarms()) {
            if (entry.enabled)
                rules.append(entry.rule);
        }
        // The trigger condition is kept as text, apart from the alarms, and is parsed here so that
        // its level is drawn in the same way. It counts only while recording on a trigger is
        // switched on.
        if (setup->recordsOnTrigger() && !setup->triggerText().isEmpty())
            rules.append(AlarmRule::parse(setup->triggerText()).rule);
        QList<double> levels;
        for (const AlarmRule& rule : rules) {
            // Channel 0 stands for the plot of all four channels and takes every rule. A rule on
            // channel 2 therefore appears on that plot and on the plot of channel 2, and is passed
            // over for channel 3.
            if (channel != 0 && rule.channel != channel)
                continue;
            levels.append(rule.level);
            // A rule of this kind has two bounds and so needs two lines: with level 1 and high 5
            // the plot gets both 1 and 5. The other kinds give one line.
            if (rule.kind == AlarmRule::Kind::Outside)
                levels.append(rule.high);
        }
        plot->setAlarmLevels(levels);
    };
    // Run once by hand, because the connection below reports later changes only and the rules that
    // exist already would stay undrawn until then.
    showLevels();
    connect(setup, &AlarmSetup::changed, aPlot, showLevels);
    connect(mainWindow()->alarms(), &AlarmMonitor::eventOccurred, aPlot, [plot](const AlarmEvent& aEvent) {
        if (plot)
            plot->addEventMarker(aEvent.time, aEvent.channel, QLatin1String(AlarmEvent::kindName(aEvent.kind)));
    });
}

void MeasurementsVM::onShouldRefreshPlotChanged()
{
    const bool live = mainWindow()->shouldRefreshPlot();
    // The controller sets the plots live when a measurement or a recording starts, also after
    // the user paused; the page must then show them live too (pause icon, slider locked).
    if (live && !mainWindow()->isPlottingActive())
        mainWindow()->setIsPlottingActive(true);
    emit shouldRefreshPlotChanged(live);
}

void MeasurementsVM::onNewStatisticsDataAvailable(const StatisticsData& aNewPackage)
{
    // Each list is stored before its signal goes out, so a handler that reads the property gets
    // the new texts. A package in which only the maximums moved causes one signal, and the page
    // redraws nothing else.
    if (replaceIfDifferent(m_statistics.channelValues, aNewPackage.channelValues))
        emit channelValuesChanged();
    if (replaceIfDifferent(m_statistics.channelMaxs, aNewPackage.channelMaxs))
        emit channelMaxsChanged();
    if (replaceIfDifferent(m_statistics.channelMins, aNewPackage.channelMins))
        emit channelMinsChanged();
    if (replaceIfDifferent(m_statistics.channelMeans, aNewPackage.channelMeans))
        emit channelMeansChanged();
}

QVariantList MeasurementsVM::alarmLines() const
{
    const SettingsManager* settings = mainWindow()->settingsManager();
    const int digits = mainWindow()->significantDigits();
    QVariantList lines;
    for (const AlarmLines::Line& line : mainWindow()->alarmLines()->lines()) {
        const QString time = QDateTime::fromMSecsSinceEpoch(std::llround(line.raisedAt * 1000.0)).toString(QStringLiteral("HH:mm:ss.zzz"));
        // The C locale writes the value with a decimal point in every language. The digits setting
        // counts decimals here: 12.3456 with 3 digits gives 12.346, followed by the channel's
        // unit.
        const QString worst = QLocale::c().toString(line.worst, 'f', digits) + QLatin1Char(' ')
                              + settings->an_in_unit(line.channel);
        // The three texts are inserted in a single arg call, so a percent sign with a digit inside
        // the rule text is not taken for another place to fill.
        QString text = line.cleared ? tr("%1 - raised at %2, worst %3, cleared").arg(line.rule, time, worst)
                                    : tr("%1 - raised at %2, worst %3").arg(line.rule, time, worst);
        // The count is added from the second raise on; an alarm raised once shows no count.
        if (line.raisedCount > 1)
            text += QLatin1Char(' ') + tr("(raised %1 times)").arg(line.raisedCount);
        lines.append(QVariantMap{{QStringLiteral("channel"), line.channel},
                                 {QStringLiteral("text"), text},
                                 {QStringLiteral("cleared"), line.cleared},
                                 {QStringLiteral("acknowledged"), line.acknowledged}});
    }
    return lines;
}

QVariantList MeasurementsVM::alarmChannels() const
{
    // The booleans are copied one by one into variants, the list type the page's property is
    // declared with; the order of the channels is kept.
    QVariantList channels;
    for (bool raised : mainWindow()->alarmLines()->raisedChannels())
        channels.append(raised);
    return channels;
}

void MeasurementsVM::acknowledgeAlarm(int aIndex)
{
    mainWindow()->alarmLines()->acknowledge(aIndex);
}

void MeasurementsVM::addNote(QString aText)
{
    mainWindow()->addRecordingNote(aText);
}
