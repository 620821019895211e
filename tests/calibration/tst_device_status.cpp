// The status frame as pure bytes: the frame check and the nine rows of the service table
// with their values, notes and warning colour rule.
#include "calibration/DeviceStatus.h"

#include <QTest>
#include <QVariantMap>

namespace {

// The defaults describe a quiet device: error counters at 0 and a reset cause whose note is empty.
// A test sets just the fields it is about.
struct Fields
{
    quint16 firmwareId = 403;
    quint32 resetCause = 1;
    quint32 spiResync = 0;
    quint32 spiTimeout = 0;
    quint32 txTimeout = 0;
    quint32 swallowed = 0;
    quint32 rejects = 0;
    quint8 lastOperation = 0;
    quint16 sequence = 0;
};

void putBigEndian(QByteArray& frame, int offset, int size, quint32 value)
{
    // Fills from the last byte backwards, taking the lowest byte of the value each time. For 403
    // (0x0193) at offset 3 with size 2, 0x93 goes to byte 4 and then 0x01 to byte 3. Higher bytes
    // that do not fit into size are dropped.
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        frame[offset + i] = char(value & 0xFF);
}

// Builds the 34 bytes without gaps: header 0 to 2, firmware id 3 and 4, six four-byte fields from
// 5 to 28, the last operation at 29, the sequence at 30 and 31, footer 32 and 33. A field that
// moves shifts every offset after it.
QByteArray frameOf(const Fields& f)
{
    QByteArray frame(34, '\0');
    frame[0] = char(0xAA);
    frame[1] = char(0xAA);
    frame[2] = char(0x43);
    putBigEndian(frame, 3, 2, f.firmwareId);
    putBigEndian(frame, 5, 4, f.resetCause);
    putBigEndian(frame, 9, 4, f.spiResync);
    putBigEndian(frame, 13, 4, f.spiTimeout);
    putBigEndian(frame, 17, 4, f.txTimeout);
    putBigEndian(frame, 21, 4, f.swallowed);
    putBigEndian(frame, 25, 4, f.rejects);
    frame[29] = char(f.lastOperation);
    putBigEndian(frame, 30, 2, f.sequence);
    frame[32] = char(0x55);
    frame[33] = char(0x55);
    return frame;
}

// The index must be below the number of rows, as at() does not tolerate one outside the list.
QVariantMap row(const QVariantList& rows, int index)
{
    return rows.at(index).toMap();
}

} // namespace

class TestDeviceStatus : public QObject
{
    Q_OBJECT

private slots:
    void frameCheck_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("valid");
        // Every bad frame except the empty one is derived from this valid one by a single change,
        // so a row that fails points at one rule of the check.
        const QByteArray good = frameOf({});
        QTest::newRow("good") << good << true;
        QTest::newRow("33 bytes") << good.left(33) << false;
        QTest::newRow("35 bytes") << good + QByteArray(1, '\0') << false;
        QByteArray header = good;
        header[2] = char(0x44);
        QTest::newRow("wrong header") << header << false;
        QByteArray footer = good;
        // Only the last byte is altered, so checking just the first footer byte would not be
        // enough.
        footer[33] = char(0x54);
        QTest::newRow("wrong footer") << footer << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void frameCheck()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, valid);
        QCOMPARE(DeviceStatus::isValidFrame(frame), valid);
    }

    // The fields get distinct values where possible, so that a row reading a neighbour's bytes
    // shows up as a wrong number.
    void rowsInFrameOrder()
    {
        Fields f;
        f.firmwareId = 0x0193;
        f.resetCause = 8;
        f.spiResync = 3;
        // Larger than 16 bits can hold: a reader that took only the low two bytes would show 4464
        // instead of 70000.
        f.spiTimeout = 70000;
        f.swallowed = 12;
        f.rejects = 1;
        f.lastOperation = 4;
        // Shows that the counter is read as unsigned: 0xFFFE must give 65534, where a signed
        // 16-bit reading would give -2.
        f.sequence = 0xFFFE;
        const QVariantList rows = DeviceStatus::rows(frameOf(f));
        QCOMPARE(rows.size(), 9);
        // Each entry holds name, value and note, in the order of the rows. The texts are compared
        // literally, so a changed wording in the table has to be changed here as well.
        const QList<QStringList> expected{
            {"Firmware ID", "403", ""},
            {"Son reset nedeni", "0X00000008", "WDT reset!"},
            {"SPI resync sayısı", "3", "nominal 0"},
            {"SPI okuma timeout", "70000", "nominal 0"},
            {"TX yumuşak timeout", "0", "nominal 0"},
            {"Yutulan SSI kesmesi", "12", "boot/mod geçişinde artar, normal"},
            {"Kalibrasyon yükleme reddi", "1", "nominal 0"},
            {"Son kalibrasyon işlemi", "4", "1=RAM'e alındı 2=ret 3=başladı 4=flash'a kaydedildi"},
            {"Çerçeve sekans sayacı", "65534", ""},
        };
        for (int i = 0; i < 9; ++i) {
            const QVariantMap r = row(rows, i);
            QCOMPARE(r.value("name").toString(), expected[i][0]);
            QCOMPARE(r.value("value").toString(), expected[i][1]);
            QCOMPARE(r.value("note").toString(), expected[i][2]);
        }
        // The two direct readers must agree with the table rows made from the same frame.
        QCOMPARE(DeviceStatus::firmwareId(frameOf(f)), quint16(403));
        QCOMPARE(DeviceStatus::lastCalibrationOperation(frameOf(f)), quint8(4));
    }

    void resetCause_data()
    {
        QTest::addColumn<quint32>("cause");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("note");
        QTest::newRow("watchdog") << 8u << "0X00000008" << "WDT reset!";
        QTest::newRow("software") << 16u << "0X00000010" << "yazılım/flash";
        QTest::newRow("power-on") << 1u << "0X00000001" << "";
        // The lowest byte, 0xEF, contains the watchdog value 8 as a bit, yet the note stays empty:
        // the note depends on the whole value being 8, not on that bit being set.
        QTest::newRow("several bits, hex upper case") << 0xDEADBEEFu << "0XDEADBEEF" << "";
    }
    void resetCause()
    {
        QFETCH(quint32, cause);
        QFETCH(QString, value);
        QFETCH(QString, note);
        Fields f;
        f.resetCause = cause;
        // Row 1 holds the reset cause, directly after the firmware id.
        const QVariantMap r = row(DeviceStatus::rows(frameOf(f)), 1);
        QCOMPARE(r.value("value").toString(), value);
        QCOMPARE(r.value("note").toString(), note);
    }

    // A counter that should stay 0 is drawn in the warning colour when it is not; the
    // swallowed-interrupt counter grows normally and never is.
    void warningColourRule()
    {
        Fields f;
        f.spiResync = 3;
        f.swallowed = 5;
        const QVariantList rows = DeviceStatus::rows(frameOf(f));
        QCOMPARE(row(rows, 2).value("warning").toBool(), true);
        // Has the same "nominal 0" note as the row before it, but its counter is 0, so the value
        // decides.
        QCOMPARE(row(rows, 3).value("warning").toBool(), false);
        QCOMPARE(row(rows, 5).value("warning").toBool(), false);
        // These rows have no "nominal 0" note. The firmware id is 403 here and the reset cause 1,
        // so a non-zero value alone must not raise a warning.
        for (int i : {0, 1, 7, 8})
            QCOMPARE(row(rows, i).value("warning").toBool(), false);
        // The rule works on the displayed texts, note first and value second, so it depends on the
        // exact wording of the note.
        QVERIFY(DeviceStatus::isWarning(QStringLiteral("nominal 0"), QStringLiteral("3")));
        QVERIFY(!DeviceStatus::isWarning(QStringLiteral("nominal 0"), QStringLiteral("0")));
        QVERIFY(!DeviceStatus::isWarning(QStringLiteral("boot/mod geçişinde artar, normal"), QStringLiteral("9")));
    }
};

QTEST_GUILESS_MAIN(TestDeviceStatus)
#include "tst_device_status.moc"
