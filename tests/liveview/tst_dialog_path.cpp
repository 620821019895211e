/*
 * Tests turning a URL or plain path into a local path, with an empty string for URLs that name no
 * local file, and turning a folder into a URL.
 */
#include "platform/DialogPath.h"

#include <QTest>
#include <QUrl>

class TestDialogPath : public QObject
{
    Q_OBJECT

private slots:
    void toLocalPath_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");

        QTest::newRow("file url") << "file:///home/lab/Graph/a.png" << "/home/lab/Graph/a.png";
        QTest::newRow("file url, escaped blank") << "file:///home/lab/my%20plots/a.png" << "/home/lab/my plots/a.png";
        QTest::newRow("plain path") << "/home/lab/Graph/a.png" << "/home/lab/Graph/a.png";
        // Read as a URL, this would lose everything from the # on as a fragment; a plain path must
        // come back unchanged.
        QTest::newRow("plain path with blank and hash") << "/home/lab/run #2/a.png" << "/home/lab/run #2/a.png";
        // The drive letter and colon look like a URL scheme, yet the path must be kept.
        QTest::newRow("windows drive, slashes") << "C:/Users/lab/a.png" << "C:/Users/lab/a.png";
        QTest::newRow("windows drive, backslashes") << "D:\\data\\a.png" << "D:\\data\\a.png";
        QTest::newRow("relative name") << "a.png" << "a.png";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("web address") << "https://example.invalid/a.png" << "";
        QTest::newRow("resource") << "qrc:/a.png" << "";
    }
    void toLocalPath()
    {
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QCOMPARE(DialogPath::toLocalPath(result), expected);
    }

    void folderUrlRoundTrips()
    {
        const QString folder = QStringLiteral("/home/lab/Documents/Telmora_Measurement_Technologies/Graph");
        const QString url = DialogPath::folderUrl(folder);
        // Checked apart from the round trip, which a folder returned unchanged would pass as well.
        QVERIFY(QUrl(url).isLocalFile());
        QCOMPARE(DialogPath::toLocalPath(url), folder);
    }
};

QTEST_APPLESS_MAIN(TestDialogPath)
#include "tst_dialog_path.moc"
