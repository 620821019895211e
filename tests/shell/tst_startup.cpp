/*
 * Checks three startup steps without showing the real interface: choosing the application font,
 * creating the data folders, and ending the program when the root QML document cannot load. The
 * font rule runs as a table over plain QFont objects. The folder test works on the real file
 * system under AppPaths, and the last test runs a real event loop to get the exit code.
 */
#include "AppFont.h"
#include "RootDocumentGuard.h"
#include "platform/AppPaths.h"
#include "session/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void fontRule_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("multiplier");
        // Selects which of QFont's two size units the base font uses; expectedSize is compared in
        // that same unit.
        QTest::addColumn<bool>("pixelSized");
        QTest::addColumn<bool>("install");
        QTest::addColumn<double>("expectedSize");
        QTest::addColumn<QString>("expectedFamily");
        QTest::newRow("100 and no family: untouched") << "" << 100 << false << false << 10.0 << "Base";
        QTest::newRow("150 on points") << "" << 150 << false << true << 15.0 << "Base";
        QTest::newRow("150 on pixels rounds half away") << "" << 150 << true << true << 20.0 << "Base";
        QTest::newRow("known family") << "Known" << 100 << false << true << 10.0 << "Known";
        QTest::newRow("unknown family keeps default") << "Missing" << 100 << false << false << 10.0 << "Base";
        QTest::newRow("family match is case-sensitive") << "known" << 100 << false << false << 10.0 << "Base";
        QTest::newRow("unknown family, size still applied") << "Missing" << 80 << false << true << 8.0 << "Base";
    }

    void fontRule()
    {
        QFETCH(QString, family);
        QFETCH(int, multiplier);
        QFETCH(bool, pixelSized);
        QFETCH(bool, install);
        QFETCH(double, expectedSize);
        QFETCH(QString, expectedFamily);

        QFont base(QStringLiteral("Base"));
        if (pixelSized)
            base.setPixelSize(13); // 13 * 1.5 = 19.5 -> 20
        else
            base.setPointSizeF(10.0);

        // Only "Known" is offered as an available family, so the "Missing" and "known" rows both
        // take the unknown path.
        const AppFont::Result result = AppFont::adjust(base, family, multiplier, {QStringLiteral("Known")});
        QCOMPARE(result.install, install);
        // The expected flag is derived from the row: "Missing" and "known" give true, while
        // "Known" and the empty family give false.
        QCOMPARE(result.familyUnknown, family.compare(QStringLiteral("Known")) != 0 && !family.isEmpty());
        QCOMPARE(result.font.family(), expectedFamily);
        if (pixelSized)
            QCOMPARE(double(result.font.pixelSize()), expectedSize);
        else
            QCOMPARE(result.font.pointSizeF(), expectedSize);
    }

    void dataFoldersCreatedAndExistingOnesKept()
    {
        // Starting from nothing and then making only the data folder lets the constructor meet
        // both cases, folders that are absent and one that already holds a file.
        QDir(AppPaths::baseFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(AppPaths::dataFolder()));
        const QString marker = AppPaths::dataFolder() + QStringLiteral("/keep.csv");
        {
            // The inner scope closes the file, so its byte is on disk before the controller is
            // built.
            QFile file(marker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }

        // Constructing the object is the whole step under test; no other call creates the folders.
        MainWindow controller;
        for (const QString& folder : {AppPaths::baseFolder(), AppPaths::dataFolder(),
                                      AppPaths::configurationFolder(), AppPaths::graphFolder()})
            QVERIFY2(QDir(folder).exists(), qPrintable(folder));
        QVERIFY(QFile::exists(marker));
    }

    void unloadableRootDocumentEndsWithMinusOne()
    {
        QQmlApplicationEngine engine;
        const QUrl root(QStringLiteral("qrc:/no/such/document.qml"));
        // Connected before load(), because a qrc document can fail while load() is still running.
        RootDocumentGuard::exitOnLoadFailure(engine, root);
        engine.load(root);
        // An exit request made before the event loop runs has no effect in Qt, so this passes only
        // if the failure reaches the loop that exec() starts.
        QCOMPARE(QCoreApplication::exec(), -1);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
