/*
 * Brings up a measuring session for the link tests and reads its recording back from disk. start()
 * has to succeed first, because it connects the device and hooks up the sample counter that
 * waitForSamples() polls. readRows() and endsWithWholeLine() need just a path, so they also work
 * after a disconnect.
 */
#include "LinkSessionRig.h"

#include "link/LinkTiming.h"
#include "session/SessionTiming.h"
#include "settings/SettingsManager.h"

#include <QFile>
#include <QTest>

LinkTiming LinkSessionRig::fastTiming()
{
    // One hour in milliseconds, far beyond the waits in these tests.
    constexpr int kNever = 3600000;
    LinkTiming t;
    t.heartbeatMs = kNever;
    t.systemMonitorMs = kNever;
    t.watchdogMs = 50;
    t.shutdownPauseMs = 10;
    t.startupStepMs = 20;
    t.startupStartStepMs = 40;
    t.quietMs = 100;
    t.quietMaxMs = 600;
    t.reopenBackoffMs = 200;
    t.reopenBackoffMaxMs = 400;
    t.reopenFoundMs = 50;
    t.reopenOpenMs = 100;
    t.reopenOpenRetryMs = 50;
    t.firstPacketTimeoutMs = 1500;
    t.telemetryMs = 500;
    t.stallMs = 1000;
    t.watchdogWarnMs = 1000;
    t.watchdogErrorMs = kNever;
    return t;
}

bool LinkSessionRig::start()
{
    if (!m_session.start() || !m_session.connectAndWait(1))
        return false;
    MainWindow& w = window();
    SettingsManager& settings = *w.settingsManager();
    settings.setFreq_sel(0);
    settings.setAin_enable(1, true);
    settings.setSave_ain_enable(1, true);
    // Connected before the start click, so the first samples are counted too.
    connect(&w, &MainWindow::newValueReceived, this, [this] { ++m_samples; });
    w.on_start_pushbutton_clicked();
    return QTest::qWaitFor([&] { return w.isMeasurementRunning(); }, 5000) && waitForSamples(200);
}

bool LinkSessionRig::startRecording()
{
    window().onSaveFilePushButtonClicked(QStringLiteral("link"));
    return window().isRecordingInProgress();
}

bool LinkSessionRig::waitForSamples(int count, int timeoutMs)
{
    // Counts from the present total: at 200 samples, a call for 500 waits for 700. qWaitFor keeps
    // the event loop running, which lets the counter rise meanwhile.
    const int target = m_samples + count;
    return QTest::qWaitFor([&] { return m_samples >= target; }, timeoutMs);
}

QList<LinkSessionRig::Row> LinkSessionRig::readRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QList<Row> rows;
    // Save time, notes, blank, column header, blank; then one row per sample.
    for (qsizetype i = 5; i < lines.size(); ++i) {
        // A file ending in a newline leaves an empty last element after the split.
        if (lines[i].isEmpty())
            continue;
        const QStringList fields = lines[i].split(QLatin1Char(';'));
        // One malformed row discards the rows already read, so a damaged file cannot pass as a
        // shorter one.
        if (fields.size() != 6)
            return {};
        const QDateTime stamp = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
        if (!stamp.isValid())
            return {};
        rows.append({stamp.toMSecsSinceEpoch(), fields[1], fields[2]});
    }
    return rows;
}

bool LinkSessionRig::endsWithWholeLine(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().endsWith('\n');
}
