#include "recovery/RecoveryHarness.h"

#include "link/Protocol.h"
#include "session/MainWindow.h"

#include <QSignalSpy>
#include <QTest>

// The session controller's view of the link's recoveries: the device's connected state follows
// a pulled and replugged cable, and a device the link gave up on counts as connected again as
// soon as it streams.
class TestRecoverySession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void replugBringsTheDeviceBack();
    void giveUpDisconnectsUntilDataReturns();
};

void TestRecoverySession::initTestCase()
{
    logs().install();
}

void TestRecoverySession::cleanup()
{
    if (QTest::currentTestFailed())
        logs().dump();
}

void TestRecoverySession::replugBringsTheDeviceBack()
{
    LinkTiming timing = fastLinkTiming();
    timing.reopenBackoffMs = 300;
    RecoveryHarness h(timing);
    QVERIFY(h.startDevice());
    MainWindow session;
    h.attach(session.serialPort());
    QVERIFY(h.startMeasuring());
    QTRY_VERIFY(session.isDeviceConnected());

    h.sim().unplug();
    QTRY_VERIFY(!session.isDeviceConnected());
    QVERIFY(h.waitForLine(QStringLiteral("SP REOPEN_WAIT port=%1 enumerated=false attempt=2/10").arg(h.sim().portPath())));
    h.sim().replug();
    QVERIFY(h.waitForData());
    QTRY_VERIFY(session.isDeviceConnected());
    QVERIFY(logs().contains(QStringLiteral("GUI: temporary data stall detected, attempting recovery")));
    QVERIFY(h.waitForLine(QStringLiteral("GUI: recovery init completed (duration: ")));
}

void TestRecoverySession::giveUpDisconnectsUntilDataReturns()
{
    LinkTiming timing = fastLinkTiming();
    timing.reopenBackoffMs = 100;
    RecoveryHarness h(timing);
    QVERIFY(h.startDevice());
    MainWindow session;
    h.attach(session.serialPort());
    QVERIFY(h.startMeasuring());

    QVERIFY(h.replugAsZombieUntilGiveUp());
    QVERIFY(!session.isDeviceConnected());
    QVERIFY(logs().contains(QStringLiteral(
        "GUI CRITICAL: \"Cihaz yanıt vermiyor (zombi/0 byte). Power-cycle veya kablo sök-tak gerekebilir.\"")));
    QVERIFY(logs().contains(QStringLiteral("GUI: recovery exhausted after 5 attempts - user intervention may be needed")));

    // The device streams again; what the session sends from now on reaches it.
    h.startStreamingDirectly();
    QVERIFY(h.waitForData());
    QTRY_VERIFY(session.isDeviceConnected());
    emit session.serial_write_buffer(Protocol::rateSelect(200));
    QTRY_COMPARE(h.sim().rateHz(), 200);
}

QTEST_MAIN(TestRecoverySession)
#include "tst_recovery_session.moc"
