// The post-processing page with a recording that has an events file beside it: a mark on the
// time axis per event, the list of events, and an entry that moves the view and the first
// cursor to its event. KORVEX4_EVENT_SCREENSHOT names a picture of the page to write.
#include "ui/UiHarness.h"

#include "alarms/EventLog.h"
#include "plot/CustomPlotItem.h"
#include "viewmodels/PostProcessingVM.h"

#include <QDateTime>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcustomplot.h>

namespace {

// Writes a short recording with an events file beside it, opens it through the main window's
// signals and follows the events into the plot, the view model's list and the visible panel. A
// click on the note's entry must then centre the view on it and set the first cursor. Both files
// have to exist before the signals are sent, and the signal spies before the action they watch.
// writeFile() succeeds only if all bytes were written, and timeOf() gives times in the unit of the
// chart's axis.
bool writeFile(const QString& aPath, const QByteArray& aBytes)
{
    QFile file(aPath);
    return file.open(QIODevice::WriteOnly) && file.write(aBytes) == aBytes.size();
}

// The text carries no zone, so it is read as local time. Dividing by 1000.0 keeps the
// milliseconds: 20:00:12.500 ends in .5 seconds.
double timeOf(const char* aText)
{
    return QDateTime::fromString(QString::fromLatin1(aText), Qt::ISODateWithMs).toMSecsSinceEpoch() / 1000.0;
}

} // namespace

class TestPostProcessingEvents : public QObject
{
    Q_OBJECT

private slots:
    // The stages build on one another: load, compare the list, click an entry, then optionally
    // save a picture.
    void eventsAreMarkedListedAndVisited()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // 20 s at 100/s, channel 1 a ramp.
        QByteArray csv = "\xEF\xBB\xBFSave time: 04.01.2027 20.00.00\nNotes: \n\nTime;Sample;A [V];B [V];C [V];D [V]\n\n";
        // One row per 10 ms, the last at 19.99 s. Row 500 reads 20:00:05.000, sample 5.000 and
        // channel 1 at 0.5000, while the other three channels stay empty.
        for (int i = 0; i < 2000; ++i) {
            const QDateTime t = QDateTime::fromString(QStringLiteral("2027-01-04T20:00:00.000"), Qt::ISODateWithMs).addMSecs(i * 10);
            csv += t.toString(Qt::ISODateWithMs).toUtf8() + ';' + QByteArray::number(i / 100.0, 'f', 3) + ';'
                   + QByteArray::number(i / 1000.0, 'f', 4) + ";;;\n";
        }
        const QString path = dir.filePath(QStringLiteral("04.01.2027 20.00.00_Save_part_0.csv"));
        QVERIFY(writeFile(path, csv));
        // pathFor() derives the name of the events file from the recording's path, which is how
        // the two belong together. The note has no channel, and none of the three events has a
        // value.
        QVERIFY(writeFile(EventLog::pathFor(path), "\xEF\xBB\xBFTime;Channel;Event;Value;Text\n"
                                                   "2027-01-04T20:00:05.000;1;alarm raised;;1 > 0.5\n"
                                                   "2027-01-04T20:00:12.500;;note;;valve opened\n"
                                                   "2027-01-04T20:00:18.000;1;alarm cleared;;1 > 0.5\n"));

        UiHarness ui;
        QVERIFY(ui.start());
        QVERIFY(QMetaObject::invokeMethod(ui.window(), "navigateToPage", Q_ARG(QVariant, QStringLiteral("postProcessing.qml"))));
        QTRY_COMPARE(ui.currentPage(), QStringLiteral("postProcessing.qml"));
        auto* plot = qobject_cast<CustomPlotItem*>(ui.item(QStringLiteral("postProcessingPlot")));
        auto* vm = qvariant_cast<PostProcessingVM*>(ui.item(QStringLiteral("postProcessing.qml"))->property("viewModel"));
        QVERIFY(plot && vm);
        // Created before the signals are sent, so that a quick load is not missed. For the same
        // reason the check below also accepts a signal that came before the wait began.
        QSignalSpy shown(vm, &PostProcessingVM::recordingShown);
        QVERIFY(QMetaObject::invokeMethod(ui.window(), "csvFileReadyToBeProcessed", Q_ARG(QString, path),
                                          Q_ARG(QString, "A [V]"), Q_ARG(QString, "B [V]"), Q_ARG(QString, "C [V]"),
                                          Q_ARG(QString, "D [V]"), Q_ARG(bool, true), Q_ARG(bool, false),
                                          Q_ARG(bool, false), Q_ARG(bool, false)));
        QVERIFY(QMetaObject::invokeMethod(ui.window(), "notifyPostProcessingAboutSelectedChannels", Q_ARG(bool, true),
                                          Q_ARG(bool, false), Q_ARG(bool, false), Q_ARG(bool, false), Q_ARG(bool, false)));
        QVERIFY(shown.wait(30000) || shown.count() > 0);

        QCOMPARE(plot->markers().eventCount(), 3);
        const QVariantList events = vm->recordingEvents();
        QCOMPARE(events.size(), 3);
        // The list keeps the order of the file, so index 1 is the note between the two alarm
        // events.
        QCOMPARE(events[1].toMap().value("kind").toString(), QStringLiteral("note"));
        QCOMPARE(events[1].toMap().value("text").toString(), QStringLiteral("valve opened"));
        QTRY_VERIFY(ui.item(QStringLiteral("eventsPanel"))->isVisible());

        // Zoomed in away from the note, a click on its entry brings it to the middle, with a cursor.
        QCustomPlot* chart = plot->customPlot();
        // Shows seconds 0 to 4, a width of 4 s that leaves the note at 12.5 s out of view.
        chart->xAxis->setRange(timeOf("2027-01-04T20:00:00.000"), timeOf("2027-01-04T20:00:04.000"));
        QSignalSpy cursors(plot, &CustomPlotItem::cursorsChanged);
        QTRY_VERIFY(ui.item(QStringLiteral("eventEntry1")));
        // Entries count from 0, so eventEntry1 is the note. The list may take a moment to build
        // its entries, hence the wait before the click.
        QVERIFY(ui.click(QStringLiteral("eventEntry1")));
        QTRY_COMPARE(cursors.count(), 1);
        const double note = timeOf("2027-01-04T20:00:12.500");
        // Arguments 0 and 1 of the signal are whether the first cursor is set and its time.
        QCOMPARE(cursors.last().at(0).toBool(), true);
        QCOMPARE(cursors.last().at(1).toDouble(), note);
        // The view moves but keeps its width: 0 to 4 s becomes 10.5 to 14.5 s. The tolerance is
        // needed because doubles of about 1.8e9 seconds are some 2.4e-7 apart.
        QVERIFY(qAbs(chart->xAxis->range().center() - note) < 1e-6);
        QVERIFY(qAbs(chart->xAxis->range().size() - 4.0) < 1e-6);

        // Without the variable the test ends here. With it, the view is widened to the full 20 s
        // so that all three marks are in the picture, and the wait gives the window time to
        // redraw.
        const QString shot = qEnvironmentVariable("KORVEX4_EVENT_SCREENSHOT");
        if (!shot.isEmpty()) {
            chart->xAxis->setRange(timeOf("2027-01-04T20:00:00.000"), timeOf("2027-01-04T20:00:20.000"));
            QTest::qWait(300);
            ui.window()->grabWindow().save(shot);
        }
    }
};

QTEST_MAIN(TestPostProcessingEvents)
#include "tst_postprocessing_events.moc"
