// A capture on trigger fed sample by sample: the exact window around the trigger, a second
// trigger that is only counted, a capture that begins before the ring has filled, and disarming
// in the middle of a capture.
#include "../record/RecordCsv.h"

#include "alarms/EventLog.h"
#include "session/TriggerCapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr double kStart = 1767555303.0;
constexpr int kRate = 100;

struct Rig
{
    QTemporaryDir dir;
    TriggerCapture capture;
    int index = 0;

    Rig(double pre, double post, TriggerCapture::Retrigger retrigger)
    {
        CsvRecordingSetup setup;
        setup.dataFolder = dir.path();
        setup.saveChannel = {true, false, false, false};
        capture.arm(setup, QString(), {pre, post, retrigger}, kRate);
    }
    double time(int i) const { return kStart + double(i) / kRate; }
    // Samples up to index `until`, channel 1 holding the index; a trigger fires on each given one.
    void feed(int until, const QList<int>& triggers = {})
    {
        for (; index <= until; ++index) {
            capture.onSample(time(index), {float(index), 0, 0, 0});
            if (triggers.contains(index)) {
                AlarmEvent trigger{time(index), 1, AlarmEvent::Kind::Trigger, double(index), QStringLiteral("1 rises 1")};
                capture.onTrigger(trigger);
                capture.writeEvent(trigger);
            }
        }
    }
    static QList<int> firstColumn(const QString& path)
    {
        QList<int> values;
        for (const QString& row : RecordCsv::read(path).rows)
            values.append(row.section(QLatin1Char(';'), 2, 2).toDouble());
        return values;
    }
};

QList<int> range(int from, int to)
{
    QList<int> values;
    for (int i = from; i <= to; ++i)
        values.append(i);
    return values;
}

} // namespace

class TestTriggerCapture : public QObject
{
    Q_OBJECT

private slots:
    void laterTriggerIsOnlyCounted()
    {
        Rig rig(0.5, 0.3, TriggerCapture::Retrigger::Count);
        QSignalSpy finished(&rig.capture, &TriggerCapture::captureFinished);
        rig.feed(200, {100, 120});
        QCOMPARE(finished.size(), 1);
        const QString path = finished[0][0].toString();
        QCOMPARE(finished[0][1].toInt(), 1);
        // 0.5 s before the first trigger, 0.3 s after it: the second one did not extend it.
        QCOMPARE(Rig::firstColumn(path), range(50, 130));
        const QList<AlarmEvent> events = EventLog::readFile(EventLog::pathFor(path), QLocale::system());
        QCOMPARE(events.size(), 2);
        QVERIFY(events[1].text.endsWith(QStringLiteral("counted during the capture")));
        // Still armed: the next trigger begins the next capture.
        rig.feed(400, {300});
        QCOMPARE(finished.size(), 2);
        QCOMPARE(Rig::firstColumn(finished[1][0].toString()), range(250, 330));
    }

    void triggerBeforeTheRingFilledTakesWhatThereIs()
    {
        Rig rig(2.0, 0.1, TriggerCapture::Retrigger::Extend);
        QSignalSpy finished(&rig.capture, &TriggerCapture::captureFinished);
        rig.feed(50, {30});
        QCOMPARE(finished.size(), 1);
        QCOMPARE(Rig::firstColumn(finished[0][0].toString()), range(0, 40));
    }

    void disarmingKeepsWhatTheCaptureHolds()
    {
        Rig rig(0.1, 5.0, TriggerCapture::Retrigger::Extend);
        QSignalSpy finished(&rig.capture, &TriggerCapture::captureFinished);
        rig.feed(60, {40});
        QVERIFY(rig.capture.isRunning());
        rig.capture.disarm();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(Rig::firstColumn(finished[0][0].toString()), range(30, 60));
        QVERIFY(!rig.capture.isArmed());
    }
};

QTEST_GUILESS_MAIN(TestTriggerCapture)
#include "tst_trigger_capture.moc"
