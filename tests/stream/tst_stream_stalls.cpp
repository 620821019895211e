// A recording through a stall of the simulated device, of either kind: the link stalls while
// the device clock runs on, or the device halts its sampling and its clock together. Every
// sample, row and plotted point stays at the time its packet was sent; the gap shows.
#include "SimSession.h"

#include "link/LinkTiming.h"
#include "platform/AppPaths.h"
#include "plot/CustomPlotItem.h"
#include "settings/SettingsManager.h"
#include "viewmodels/MeasurementsVM.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <qcustomplot.h>

#include <cmath>

namespace {
constexpr int kStallSeconds = 3;
constexpr qint64 kSilenceMs = 1500;      // the link's stall threshold, shortened for the test
// A sample within this of the time it was sent. The axis starts at the computer's clock when the
// first packet arrives, so a sample may also lie a little after its own arrival.
constexpr qint64 kToleranceMs = 1000;
constexpr int kRateCode100 = 3;
constexpr int kHeaderLines = 3;          // non-blank lines before the rows

struct Seen
{
    double timeS;
    qint64 arrivedMs;   // when the program handed it on; it was sent just before
};
} // namespace

class TestStreamStalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LinkTiming timing;
        timing.stallMs = kSilenceMs;
        // No stall check of the reader during the test: the stall ends on its own, no recovery.
        timing.telemetryMs = 600000;
        LinkTiming::setForTesting(timing);
    }

    void everyRowAtItsTime_data()
    {
        QTest::addColumn<bool>("clockStands");
        QTest::newRow("stall, device clock running on") << false;
        QTest::newRow("stall, device clock standing still") << true;
    }

    void everyRowAtItsTime()
    {
        QFETCH(bool, clockStands);

        SimSession session;
        QVERIFY(session.start());
        MainWindow& window = session.window();
        QVERIFY(session.connectAndWait(1));
        SettingsManager& settings = *window.settingsManager();
        settings.setFreq_sel(kRateCode100);
        for (int ch = 1; ch <= 4; ++ch)
            settings.setSave_ain_enable(ch, ch == 1);

        MeasurementsVM viewModel(&window);
        CustomPlotItem plot;
        plot.setSize(QSizeF(600, 400));
        plot.setGraphName(QStringLiteral("allFour"));
        viewModel.routeSamplesToPlot(&plot);

        QList<Seen> all;
        QList<double> recorded;
        connect(&window, &MainWindow::newValueReceived, this, [&](const DeviceStreamData& sample) {
            all.append({sample.timeOfMeasurement, QDateTime::currentMSecsSinceEpoch()});
            if (window.isRecordingInProgress())
                recorded.append(sample.timeOfMeasurement);
        });

        window.on_start_pushbutton_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(all.size() > 50, 10000);
        window.onSaveFilePushButtonClicked(QStringLiteral("stall"));
        QVERIFY(window.isRecordingInProgress());
        QTRY_VERIFY_WITH_TIMEOUT(recorded.size() > 50, 5000);

        if (clockStands)
            session.sim().freezeStream(kStallSeconds);
        else
            session.sim().stall(kStallSeconds);
        const qsizetype before = all.size();
        // Through the stall and a second of data after it.
        QTRY_VERIFY_WITH_TIMEOUT(all.size() > before + 100 && all.last().arrivedMs - all[before].arrivedMs
                                                                  > kStallSeconds * 1000 + 1000,
                                 (kStallSeconds + 5) * 1000);
        window.onStopSavePushButtonClicked();
        window.on_stop_pushbutton_clicked();

        // The gap shows in the time axis, and the first sample after it has its own time.
        qsizetype gap = 1;
        for (qsizetype i = 1; i < all.size(); ++i) {
            QVERIFY2(all[i].timeS > all[i - 1].timeS, qPrintable(QStringLiteral("sample %1 not after the one before").arg(i)));
            if (all[i].timeS - all[i - 1].timeS > all[gap].timeS - all[gap - 1].timeS)
                gap = i;
        }
        QVERIFY2(all[gap].timeS - all[gap - 1].timeS > kStallSeconds - 0.5,
                 qPrintable(QStringLiteral("largest step %1 s").arg(all[gap].timeS - all[gap - 1].timeS)));
        // No sample under another's time: each lies just before it reached the program.
        for (qsizetype i = 0; i < all.size(); ++i) {
            const double behindMs = all[i].arrivedMs - all[i].timeS * 1000.0;
            QVERIFY2(std::fabs(behindMs) < kToleranceMs,
                     qPrintable(QStringLiteral("sample %1 (%2 after the gap) %3 ms before it arrived")
                                    .arg(i).arg(i - gap).arg(behindMs)));
        }

        // The file's rows carry the same times.
        const QStringList files =
            QDir(AppPaths::dataFolder()).entryList({QStringLiteral("*_Save_part_0.csv")}, QDir::Files, QDir::Time);
        QVERIFY(!files.isEmpty());
        QFile file(AppPaths::dataFolder() + QLatin1Char('/') + files.first());
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList rows =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(kHeaderLines);
        QCOMPARE(rows.size(), recorded.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QDateTime at = QDateTime::fromString(rows[i].section(QLatin1Char(';'), 0, 0), Qt::ISODateWithMs);
            QCOMPARE(at.toMSecsSinceEpoch(), std::llround(recorded[i] * 1000.0));
        }

        // So do the plot's points; the line breaks at the gap with a point of no value.
        QList<double> keys;
        QCPGraph* graph = plot.customPlot()->graph(0);
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
            if (!std::isnan(it->value))
                keys << it->key;
        QCOMPARE(keys.size(), all.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            QCOMPARE(keys[i], all[i].timeS);
    }
};

QTEST_MAIN(TestStreamStalls)
#include "tst_stream_stalls.moc"
