// The provider, the view-model module and the main window's view model without a window.

#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "viewmodels/AppVMProvider.h"
#include "viewmodels/CalibrationVM.h"
#include "viewmodels/MainWindowVM.h"
#include "viewmodels/MeasurementsVM.h"
#include "viewmodels/QmlModules.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Each test gets its own controller, provider and view model from init(), so connection state and
// open files do not carry over, while m_dir and the files in it last for the whole run. The tests
// call the view model directly and watch its signals and the controller's with QSignalSpy. A CSV
// request runs in two steps: openCSVFile() asks for the channel dialog, and
// handleChannelSelectionResult() either announces the file as ready or drops it.
class TestMainWindowVM : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factoryCallsGiveIndependentViewModels();
    void viewModelsCannotBeCreatedInQml_data();
    void viewModelsCannotBeCreatedInQml();
    void folderUrlsPointIntoTheDataTree();

    void csvHeaderDecidesNamesAndChannels_data();
    void csvHeaderDecidesNamesAndChannels();
    void csvRequestWhileDialogOpenIsIgnored();
    void rejectedChannelDialogClosesTheFile();
    void unreadableCsvFileIsIgnored();

    void configurationSaveAndLoadThroughTheViewModel();
    void backendsStayOffWhileDisconnected();
    void lostConnectionForgetsStartedBackends();
    void writingTheConnectionFlagReachesTheController();

private:
    QString writeCsv(const QString& aName, const QStringList& aLines);

    // The provider and the view model are built from a raw pointer to this controller, so it is
    // declared first: members are destroyed in reverse order and the controller goes last.
    std::unique_ptr<MainWindow> m_controller;
    std::unique_ptr<AppVMProvider> m_provider;
    std::unique_ptr<MainWindowVM> m_vm;
    // One directory serves every test and is removed with its contents when the test object is
    // destroyed. A test that reuses a file name replaces the earlier file.
    QTemporaryDir m_dir;
};

void TestMainWindowVM::initTestCase()
{
    // A failure in initTestCase() keeps the test functions from running, so none of them writes to
    // an invalid directory.
    QVERIFY(m_dir.isValid());
    // No device here: the controller finds no port.
    qputenv("KORVEX4_PORT", "/nonexistent/ttyKORVEX-none");
    // The QML test imports Module_viewModelsUtility, so the registration has to happen before an
    // engine compiles that import.
    registerQmlModules();
}

void TestMainWindowVM::init()
{
    m_controller = std::make_unique<MainWindow>();
    m_provider = std::make_unique<AppVMProvider>(m_controller.get());
    m_vm = std::make_unique<MainWindowVM>(m_controller.get());
}

void TestMainWindowVM::cleanup()
{
    // Reverse order of init(): the controller must outlive the two objects that were given its raw
    // pointer.
    m_vm.reset();
    m_provider.reset();
    m_controller.reset();
}

// Joins the lines with a newline, ends the last one too, and returns the full path, or an empty
// string if the file cannot be opened. Truncate lets a test write the same name again with new
// content and no leftover lines.
QString TestMainWindowVM::writeCsv(const QString& aName, const QStringList& aLines)
{
    const QString path = m_dir.filePath(aName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return QString();
    file.write(aLines.join(QLatin1Char('\n')).toUtf8());
    file.write("\n");
    return path;
}

void TestMainWindowVM::factoryCallsGiveIndependentViewModels()
{
    // Declared before the view models so that it is destroyed after them.
    QQmlEngine engine;
    // The unique_ptr frees the object here because it is never handed to QML; JavaScript ownership
    // takes effect only once an engine has wrapped the object.
    std::unique_ptr<CalibrationVM> first(m_provider->newCalibrationVM());
    std::unique_ptr<CalibrationVM> second(m_provider->newCalibrationVM());
    QVERIFY(first && second);
    QVERIFY(first.get() != second.get());
    // With this ownership QML's garbage collector may delete a view model once no script or
    // property refers to it, so C++ code must not keep a pointer to one that QML holds.
    QCOMPARE(QQmlEngine::objectOwnership(first.get()), QQmlEngine::JavaScriptOwnership);

    QSignalSpy firstSpy(first.get(), &CalibrationVM::deviceStatusFailed);
    QSignalSpy secondSpy(second.get(), &CalibrationVM::deviceStatusFailed);
    // One emission on the controller has to arrive once at each view model, which shows that the
    // second factory call did not take the connection away from the first.
    emit m_controller->deviceStatusFailed(QStringLiteral("no answer"));
    QCOMPARE(firstSpy.count(), 1);
    QCOMPARE(secondSpy.count(), 1);
    QCOMPARE(secondSpy.at(0).at(0).toString(), QStringLiteral("no answer"));

    std::unique_ptr<MeasurementsVM> measurements(m_provider->newMeasurementsVM());
    // Compares pointers: the view model must work on the controller's own settings store, not on a
    // second one.
    QCOMPARE(measurements->settingsManager(), m_controller->settingsManager());
}

void TestMainWindowVM::viewModelsCannotBeCreatedInQml_data()
{
    QTest::addColumn<QString>("typeName");
    for (const char* name : {"AnalogInputsVM", "AppSettingsVM", "BroadcastingVM", "CalibrationVM", "MainWindowVM",
                             "MeasurementsVM", "PostProcessingVM", "RecordingVM", "UpdatesVM"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainWindowVM::viewModelsCannotBeCreatedInQml()
{
    QFETCH(QString, typeName);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The URL only names the inline source in messages and serves as base for relative paths; no
    // such file has to exist. The inline text is compiled within setData(), so the error state can
    // be read on the next line.
    component.setData(QStringLiteral("import QtQuick\nimport Module_viewModelsUtility 1.0\n%1 {}\n").arg(typeName).toUtf8(),
                      QUrl(QStringLiteral("qrc:/instantiate.qml")));
    QVERIFY(component.isError());
    // Checking the message as well as the error state keeps an unrelated failure, such as an
    // import that does not resolve, from passing as the intended refusal.
    QVERIFY2(component.errorString().contains(
                 QStringLiteral("Do not create %1 in QML, use AppVMProvider instead.").arg(typeName)),
             qPrintable(component.errorString()));

    // As a property type the same name is fine.
    QQmlComponent user(&engine);
    // Declaring the property needs the type name to resolve but no instance, hence the null value.
    // This fails if the type is not registered at all, a case the first half alone would not tell
    // apart from a refusal without its message check.
    user.setData(QStringLiteral("import QtQuick\nimport Module_viewModelsUtility 1.0\nItem { property %1 viewModel: null }\n")
                     .arg(typeName).toUtf8(),
                 QUrl(QStringLiteral("qrc:/use.qml")));
    std::unique_ptr<QObject> object(user.create());
    QVERIFY2(object, qPrintable(user.errorString()));
}

void TestMainWindowVM::folderUrlsPointIntoTheDataTree()
{
    const QString base = m_vm->getDocumentAddress() + QStringLiteral("/Telmora_Measurement_Technologies/");
    QCOMPARE(QUrl(m_vm->getConfigurationFolderPath()).toLocalFile(), base + QStringLiteral("Configuration"));
    QCOMPARE(QUrl(m_vm->getDataFolderPath()).toLocalFile(), base + QStringLiteral("Data"));
    QVERIFY(m_vm->getDataFolderPath().startsWith(QStringLiteral("file://")));
}

// The rows pin down which lines count: names come from the fourth line, after the Date and Time
// fields, and a channel is present if its field in the sixth line, the first data row, is filled.
// "names" is what the ready signal must carry, "present" what the dialog must offer.
void TestMainWindowVM::csvHeaderDecidesNamesAndChannels_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<bool>>("present");

    const QString l1 = QStringLiteral("KORVEX-4 measurement");
    const QString l2 = QStringLiteral("Note;first run");
    const QString l3 = QStringLiteral("Rate;100");
    const QString l5 = QStringLiteral("Date;Time;V;A;C;V");

    QTest::newRow("four channels")
        << QStringList{l1, l2, l3, QStringLiteral("Date;Time;Load;Shunt;Oven;Bridge"), l5,
                       QStringLiteral("14.12.2026;10:00:00.000;1.5;2.5;3.5;4.5")}
        << QStringList{"Load", "Shunt", "Oven", "Bridge"} << QList<bool>{true, true, true, true};
    // Split at the semicolons, the data row gives 1.5, nothing, 3.5 and 4.5 after date and time,
    // so only channel 2 is expected to be off.
    QTest::newRow("empty data field disables its channel")
        << QStringList{l1, l2, l3, QStringLiteral("Date;Time;Load;;Oven;Bridge"), l5,
                       QStringLiteral("14.12.2026;10:00:00.000;1.5;;3.5;4.5")}
        << QStringList{"Load", "", "Oven", "Bridge"} << QList<bool>{true, false, true, true};
    // Fields missing at the end of a line count like empty ones: channels 3 and 4 get an empty
    // name and are off.
    QTest::newRow("two channels recorded")
        << QStringList{l1, l2, l3, QStringLiteral("Date;Time;Load;Shunt"), l5,
                       QStringLiteral("14.12.2026;10:00:00.000;1.5;2.5")}
        << QStringList{"Load", "Shunt", "", ""} << QList<bool>{true, true, false, false};
    // Names and presence are independent: without a data row all four channels are off, yet their
    // names are still reported.
    QTest::newRow("header only, no data row")
        << QStringList{l1, l2, l3, QStringLiteral("Date;Time;Load;Shunt;Oven;Bridge")}
        << QStringList{"Load", "Shunt", "Oven", "Bridge"} << QList<bool>{false, false, false, false};
    // The file ends before the name line. The dialog is still expected, with nothing to offer,
    // rather than a refusal of the file.
    QTest::newRow("too short for any name")
        << QStringList{l1, l2} << QStringList{"", "", "", ""} << QList<bool>{false, false, false, false};
}

void TestMainWindowVM::csvHeaderDecidesNamesAndChannels()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, present);

    const QString path = writeCsv(QStringLiteral("recording.csv"), lines);
    QSignalSpy dialogSpy(m_vm.get(), &MainWindowVM::requestForChannelSelectionDialog);
    QSignalSpy showSpy(m_vm.get(), &MainWindowVM::requestToShowPostProcessingScreen);
    QSignalSpy readySpy(m_vm.get(), &MainWindowVM::csvFileReadyToBeProcessed);

    m_vm->openCSVFile(QUrl::fromLocalFile(path).toString());
    // Checked without waiting, so the request has to be emitted before openCSVFile() returns.
    QCOMPARE(dialogSpy.count(), 1);
    // Arguments 0 to 3 are the flags of channels 1 to 4; the fifth flag is false for every row.
    for (int channel = 0; channel < 4; ++channel)
        QCOMPARE(dialogSpy.at(0).at(channel).toBool(), present.at(channel));
    QCOMPARE(dialogSpy.at(0).at(4).toBool(), false);

    // Channel 2 is deselected even where the file has it. For "four channels" the ready signal
    // must then carry true, false, true, true, which shows that the selection decides and not the
    // file, while the name "Shunt" is still passed on.
    m_vm->setSelectedChannels(present.at(0), false, present.at(2), present.at(3), false);
    m_vm->handleChannelSelectionResult(true);
    QCOMPARE(showSpy.count(), 1);
    QCOMPARE(readySpy.count(), 1);
    const QList<QVariant> args = readySpy.at(0);
    QCOMPARE(args.at(0).toString(), path);
    // The ready signal carries the path at 0, the four names at 1 to 4 and the four selection
    // flags at 5 to 8.
    for (int channel = 0; channel < 4; ++channel)
        QCOMPARE(args.at(1 + channel).toString(), names.at(channel));
    QCOMPARE(args.at(5).toBool(), present.at(0));
    QCOMPARE(args.at(6).toBool(), false);
    QCOMPARE(args.at(7).toBool(), present.at(2));
    QCOMPARE(args.at(8).toBool(), present.at(3));
}

void TestMainWindowVM::csvRequestWhileDialogOpenIsIgnored()
{
    // The single letters only fill lines so that the names stay on the fourth line and the data on
    // the sixth.
    const QString first = writeCsv(QStringLiteral("first.csv"),
                                   {"a", "b", "c", "Date;Time;One;Two;Three;Four", "e", "d;t;1;2;3;4"});
    const QString second = writeCsv(QStringLiteral("second.csv"),
                                    {"a", "b", "c", "Date;Time;Uno", "e", "d;t;1"});
    QSignalSpy dialogSpy(m_vm.get(), &MainWindowVM::requestForChannelSelectionDialog);
    QSignalSpy readySpy(m_vm.get(), &MainWindowVM::csvFileReadyToBeProcessed);

    m_vm->openCSVFile(QUrl::fromLocalFile(first).toString());
    // The second request must neither open another dialog nor replace the pending file: the result
    // below still has the path of first.csv and the name "One", not "Uno".
    m_vm->openCSVFile(QUrl::fromLocalFile(second).toString());
    QCOMPARE(dialogSpy.count(), 1);

    m_vm->setSelectedChannels(true, true, true, true, false);
    m_vm->handleChannelSelectionResult(true);
    QCOMPARE(readySpy.count(), 1);
    QCOMPARE(readySpy.at(0).at(0).toString(), first);
    QCOMPARE(readySpy.at(0).at(1).toString(), QStringLiteral("One"));
}

void TestMainWindowVM::rejectedChannelDialogClosesTheFile()
{
    const QString path = writeCsv(QStringLiteral("again.csv"),
                                  {"a", "b", "c", "Date;Time;One;Two", "e", "d;t;1;2"});
    QSignalSpy dialogSpy(m_vm.get(), &MainWindowVM::requestForChannelSelectionDialog);
    QSignalSpy showSpy(m_vm.get(), &MainWindowVM::requestToShowPostProcessingScreen);
    QSignalSpy readySpy(m_vm.get(), &MainWindowVM::csvFileReadyToBeProcessed);

    m_vm->openCSVFile(QUrl::fromLocalFile(path).toString());
    m_vm->handleChannelSelectionResult(false);
    QCOMPARE(showSpy.count(), 0);
    QCOMPARE(readySpy.count(), 0);

    // The header is read again for the next request.
    QVERIFY(!writeCsv(QStringLiteral("again.csv"), {"a", "b", "c", "Date;Time;Renamed;Two", "e", "d;t;;2"}).isEmpty());
    // The rewritten file has the data row "d;t;;2", so channel 1 is now off and channel 2 on.
    // Flags or names kept from the first reading would show up here.
    m_vm->openCSVFile(QUrl::fromLocalFile(path).toString());
    QCOMPARE(dialogSpy.count(), 2);
    QCOMPARE(dialogSpy.at(1).at(0).toBool(), false);
    QCOMPARE(dialogSpy.at(1).at(1).toBool(), true);
    m_vm->handleChannelSelectionResult(true);
    QCOMPARE(readySpy.count(), 1);
    QCOMPARE(readySpy.at(0).at(1).toString(), QStringLiteral("Renamed"));
}

void TestMainWindowVM::unreadableCsvFileIsIgnored()
{
    QSignalSpy dialogSpy(m_vm.get(), &MainWindowVM::requestForChannelSelectionDialog);
    // A path that does not exist and an empty choice both have to end without a dialog.
    m_vm->openCSVFile(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.csv"))).toString());
    m_vm->openCSVFile(QString());
    QCOMPARE(dialogSpy.count(), 0);

    // Nothing is left open: a readable file afterwards is taken.
    const QString path = writeCsv(QStringLiteral("fine.csv"), {"a", "b", "c", "Date;Time;One", "e", "d;t;1"});
    m_vm->openCSVFile(QUrl::fromLocalFile(path).toString());
    QCOMPARE(dialogSpy.count(), 1);
}

void TestMainWindowVM::configurationSaveAndLoadThroughTheViewModel()
{
    SettingsManager* settings = m_controller->settingsManager();
    // These three values differ from the ones set after saving (3 against 0, for example), so
    // finding them again proves that they came from the file. "2.10" also shows that the text is
    // kept as written; a trip through a number would give 2.1.
    settings->setProperty("ain_type_2", 3);
    settings->setProperty("an_in3_name", QStringLiteral("Oven"));
    settings->setProperty("gauge_1", QStringLiteral("2.10"));

    // The name has a space, to be kept through the URL and back, and no suffix: saving has to add
    // ".ini", while loading is given the full file name.
    const QString stem = m_dir.filePath(QStringLiteral("bench setup"));
    m_vm->saveConfiguration(QUrl::fromLocalFile(stem).toString());
    QVERIFY(QFile::exists(stem + QStringLiteral(".ini")));

    settings->setProperty("ain_type_2", 0);
    settings->setProperty("an_in3_name", QStringLiteral("Channel 3"));
    settings->setProperty("gauge_1", QStringLiteral("1"));

    // Created after the settings were changed, so only writes caused by loading are counted.
    QSignalSpy writes(m_controller.get(), &MainWindow::serial_write_buffer);
    m_vm->loadConfiguration(QUrl::fromLocalFile(stem + QStringLiteral(".ini")).toString());
    QCOMPARE(settings->property("ain_type_2").toInt(), 3);
    QCOMPARE(settings->property("an_in3_name").toString(), QStringLiteral("Oven"));
    QCOMPARE(settings->property("gauge_1").toString(), QStringLiteral("2.10"));
    // Disconnected: the store changes, the device hears nothing.
    QCOMPARE(writes.count(), 0);

    // An empty choice writes nothing anywhere.
    m_vm->saveConfiguration(QString());
    // Appending the suffix to an empty choice would give ".ini" in the working directory, so that
    // is the place to look.
    QVERIFY(!QFile::exists(QStringLiteral(".ini")));
}

void TestMainWindowVM::backendsStayOffWhileDisconnected()
{
    QSignalSpy writes(m_controller.get(), &MainWindow::serial_write_buffer);
    m_vm->toggleMeasurementBackend(true);
    m_vm->toggleCalibrationBackend(true);
    m_vm->toggleMeasurementBackend(false);
    m_vm->toggleCalibrationBackend(false);
    QVERIFY(!m_vm->isMeasurementBackendStarted());
    QVERIFY(!m_vm->isCalibrationBackendStarted());
    // Runs the event loop once, so that a write posted to it would be counted too.
    QTest::qWait(0);
    QCOMPARE(writes.count(), 0);
}

void TestMainWindowVM::lostConnectionForgetsStartedBackends()
{
    // The connection flag is set straight on the controller, so the test needs no port.
    m_controller->grantCalibrationAccess();
    m_controller->setIsDeviceConnected(true);
    m_vm->toggleMeasurementBackend(true);
    m_vm->toggleCalibrationBackend(true);
    QVERIFY(m_vm->isMeasurementBackendStarted());
    QVERIFY(m_vm->isCalibrationBackendStarted());

    // Created after connecting, so the single count below belongs to the loss alone. Nobody calls
    // the toggles with false here; the change of the flag has to clear both started states.
    QSignalSpy relay(m_vm.get(), &MainWindowVM::isDeviceConnectedChanged);
    m_controller->setIsDeviceConnected(false);
    QCOMPARE(relay.count(), 1);
    QVERIFY(!m_vm->isMeasurementBackendStarted());
    QVERIFY(!m_vm->isCalibrationBackendStarted());
}

void TestMainWindowVM::writingTheConnectionFlagReachesTheController()
{
    QSignalSpy controllerSpy(m_controller.get(), &MainWindow::isDeviceConnectedChanged);
    m_vm->setIsDeviceConnected(true);
    QVERIFY(m_controller->isDeviceConnected());
    QVERIFY(m_vm->isDeviceConnected());
    QCOMPARE(controllerSpy.count(), 1);
    // Writing the same value again must not signal: the count stays at 1.
    m_vm->setIsDeviceConnected(true);
    QCOMPARE(controllerSpy.count(), 1);
}

QTEST_MAIN(TestMainWindowVM)
#include "tst_mainwindowvm.moc"
