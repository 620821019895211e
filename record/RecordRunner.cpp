/*
 * Runs one recording from the connect to the exit status, driven by the controller's signals.
 * start() checks the files, folder and port, connects the signals and then the device; once the
 * configuration is processed, beginRecording() sets rate and channels and opens the file or arms
 * the trigger. onSample() then counts samples and watches the asked span. Every way out leads
 * through finish(), which closes the file at once and leaves the device to completeFinish() in a
 * later turn of the event loop. m_phase keeps late signals from acting twice.
 */
#include "record/RecordRunner.h"

#include "link/DeviceSeeker.h"
#include "link/Protocol.h"
#include "record/ConfigFileCheck.h"
#include "link/SystemPortDiscovery.h"
#include "link/serial_port.h"
#include "record/RecordTiming.h"
#include "alarms/EventLog.h"
#include "session/AlarmMonitor.h"
#include "session/CsvRecorder.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Indexes for the controller's connect handler: start() picks the second when --config names a
// file, the first otherwise.
constexpr int kDownloadConnect = 1;
constexpr int kUploadConnect = 2;

// Controller warnings are written for a dialog; a console error is one line.
QString oneLine(const QString& text)
{
    return text.simplified();
}

// Example: 3725000 ms are 3725 s, shown as 01:02:05. Hours are not wrapped at a day, so 100 hours
// read 100:00:00.
QString clockText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

RecordRunner::RecordRunner(MainWindow& window, RecordOptions options, Console console, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_options(std::move(options))
    , m_console(std::move(console))
{
    // The delay lets the second sign of a failed connect arrive, so that decideConnectFailure()
    // can put the warning in its message.
    m_connectFailureTimer.setSingleShot(true);
    m_connectFailureTimer.setInterval(RecordTiming::kOpenFailureGraceMs);
    connect(&m_connectFailureTimer, &QTimer::timeout, this, &RecordRunner::decideConnectFailure);
    m_progressTimer.setInterval(RecordTiming::kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &RecordRunner::printProgress);
}

QString RecordRunner::progressLine(qint64 elapsedMs, qint64 samples, qint64 samplesPerSecond, const QString& file,
                                   int part)
{
    return tr("%1  %2 samples  %3/s  %4  part %5")
        .arg(clockText(elapsedMs))
        .arg(samples)
        .arg(samplesPerSecond)
        .arg(QDir::toNativeSeparators(file))
        .arg(part);
}

// The best name known for messages: the option, then the port the controller reports, then the
// environment. It may be empty, which start() uses to word its error.
QString RecordRunner::portText() const
{
    if (!m_options.port.isEmpty())
        return m_options.port;
    if (!m_window.portSystemLocation().isEmpty())
        return m_window.portSystemLocation();
    return qEnvironmentVariable(SystemPortDiscovery::kPortVariable);
}

void RecordRunner::start()
{
    if (m_phase != Phase::Idle)
        return;
    m_phase = Phase::Connecting;

    if (!m_options.configFile.isEmpty()) {
        const QFileInfo config(m_options.configFile);
        if (!config.isFile() || !config.isReadable()) {
            finish(RecordExit::Usage, tr("cannot read the configuration file %1")
                                          .arg(QDir::toNativeSeparators(m_options.configFile)));
            return;
        }
        // Nothing of a wrong file may reach the device, not even the defaults it would fall back to.
        const QString problem = ConfigFileCheck::problem(m_options.configFile);
        if (!problem.isEmpty()) {
            finish(RecordExit::Usage,
                   tr("%1 is not a configuration file: %2").arg(QDir::toNativeSeparators(m_options.configFile), problem),
                   UsageText::Omit);
            return;
        }
    }

    const QString folder = QDir(m_options.outputFolder.isEmpty() ? m_window.recordingFolder() : m_options.outputFolder)
                               .absolutePath();
    if (!QDir().mkpath(folder)) {
        finish(RecordExit::WriteFailed, tr("cannot create the output folder %1").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    m_window.setRecordingFolder(folder);
    if (m_options.diskReserveBytes)
        m_window.setRecordingDiskReserve(*m_options.diskReserveBytes);

    if (!m_options.port.isEmpty()) {
        // The serial port reads a relative name as one under /dev.
        const QFileInfo port(m_options.port);
        // A name found from the working folder becomes absolute; ttyUSB0 without such a file there
        // stays as typed.
        if (port.exists() && port.isRelative())
            m_options.port = port.absoluteFilePath();
        // The option replaces the variable for this process, and does so before the connect below
        // needs a port.
        qputenv(SystemPortDiscovery::kPortVariable, m_options.port.toLocal8Bit());
    }

    // Connected before the device: serial_open can come during the connect call, and the check
    // after it relies on m_openRequested.
    connectSignals();

    // Not connected yet, so the file only fills the settings; the upload connect sends them.
    if (!m_options.configFile.isEmpty())
        m_window.loadConfigurationFromFile_newGUI(m_options.configFile);

    m_window.on_connect_comboBox_currentIndexChanged(m_options.configFile.isEmpty() ? kDownloadConnect
                                                                                    : kUploadConnect);
    // The connect call returned without a request to open a port, so there was none to open. If a
    // handler has already finished the run, the phase check keeps a second message away.
    if (!m_openRequested && m_phase == Phase::Connecting) {
        const QString port = portText();
        finish(RecordExit::NoDevice,
               port.isEmpty() ? tr("no KORVEX-4 found: plug in the device, or name its port with --port")
                              : tr("no device at %1").arg(QDir::toNativeSeparators(port)));
    }
}

void RecordRunner::connectSignals()
{
    connect(&m_window, &MainWindow::serial_open, this, [this] { m_openRequested = true; });
    connect(m_window.serialPort(), &serial_port::serial_port_state, this, &RecordRunner::onPortState);
    connect(&m_window, &MainWindow::showWarningMessage, this,
            [this](const QString&, const QString& text) { onWarning(text); });
    connect(&m_window, &MainWindow::configurationProcessingCompleted, this, [this] {
        // The phase check lets the signal start a recording once; later ones are ignored here.
        // While the failure timer runs, decideConnectFailure() has the say.
        if (m_phase == Phase::Connecting && !m_connectFailureTimer.isActive())
            beginRecording();
    });
    connect(&m_window, &MainWindow::newValueReceived, this, &RecordRunner::onSample);
    connect(&m_window, &MainWindow::isRecordingInProgressChanged, this, &RecordRunner::onRecordingStateChanged);
    // Even --quiet tells that the disk is filling: the recording will stop on its own.
    connect(m_window.recorder(), &CsvRecorder::diskSpaceLow, this,
            [this](const QString& text) { m_console.error(QStringLiteral("korvex4-record: ") + oneLine(text)); });
    // The link reports escalating trouble while it still recovers, and once its limits are spent
    // the controller looks for the device for as long as the recording runs: only a recording
    // the controller closed ends it.
    connect(m_window.serialPort(), &serial_port::criticalError, this, &RecordRunner::onLinkTrouble);
    AlarmMonitor* alarms = m_window.alarms();
    connect(alarms, &AlarmMonitor::eventOccurred, this, &RecordRunner::onEvent);
    connect(alarms->capture(), &TriggerCapture::captureFinished, this, &RecordRunner::onCaptureFinished);
    connect(alarms->capture(), &TriggerCapture::captureStarted, this, [this](const QString& path) {
        m_console.error(tr("capture started: %1").arg(QDir::toNativeSeparators(path)));
    });
    connect(alarms->capture(), &TriggerCapture::showWarningMessage, this,
            [this](const QString&, const QString& text) { finish(RecordExit::WriteFailed, oneLine(text)); });
    connect(m_window.deviceSeeker(), &DeviceSeeker::seekingChanged, this, [this] {
        if (m_phase == Phase::Recording && m_window.deviceSeeker()->isSeeking() && !m_reportedSeeking) {
            m_reportedSeeking = true;
            m_console.error(QStringLiteral("korvex4-record: ")
                            + tr("the device is lost; looking for it until it returns (Ctrl+C ends the recording)"));
        }
    });
}

// A port that closes after it was open is not judged here. The timer is not restarted while it
// runs, so a second sign does not prolong the wait.
void RecordRunner::onPortState(bool open)
{
    if (open) {
        m_portWasOpen = true;
        return;
    }
    // A port that never opened: someone else holds it, or it is no serial port.
    if (m_phase == Phase::Connecting && !m_portWasOpen && !m_connectFailureTimer.isActive())
        m_connectFailureTimer.start();
}

// The text is kept in every phase: finish() and onRecordingStateChanged() look at it to explain an
// end.
void RecordRunner::onWarning(const QString& text)
{
    m_lastWarning = oneLine(text);
    if (m_phase == Phase::Connecting && !m_connectFailureTimer.isActive())
        m_connectFailureTimer.start();
}

// Failures while connecting come as a closed port, a warning or both, in either order.
void RecordRunner::decideConnectFailure()
{
    if (m_phase != Phase::Connecting)
        return;
    // No open at all means NoDevice; a port that did open but led to a warning means a device that
    // does not answer.
    if (!m_portWasOpen) {
        const QString port = QDir::toNativeSeparators(portText());
        finish(RecordExit::NoDevice,
               m_lastWarning.isEmpty()
                   ? tr("cannot open the port %1 (it may be in use by the KORVEX-4 window or another program)").arg(port)
                   : tr("cannot open the port %1: %2").arg(port, m_lastWarning));
        return;
    }
    finish(RecordExit::DeviceSilent, m_lastWarning);
}

// The order matters: the rate, the saved channels and the alarm rules are set before measuring
// starts, and the file is opened last. Any refusal on the way goes to finish() with the phase
// still Connecting.
void RecordRunner::beginRecording()
{
    SettingsManager& settings = *m_window.settingsManager();

    m_rateHz = m_options.rateHz.value_or(Protocol::codeToRate(m_window.deviceRateCode()));
    // onSample() divides by the rate, so it must be above 0; a code without a rate falls back to
    // 1000.
    if (m_rateHz <= 0)
        m_rateHz = RecordArguments::kRates.front();
    settings.setFreq_sel(Protocol::rateToCode(m_rateHz));

    // A channel that is off on the device has no values: asking for it is a mistake, not zeros.
    if (m_options.channels) {
        // With channels 1 and 2 on, --channels 2,4 ends here: off holds 4, on holds 1 and 2, and
        // nothing is recorded.
        QStringList off;
        QStringList on;
        for (int ch = 1; ch <= 4; ++ch) {
            if (settings.ain_enable(ch))
                on.append(QString::number(ch));
            else if ((*m_options.channels)[ch - 1])
                off.append(QString::number(ch));
        }
        if (!off.isEmpty()) {
            finish(RecordExit::Usage,
                   tr("--channels names %1 %2, which the device has switched off (on: %3)")
                       .arg(off.size() == 1 ? tr("channel") : tr("channels"), off.join(QStringLiteral(", ")),
                            on.isEmpty() ? tr("none") : on.join(QStringLiteral(", "))),
                   UsageText::Omit);
            return;
        }
    }

    bool anyChannel = false;
    for (int ch = 1; ch <= 4; ++ch) {
        const bool chosen = m_options.channels ? (*m_options.channels)[ch - 1] : settings.ain_enable(ch);
        settings.setSave_ain_enable(ch, chosen);
        anyChannel = anyChannel || chosen;
    }
    settings.setSave_temperature_enable(false);
    if (!anyChannel) {
        finish(RecordExit::WriteFailed, tr("nothing to record: no channel is enabled on the device; choose the "
                                           "channels with --channels"));
        return;
    }

    // Recorded values get the device's display precision.
    m_window.onSignificantDigitChanged();
    m_window.alarms()->setRules(m_options.alarms, m_options.triggers);
    m_window.on_start_pushbutton_clicked();
    // Cleared so that a warning found after the next step comes from opening the file.
    m_lastWarning.clear();
    if (capturesOnTrigger()) {
        TriggerCapture::Options capture;
        capture.preSeconds = m_options.preSeconds;
        capture.postSeconds = m_options.postSeconds;
        capture.retrigger = m_options.retriggerCounts ? TriggerCapture::Retrigger::Count
                                                      : TriggerCapture::Retrigger::Extend;
        m_window.armTriggeredRecording(m_options.notes, capture);
    } else if (!m_options.noFile) {
        m_window.onSaveFilePushButtonClicked(m_options.notes);
    }
    // Checked for a plain file alone: a triggered recording has no file to show until a trigger
    // fires.
    if (!m_options.noFile && !capturesOnTrigger() && !m_window.isRecordingInProgress()) {
        finish(stopStatus(),
               m_lastWarning.isEmpty() ? tr("cannot create a recording in %1")
                                             .arg(QDir::toNativeSeparators(m_window.recordingFolder()))
                                       : m_lastWarning);
        return;
    }

    // Set after the checks: a file that failed to open has been reported above, and
    // onRecordingStateChanged() does nothing in the earlier phase.
    m_phase = Phase::Recording;
    m_firstFile = m_window.recorder()->filePath();
    m_recordingClock.start();
    if (!m_options.quiet)
        m_progressTimer.start();
}

// Counts and passes on the samples that belong to the recording. With a plain file, samples are
// ignored while it is not open.
void RecordRunner::onSample(const DeviceStreamData& sample)
{
    if (m_phase != Phase::Recording
        || (!m_options.noFile && !capturesOnTrigger() && !m_window.recorder()->isFileOpen()))
        return;
    // Data flows again, so the next outage gets a new line on the console.
    m_reportedTrouble = false;
    m_reportedSeeking = false;
    if (!m_haveFirstSample) {
        m_haveFirstSample = true;
        m_firstSampleTime = sample.timeOfMeasurement;
        m_lastSampleTime = sample.timeOfMeasurement;
    }
    // Time the device was lost is no measurement: a gap counts as one period.
    const double period = 1.0 / m_rateHz;
    const double step = sample.timeOfMeasurement - m_lastSampleTime;
    // Example at 100 Hz: a step of 30 s, if above kGapSeconds, adds 29.99 s to the gaps and leaves
    // 0.01 s as measured time.
    if (step > RecordTiming::kGapSeconds)
        m_gapSeconds += step - period;
    m_lastSampleTime = sample.timeOfMeasurement;
    // Stopping here keeps this sample out of the file: exactly the asked span is recorded.
    const double elapsed = sample.timeOfMeasurement - m_firstSampleTime - m_gapSeconds;
    // Half a period of tolerance absorbs rounding in the times. With --seconds 10 at 100 Hz the
    // limit is 9.995: samples at 0.00 to 9.99 make 1000, and the one at 10.00 ends the run.
    if (m_options.seconds && elapsed >= *m_options.seconds - 0.5 / m_rateHz) {
        // Armed no longer, but a capture that has begun gets its time after the trigger.
        if (capturesOnTrigger() && m_window.alarms()->capture()->isRunning()) {
            // Later samples come through here too, uncounted, until onCaptureFinished() sees the
            // flag and ends the run.
            m_waitingForCapture = true;
            m_window.alarms()->capture()->endArming();
            return;
        }
        finish(RecordExit::Done, QString());
        return;
    }
    ++m_samples;
    emit sampleRecorded(sample);
}

void RecordRunner::onRecordingStateChanged()
{
    // m_stopping marks a stop made by finish() itself, which needs no explanation.
    if (m_phase != Phase::Recording || m_stopping || m_options.noFile || m_window.isRecordingInProgress())
        return;
    // The controller closed the recording: the file failed or the disk filled, or the device
    // came back as another one.
    const CsvRecorder* recorder = m_window.recorder();
    // From the most exact reason to the least: the recorder's own, then the last warning with the
    // device gone, then a plain loss. What is left counts as a write failure.
    if (recorder->stopCause() != CsvRecorder::StopCause::None)
        finish(stopStatus(), oneLine(recorder->stopMessage()));
    else if (!m_lastWarning.isEmpty() && !m_window.isDeviceConnected())
        finish(RecordExit::DeviceSilent, m_lastWarning);
    else if (!m_window.isDeviceConnected())
        onLinkGaveUp();
    else
        finish(RecordExit::WriteFailed,
               m_lastWarning.isEmpty() ? tr("the recording stopped") : m_lastWarning);
}

void RecordRunner::onEvent(const AlarmEvent& event)
{
    if (m_phase != Phase::Recording)
        return;
    // Printed under --quiet as well, unlike the progress lines.
    m_console.error(QStringLiteral("event: ")
                    + QString::fromUtf8(EventLog::lineFor(event, QLocale::system(), m_window.significantDigits())));
}

void RecordRunner::onCaptureFinished(const QString& path, int triggersCounted)
{
    m_captures.append(path);
    // The bare path goes to output() and the worded line to error(), so output() carries file
    // paths alone.
    m_console.output(QDir::toNativeSeparators(path));
    m_console.error(triggersCounted > 0
                        ? tr("capture written: %1 (%2 more triggers during it)")
                              .arg(QDir::toNativeSeparators(path)).arg(triggersCounted)
                        : tr("capture written: %1").arg(QDir::toNativeSeparators(path)));
    // The asked span was over already and the run waited just for this capture.
    if (m_waitingForCapture && m_phase == Phase::Recording)
        finish(RecordExit::Done, QString());
}

RecordExit RecordRunner::stopStatus() const
{
    return m_window.recorder()->stopCause() == CsvRecorder::StopCause::DiskFull ? RecordExit::DiskFull
                                                                                : RecordExit::WriteFailed;
}

void RecordRunner::onLinkGaveUp()
{
    if (m_phase == Phase::Finished)
        return;
    finish(RecordExit::DeviceSilent, tr("the device stopped answering and the link could not bring it back; "
                                        "try another USB cable or port"));
}

void RecordRunner::onLinkTrouble()
{
    if (m_phase != Phase::Recording || m_reportedTrouble)
        return;
    m_reportedTrouble = true;
    m_console.error(QStringLiteral("korvex4-record: ")
                    + tr("the device stopped sending data; the link is bringing it back and the recording goes on"));
}

void RecordRunner::printProgress()
{
    const CsvRecorder* recorder = m_window.recorder();
    const TriggerCapture* capture = m_window.alarms()->capture();
    const QString file = m_options.noFile         ? tr("no file")
                         : !capturesOnTrigger()   ? recorder->filePath()
                         : capture->isRunning()   ? capture->currentPath()
                                                  : tr("waiting for a trigger");
    // The rate shown is the count since the last line, undivided, so it is per second with a timer
    // interval of one second. Part 0 stands for a triggered recording.
    m_console.error(progressLine(m_recordingClock.elapsed(), m_samples, m_samples - m_samplesAtLastLine, file,
                                 capturesOnTrigger() ? 0 : recorder->partNumber()));
    m_samplesAtLastLine = m_samples;
}

// The first call ends the run in the normal way: status Done while recording, Interrupted before.
// Another one, while completeFinish() is still pending, reports right away and skips the
// disconnect.
void RecordRunner::requestStop()
{
    if (m_phase == Phase::Finished) {
        // Asked again while closing: the file is closed already; the device is left as it is.
        if (!m_reported) {
            m_console.error(QStringLiteral("korvex4-record: ") + tr("interrupted again while closing; not waiting "
                                                                    "for the device to stop"));
            report(RecordExit::Interrupted);
        }
        return;
    }
    if (m_phase != Phase::Recording) {
        finish(RecordExit::Interrupted, tr("stopped before the recording began; nothing was recorded"));
        return;
    }
    finish(RecordExit::Done, QString());
}

// The first call decides the message; later calls return at once, so callers need not check
// whether the run has ended.
void RecordRunner::finish(RecordExit status, const QString& message, UsageText usage)
{
    if (m_phase == Phase::Finished)
        return;
    // Set before the file is closed, so that handlers called during the closing see a finished
    // run.
    m_phase = Phase::Finished;
    m_status = status;
    m_connectFailureTimer.stop();
    m_progressTimer.stop();

    if (!message.isEmpty())
        m_console.error(QStringLiteral("korvex4-record: ") + message);
    if (status == RecordExit::Usage && usage == UsageText::Print)
        m_console.error(RecordArguments::usage().trimmed());

    if (m_window.isRecordingInProgress()) {
        m_stopping = true;
        // A warning present after the stop therefore comes from the stop itself.
        m_lastWarning.clear();
        m_window.onStopSavePushButtonClicked();
        // The last rows could not be flushed.
        if (!m_lastWarning.isEmpty()) {
            m_console.error(QStringLiteral("korvex4-record: ") + m_lastWarning);
            // Rows that were not written turn success into failure, while an earlier error keeps
            // its own status.
            if (m_status == RecordExit::Done)
                m_status = stopStatus();
        }
    }
    // The path is out before the device is stopped, so an interrupted shutdown does not lose it.
    printFirstFile();
    emit closing();
    // The controller may be inside its decoding loop; the device is stopped after it.
    QMetaObject::invokeMethod(this, &RecordRunner::completeFinish, Qt::QueuedConnection);
}

// Runs from the event loop after finish(). If requestStop() has reported in the meantime, the run
// is over and the device is left alone.
void RecordRunner::completeFinish()
{
    if (m_reported)
        return;
    printFirstFile();
    if (m_openRequested)
        m_window.disconnectFromDevice();
    report(m_status);
}

// Called from finish(), completeFinish() and report(); the flag keeps it to one line. The path is
// empty when no recording began.
void RecordRunner::printFirstFile()
{
    if (m_firstFile.isEmpty() || m_printedFirstFile)
        return;
    m_printedFirstFile = true;
    m_console.output(QDir::toNativeSeparators(m_firstFile));
}

// m_reported is set before the signal, so a handler that asks to stop again gets no second report.
void RecordRunner::report(RecordExit status)
{
    printFirstFile();
    m_status = status;
    m_reported = true;
    emit finished(int(m_status));
}
