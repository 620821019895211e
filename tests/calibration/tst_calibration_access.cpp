// The passwords of the calibration page: PBKDF2 itself, the shipped values (held only as
// salted hashes), lower-casing without trimming, and a stored setting that replaces them.
#include "calibration/CalibrationAccess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks password derivation, acceptance and storage by calling CalibrationAccess directly,
// without a page or a device. Each test that involves a settings file builds its object on a path
// inside its own temporary folder, so no test sees another's setting. A path without a file
// exercises the shipped passwords, store() exercises a replacement, and a hand-written damaged
// file exercises the fallback.
class TestCalibrationAccess : public QObject
{
    Q_OBJECT

private slots:
    // RFC 7914, section 11.
    void pbkdf2KnownAnswer()
    {
        // 64 bytes are two SHA-256 outputs of 32, so the vectors also cover the second derived
        // block. One vector uses a single round, the other 80000.
        const QByteArray expected = QByteArray::fromHex(
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
        QCOMPARE(CalibrationAccess::pbkdf2Sha256("passwd", "salt", 1, 64), expected);
        QCOMPARE(CalibrationAccess::pbkdf2Sha256("Password", "NaCl", 80000, 64),
                 QByteArray::fromHex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                                     "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));
    }

    void shippedPasswords_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("first") << "1357kqz" << true;
        QTest::newRow("second, mixed case") << "KqZ1357" << true;
        QTest::newRow("trailing space") << "1357kqz " << false;
        QTest::newRow("leading space") << " kqz1357" << false;
    }
    void shippedPasswords()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        // The file does not exist, so the shipped passwords apply.
        const CalibrationAccess access(dir.filePath(QStringLiteral("none.ini")));
        QCOMPARE(access.accepts(typed), accepted);
    }

    void storedSettingReplacesTheShippedOnesAndHoldsNoClearText()
    {
        QTemporaryDir dir;
        // The folder "sub" does not exist yet; store() has to create it for the test to pass.
        const QString path = dir.filePath(QStringLiteral("sub/access.ini"));
        CalibrationAccess access(path);
        QVERIFY(access.store({QStringLiteral("Service-42")}));
        QVERIFY(access.accepts(QStringLiteral("service-42")));
        QVERIFY(!access.accepts(QStringLiteral("1357kqz")));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        // Leaving out the first letter catches both "Service" and the lower-cased "service".
        QVERIFY(!stored.contains("ervice"));
        QVERIFY(stored.contains("hash"));

        // A second object on the same path shows that the setting comes from the file and not from
        // the memory of the first one.
        QVERIFY(CalibrationAccess(path).accepts(QStringLiteral("SERVICE-42")));
    }

    void damagedSettingFallsBackToTheShippedOnes_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("bad salt and hash") << QByteArray("1\\salt=zz\n1\\hash=12\n1\\iterations=0\n");
        // An edited file must not make every password check run for minutes.
        QTest::newRow("too many rounds")
            << QByteArray("1\\salt=00112233445566778899aabbccddeeff\n"
                          "1\\hash=00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n"
                          "1\\iterations=2000000000\n");
    }
    void damagedSettingFallsBackToTheShippedOnes()
    {
        QFETCH(QByteArray, entry);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("access.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This is the layout QSettings uses for an array in an INI file: a size, then keys
        // prefixed with the entry's number counted from 1.
        file.write("[passwords]\nsize=1\n" + entry);
        file.close();
        // Acceptance of a shipped password shows that the damaged entry was dropped instead of
        // locking everyone out.
        QVERIFY(CalibrationAccess(path).accepts(QStringLiteral("kqz1357")));
    }

    void eachEntryHasItsOwnSalt()
    {
        const CalibrationAccess::Entry a = CalibrationAccess::makeEntry(QStringLiteral("same"));
        const CalibrationAccess::Entry b = CalibrationAccess::makeEntry(QStringLiteral("same"));
        QCOMPARE(a.salt.size(), 16);
        // With equal passwords, different salts are what makes the hashes differ, so equal
        // passwords cannot be recognised in the file.
        QVERIFY(a.salt != b.salt);
        QVERIFY(a.hash != b.hash);
    }
};

QTEST_GUILESS_MAIN(TestCalibrationAccess)
#include "tst_calibration_access.moc"
