// The whole path from the simulated device to the samples and the CSV file, at 1000 packets
// a second: every packet becomes exactly one sample and, while recording, one row.
#include "SimSession.h"

#include "platform/AppPaths.h"
#include "settings/SettingsManager.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cmath>

namespace {
constexpr int kRecordedSamples = 10000; // ten seconds at 1000/s
constexpr double kPeriodS = 0.001;
constexpr int kHeaderLines = 3; // non-blank lines before the rows
} // namespace

class TestStreamEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void everyPacketBecomesOneSampleAndOneRow()
    {
        SimSession session;
        QVERIFY(session.start());
        MainWindow& window = session.window();
        QVERIFY(session.connectAndWait(1));

        SettingsManager& settings = *window.settingsManager();
        settings.setFreq_sel(0); // 1000/s
        for (int ch = 1; ch <= 4; ++ch) {
            QVERIFY(settings.ain_enable(ch));
            settings.setSave_ain_enable(ch, ch != 2);
        }

        QList<double> recordedTimes;
        recordedTimes.reserve(kRecordedSamples + 2000);
        QList<double> allTimes;
        connect(&window, &MainWindow::newValueReceived, this, [&](const DeviceStreamData& sample) {
            allTimes.append(sample.timeOfMeasurement);
            if (window.isRecordingInProgress())
                recordedTimes.append(sample.timeOfMeasurement);
        });

        window.on_start_pushbutton_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(window.isMeasurementRunning(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(allTimes.size() > 100, 5000);

        window.onSaveFilePushButtonClicked(QStringLiteral("end to end"));
        QVERIFY(window.isRecordingInProgress());
        QTRY_VERIFY_WITH_TIMEOUT(recordedTimes.size() >= kRecordedSamples, 30000);
        window.onStopSavePushButtonClicked();
        QVERIFY(!window.isRecordingInProgress());
        window.on_stop_pushbutton_clicked();

        // Time keys strictly increasing, one device period apart: no packet lost or repeated.
        for (int i = 1; i < allTimes.size(); ++i) {
            const double step = allTimes[i] - allTimes[i - 1];
            QVERIFY2(std::abs(step - kPeriodS) < 1e-4,
                     qPrintable(QStringLiteral("step %1 s at sample %2").arg(step).arg(i)));
        }
        QCOMPARE(session.sim().counters().packetsDropped, quint64(0));

        // One row per recorded sample, with the same time keys.
        const QStringList files =
            QDir(AppPaths::dataFolder()).entryList({QStringLiteral("*_Save_part_0.csv")}, QDir::Files, QDir::Time);
        QVERIFY(!files.isEmpty());
        QFile file(AppPaths::dataFolder() + QLatin1Char('/') + files.first());
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Save time, notes and the column header; the header's two blank lines were skipped.
        QVERIFY(lines.size() > kHeaderLines);
        QVERIFY(lines[2].startsWith(QStringLiteral("Time;Sample;")));
        const QStringList rows = lines.mid(3);
        QCOMPARE(rows.size(), recordedTimes.size());

        double previousElapsed = -1.0;
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList fields = rows[i].split(QLatin1Char(';'));
            QCOMPARE(fields.size(), 6);
            const QDateTime stamp = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
            QVERIFY2(stamp.isValid(), qPrintable(fields[0]));
            QCOMPARE(stamp.toMSecsSinceEpoch(), std::llround(recordedTimes[i] * 1000.0));
            const double elapsed = fields[1].toDouble();
            QVERIFY(elapsed > previousElapsed);
            previousElapsed = elapsed;
            QVERIFY(!fields[2].isEmpty());
            QVERIFY(fields[3].isEmpty()); // channel 2 not selected
        }
    }
};

QTEST_GUILESS_MAIN(TestStreamEndToEnd)
#include "tst_stream_e2e.moc"
