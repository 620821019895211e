// The restart the settings view model offers: the single-instance hold is given up, the
// session closes with its settings saved, and a new copy of the program is started.

#include "platform/AppPaths.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "viewmodels/AppSettingsVM.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestRestart : public QObject
{
    Q_OBJECT

private slots:
    void restartStartsANewCopyAfterClosing();
};

void TestRestart::restartStartsANewCopyAfterClosing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString mark = folder.filePath(QStringLiteral("started"));
    qputenv("KORVEX4_RESTART_MARK", QFile::encodeName(mark));
    QFile::remove(AppPaths::settingsFile());

    MainWindow controller;
    // The probe built beside this test stands in for the program.
    controller.setExecutableName(QStringLiteral("restart_probe"));
    controller.settingsManager()->setAn_in2_name(QStringLiteral("Restarted"));
    auto* viewModel = new AppSettingsVM(&controller);
    QSignalSpy guardReleased(&controller, &MainWindow::shutDownRunGuard);
    QSignalSpy closed(&controller, &MainWindow::serial_close);

    QTest::ignoreMessage(QtInfoMsg, "Restarting the app...");
    viewModel->requestRestartOperation();
    QCOMPARE(guardReleased.count(), 1);
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 10000);

    QSettings saved(AppPaths::settingsFile(), QSettings::IniFormat);
    QCOMPARE(saved.value(QStringLiteral("float/an_in2_name")).toString(), QStringLiteral("Restarted"));
    delete viewModel;
}

QTEST_MAIN(TestRestart)
#include "tst_restart.moc"
