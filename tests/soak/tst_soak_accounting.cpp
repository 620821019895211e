// The soak run's accounts: a recording that holds every accepted packet once passes; a packet
// left out, a row written twice, a row from nowhere, and losses on the line are each found and
// placed. A reconnect (new time anchor) is not a fault.
#include "SoakAccounting.h"

#include <QtTest>

using namespace SoakAccounting;

namespace {

constexpr qint64 kWallStartMs = 1'780'000'000'000;

AcceptedPacket packet(int i, quint32 stampBase = 1000)
{
    AcceptedPacket p;
    p.sequence = quint16(i);
    p.stamp = stampBase + quint32(i);
    for (int ch = 0; ch < 4; ++ch)
        p.values[ch] = float(i * 0.25 + ch);   // distinct at 2 decimals
    return p;
}

Row rowOf(const AcceptedPacket& p, qint64 anchorMs)
{
    Row r;
    r.timeMs = anchorMs + p.stamp;
    for (int ch = 0; ch < 4; ++ch)
        r.values[ch] = std::round(double(p.values[ch]) * 100.0) / 100.0;
    return r;
}

} // namespace

class TestSoakAccounting : public QObject
{
    Q_OBJECT

private slots:
    void recording_data();
    void recording();
    void linkLossesAndStrangers();
    void sentLogLines();
};

void TestSoakAccounting::recording_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("clean");
    QTest::addColumn<qint64>("missing");
    QTest::addColumn<qint64>("duplicates");
    QTest::addColumn<qint64>("unknown");
    QTest::addColumn<qint64>("anchors");

    QTest::newRow("whole") << "" << true << 0ll << 0ll << 0ll << 1ll;
    QTest::newRow("two packets left out") << "drop" << false << 2ll << 0ll << 0ll << 1ll;
    QTest::newRow("a row twice") << "twice" << false << 0ll << 1ll << 0ll << 1ll;
    QTest::newRow("a row from nowhere") << "stranger" << false << 0ll << 0ll << 1ll << 1ll;
    QTest::newRow("reconnect moves the time axis") << "reanchor" << true << 0ll << 0ll << 0ll << 2ll;
    QTest::newRow("reconnect with packets left out") << "reanchor-drop" << false << 3ll << 0ll << 0ll << 2ll;
    QTest::newRow("a row with a wrong time") << "wrongtime" << false << 0ll << 0ll << 0ll << 1ll;
    QTest::newRow("a row with a wrong time after a hole") << "wrongtime-drop" << false << 2ll << 0ll << 0ll << 1ll;
}

void TestSoakAccounting::recording()
{
    QFETCH(QString, edit);
    QList<AcceptedPacket> accepted;
    for (int i = 0; i < 200; ++i)
        accepted.append(packet(i, i < 120 ? 1000 : 5));   // the device restarted its clock at 120
    QList<Row> rows;
    qint64 anchor = kWallStartMs;
    for (int i = 10; i < 190; ++i) {
        if (i == 120 && edit.startsWith("reanchor"))
            anchor = kWallStartMs + 200000;
        else if (i == 120)
            anchor = kWallStartMs + 1000 + 120 - 5 + 3000;   // the gap shows in time
        if ((edit == "drop" && (i == 50 || i == 51)) || (edit == "reanchor-drop" && i >= 120 && i < 123))
            continue;
        rows.append(rowOf(accepted[i], anchor));
        // The packet's own row, but with a time off by a second.
        if ((edit == "wrongtime" && i == 80) || (edit == "wrongtime-drop" && i == 52))
            rows.last().timeMs += 1000;
        if (edit == "wrongtime-drop" && i == 49)
            i += 2;
        if (edit == "twice" && i == 70)
            rows.append(rowOf(accepted[i], anchor));
        if (edit == "stranger" && i == 90) {
            Row r = rows.last();
            r.timeMs += 1;
            r.values[0] += 77.0;
            rows.append(r);
        }
    }

    const RecordingReport report = matchRecording(accepted, rows, 2, 0, 50);
    QTEST(report.clean(), "clean");
    QTEST(report.missingTotal(), "missing");
    QTEST(report.duplicates, "duplicates");
    QTEST(report.unknownRows, "unknown");
    QFETCH(qint64, anchors);
    // A rise of the anchor with no reconnect (the gap after packet 119) is a new anchor too.
    QCOMPARE(report.anchors, edit.startsWith("reanchor") ? anchors : anchors + 1);
    QCOMPARE(report.wrongTimes, edit.startsWith("wrongtime") ? 1 : 0);
    QCOMPARE(report.firstAccepted, 10);
    QCOMPARE(report.lastAccepted, 189);
    if (edit == "drop") {
        QCOMPARE(report.missing.size(), 1);
        QCOMPARE(report.missing.first().beforeAccepted, 52);
    }
}

void TestSoakAccounting::linkLossesAndStrangers()
{
    QList<SentPacket> sent;
    QList<AcceptedPacket> accepted;
    for (int i = 0; i < 100; ++i) {
        const bool spoiled = i >= 30 && i < 33;
        sent.append({quint16(i), quint32(1000 + i), !spoiled});
        if (!spoiled && !(i >= 60 && i < 64))
            accepted.append(packet(i));
    }
    AcceptedPacket stranger = packet(500);
    accepted.insert(80, stranger);

    const LinkReport report = matchLink(sent, accepted);
    QCOMPARE(report.sentGood, 97);
    QCOMPARE(report.sentSpoiled, 3);
    QCOMPARE(report.acceptedUnknown, 1);
    QCOMPARE(report.lostTotal(), 4);   // the spoiled ones are not losses
    QCOMPARE(report.lost.size(), 1);
    QCOMPARE(report.lost.first().beforeAccepted, 57);   // 60 packets sent, 3 of them spoiled
}

void TestSoakAccounting::sentLogLines()
{
    const QList<SentPacket> sent = parseSentLog("boot 1\n5 1000 k\n6 1001 c\nnot a line\n65535 4294967295 k\n7 x k\n");
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[1].crcGood, false);
    QCOMPARE(sent[2].sequence, 65535);
    QCOMPARE(sent[2].stamp, 4294967295u);
}

QTEST_GUILESS_MAIN(TestSoakAccounting)
#include "tst_soak_accounting.moc"
