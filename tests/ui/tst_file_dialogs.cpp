// Every open and save dialog of the program, driven as a user drives it: a typed name or path
// is the file handed back, the button says what the dialog does, an open dialog refuses a file
// that does not exist, and configuration and graph saves name the file they used.

#include "ui/UiHarness.h"

#include "session/MainWindow.h"
#include "platform/AppPaths.h"
#include "settings/ConfigurationFile.h"
#include "settings/SettingsManager.h"
#include "viewmodels/FileChooser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Drives the program's file dialogs by keyboard and checks what comes back. For a dialog case,
// chooser() finds the FileChooser on its page, openDialog() shows its widget and typeAndEnter()
// sends the keystrokes; the result is then read from the chooser's signals, the controller's
// notices or the settings. init() builds a new window for every case and row, and cleanup() tears
// it down, so no chooser or widget pointer outlives its case. The suffix case calls a static
// function and opens no dialog.
class TestFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedNameIsTheFileHandedBack_data();
    void typedNameIsTheFileHandedBack();
    void openDialogRefusesAMissingFile_data();
    void openDialogRefusesAMissingFile();
    void saveDialogTakesAFullPath();
    void dialogTextsFollowTheLanguage();
    void configurationFilesAreNamedWhenSavedAndLoaded();
    void configurationDialogsListOnlyConfigurations();
    void dialogTextsFollowTheFontSize();
    void suffixOfFilter_data();
    void suffixOfFilter();

private:
    FileChooser* chooser(const QString& aPage, const QString& aName);
    QFileDialog* openDialog(FileChooser* aChooser);
    // Types into the name field and presses Enter, as a user does.
    void typeAndEnter(QFileDialog* aDialog, const QString& aText);

    // Owns the window and with it the choosers the cases look up; their pointers end with
    // cleanup().
    std::unique_ptr<UiHarness> m_ui;
};

namespace {
// Button labels may carry a shortcut mark, as in "&Save", which would break a comparison with the
// plain word.
QString withoutMnemonic(QString aText)
{
    return aText.remove(QLatin1Char('&'));
}

// Shared by two tables. QtTest takes a row's values in the order of the columns, so a table that
// needs a further column adds it after these three.
void addDialogColumns()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("suffix");
}

// One dialog to test. The page name serves both to navigate and as the objectName of the page
// item.
struct DialogRow
{
    const char* page;   // empty: the main window's own dialog
    const char* dialog;
    const char* suffix;
    // Decides the expected mode and button label, and keeps save dialogs out of the missing-file
    // table.
    bool save;
};

// saveGraphDialog appears on two pages with different suffixes, so a dialog is identified by its
// page and name together.
const DialogRow kDialogs[] = {
    {"", "saveConfigDialog", "ini", true},
    {"", "loadConfigDialog", "ini", false},
    {"", "openCsvDialog", "csv", false},
    {"measurements.qml", "saveGraphDialog", "jpg", true},
    {"postProcessing.qml", "saveGraphDialog", "pdf", true},
    {"updates.qml", "firmwareFileDialog", "bin", false},
    {"calibration.qml", "calibrationFileDialog", "txt", false},
};
} // namespace

// Runs before the first init(), so the variable is already set when the first window and its
// controller are built.
void TestFileDialogs::initTestCase()
{
    qputenv("KORVEX4_PORT", "/nonexistent/ttyKORVEX-none");
}

void TestFileDialogs::init()
{
    m_ui = std::make_unique<UiHarness>();
    QVERIFY(m_ui->start());
    // The start page has to be in place before a case navigates away from it.
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("analogInputs.qml"));
}

void TestFileDialogs::cleanup()
{
    // A dialog left open by a failed check must not block the next case.
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->close();
    // Comes after the widgets are closed, so that they close while the choosers behind them still
    // exist.
    m_ui.reset();
}

// Finds a chooser by objectName below its owner: the window itself for an empty page name,
// otherwise the page after navigating to it. Searching below the page keeps the two
// saveGraphDialog choosers apart. Gives null if the page or the chooser is not found.
FileChooser* TestFileDialogs::chooser(const QString& aPage, const QString& aName)
{
    QObject* owner = m_ui->window();
    if (!aPage.isEmpty()) {
        QMetaObject::invokeMethod(m_ui->window(), "navigateToPage", Q_ARG(QVariant, aPage));
        // Checked without waiting: the page change must be complete when the call returns.
        if (m_ui->currentPage() != aPage)
            return nullptr;
        owner = m_ui->find(aPage);
    }
    return owner ? owner->findChild<FileChooser*>(aName) : nullptr;
}

// Needs a chooser that is not null. Gives null when opening produced no widget or the widget was
// not exposed in time.
QFileDialog* TestFileDialogs::openDialog(FileChooser* aChooser)
{
    QMetaObject::invokeMethod(aChooser, "open");
    // Asked for only after opening, and again at each opening: once a file is accepted the chooser
    // no longer has a dialog, so an earlier pointer must not be reused.
    QFileDialog* dialog = aChooser->dialog();
    if (dialog && !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

// The name field is found by the objectName it has in Qt's own dialog, so this works only where
// the platform's native dialog is not used. A failed check in here leaves just this helper; the
// calling case runs on to its next check.
void TestFileDialogs::typeAndEnter(QFileDialog* aDialog, const QString& aText)
{
    auto* nameField = aDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameField);
    nameField->setFocus();
    // A suggested name already in the field would otherwise run together with the typed one.
    nameField->clear();
    // Key by key rather than setText(), so that the completer reacts as it does to a user.
    QTest::keyClicks(nameField, aText);
    // The completer's list would take the Enter for itself.
    if (nameField->completer() && nameField->completer()->popup())
        nameField->completer()->popup()->hide();
    QTest::keyClick(nameField, Qt::Key_Return);
}

void TestFileDialogs::typedNameIsTheFileHandedBack_data()
{
    addDialogColumns();
    QTest::addColumn<bool>("save");
    // An empty page shows as "window" in the row's name, for example "window openCsvDialog".
    for (const DialogRow& row : kDialogs)
        QTest::addRow("%s %s", *row.page ? row.page : "window", row.dialog)
            << QString::fromLatin1(row.page) << QString::fromLatin1(row.dialog) << QString::fromLatin1(row.suffix)
            << row.save;
}

void TestFileDialogs::typedNameIsTheFileHandedBack()
{
    QFETCH(QString, page);
    QFETCH(QString, dialog);
    QFETCH(QString, suffix);
    QFETCH(bool, save);

    FileChooser* files = chooser(page, dialog);
    QVERIFY(files);
    QCOMPARE(files->mode(), save ? FileChooser::SaveFile : FileChooser::OpenFile);
    const QString folder = files->currentFolder().toLocalFile();
    QVERIFY2(!folder.isEmpty(), "the dialog starts in a folder of the program");
    // The folder may not exist yet on a fresh machine; mkpath() also succeeds if it does.
    QVERIFY(QDir().mkpath(folder));
    // Two names that share a beginning: the one typed is the one used, not the one listed first.
    for (const QString& name : {QStringLiteral("cfg1"), QStringLiteral("cfg150")}) {
        // An empty file is enough, as the dialog only needs it to exist. Each one is closed at the
        // end of its pass, before the dialog opens.
        QFile file(folder + QLatin1Char('/') + name + QLatin1Char('.') + suffix);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QFileDialog* widget = openDialog(files);
    QVERIFY(widget);
    QCOMPARE(withoutMnemonic(widget->labelText(QFileDialog::Accept)),
             save ? QStringLiteral("Save") : QStringLiteral("Open"));

    QSignalSpy accepted(files, &FileChooser::accepted);
    // A save dialog adds the filter's suffix to a bare name; an open dialog takes the name as typed.
    const QString typed = save ? QStringLiteral("typed150") : QStringLiteral("cfg150.") + suffix;
    // For the ini rows, a save types "typed150" and expects typed150.ini, while an open types
    // "cfg150.ini" and expects just that, both in the chooser's folder.
    const QString expected = folder + QLatin1Char('/') + (save ? QStringLiteral("typed150.") + suffix : typed);
    // A file left by an earlier run would make the save dialog ask before replacing it.
    if (save)
        QFile::remove(expected);
    typeAndEnter(widget, typed);
    QTRY_COMPARE(accepted.count(), 1);
    QCOMPARE(files->selectedFile(), QUrl::fromLocalFile(expected));
    // The widget is released on acceptance, so the local pointer must not be used after this.
    QVERIFY(!files->dialog());
}

void TestFileDialogs::openDialogRefusesAMissingFile_data()
{
    addDialogColumns();
    for (const DialogRow& row : kDialogs) {
        // A save dialog may be given a name that does not exist yet, so only the open dialogs get
        // rows.
        if (!row.save)
            QTest::addRow("%s %s", *row.page ? row.page : "window", row.dialog)
                << QString::fromLatin1(row.page) << QString::fromLatin1(row.dialog) << QString::fromLatin1(row.suffix);
    }
}

void TestFileDialogs::openDialogRefusesAMissingFile()
{
    QFETCH(QString, page);
    QFETCH(QString, dialog);
    QFETCH(QString, suffix);

    FileChooser* files = chooser(page, dialog);
    QVERIFY(files);
    QFileDialog* widget = openDialog(files);
    QVERIFY(widget);
    QSignalSpy accepted(files, &FileChooser::accepted);

    // The refusal is a modal message: read it and close it while the dialog waits on it.
    QString refusal;
    // The message box runs its own event loop inside typeAndEnter(), which returns only when the
    // box is closed. A timer still fires in that loop, so it has to be started before the typing.
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&refusal, &closer] {
        // The active modal widget can also be the file dialog itself; the cast lets only a message
        // box through.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refusal = box->text();
            box->close();
            closer.stop();
        }
    });
    closer.start();
    typeAndEnter(widget, QStringLiteral("no_such_file.") + suffix);
    QTRY_VERIFY(!refusal.isEmpty());
    QVERIFY2(refusal.contains(QStringLiteral("no_such_file.") + suffix), qPrintable(refusal));
    // The refusal closes the message alone: the dialog stays open for another try and nothing has
    // been accepted.
    QVERIFY(widget->isVisible());
    QCOMPARE(accepted.count(), 0);

    // Attached only now, so that the count covers just the cancel that follows.
    QSignalSpy rejected(files, &FileChooser::rejected);
    widget->reject();
    QTRY_COMPARE(rejected.count(), 1);
    QCOMPARE(accepted.count(), 0);
}

void TestFileDialogs::saveDialogTakesAFullPath()
{
    // A new, empty folder, so the dialog has no reason to ask about replacing a file; it is
    // deleted when the case ends.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    FileChooser* files = chooser(QStringLiteral("postProcessing.qml"), QStringLiteral("saveGraphDialog"));
    QVERIFY(files);
    QFileDialog* widget = openDialog(files);
    QVERIFY(widget);
    QSignalSpy accepted(files, &FileChooser::accepted);
    typeAndEnter(widget, elsewhere.filePath(QStringLiteral("picture.pdf")));
    QTRY_COMPARE(accepted.count(), 1);
    // The path comes back as typed, with neither the dialog's own folder in front nor a second
    // .pdf behind.
    QCOMPARE(files->selectedFile(), QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("picture.pdf"))));
}

// The reported fault: a name typed next to a shorter one that begins alike loaded the shorter
// one without a word.
void TestFileDialogs::configurationFilesAreNamedWhenSavedAndLoaded()
{
    SettingsManager* store = m_ui->settings();
    QSignalSpy notices(m_ui->controller(), &MainWindow::showNotice);
    FileChooser* saveFiles = chooser(QString(), QStringLiteral("saveConfigDialog"));
    FileChooser* loadFiles = chooser(QString(), QStringLiteral("loadConfigDialog"));
    QVERIFY(saveFiles && loadFiles);
    const QString folder = saveFiles->currentFolder().toLocalFile();
    QVERIFY(folder.endsWith(QStringLiteral("/Telmora_Measurement_Technologies/Configuration")));

    // Each file stores its own name as the channel name, B150.ini "B150-name" and B1.ini
    // "B1-name", so the value read back later tells which file was loaded. Both exist by then.
    for (const QString& name : {QStringLiteral("B150"), QStringLiteral("B1")}) {
        // A file from an earlier run would bring up the question about replacing it, and the Enter
        // would not finish the save.
        QFile::remove(folder + QLatin1Char('/') + name + QStringLiteral(".ini"));
        store->setAn_in1_name(name + QStringLiteral("-name"));
        QFileDialog* widget = openDialog(saveFiles);
        QVERIFY(widget);
        const int before = notices.count();
        typeAndEnter(widget, name);
        QTRY_COMPARE(notices.count(), before + 1);
        const QString written = QDir::toNativeSeparators(folder + QLatin1Char('/') + name + QStringLiteral(".ini"));
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("Configuration saved to %1").arg(written));
        QVERIFY(QFile::exists(folder + QLatin1Char('/') + name + QStringLiteral(".ini")));
    }

    // The store still holds "B1-name" from the last save; a value found in neither file shows that
    // the load really changed it.
    store->setAn_in1_name(QStringLiteral("changed"));
    QFileDialog* widget = openDialog(loadFiles);
    QVERIFY(widget);
    typeAndEnter(widget, QStringLiteral("B150.ini"));
    QTRY_COMPARE(store->an_in1_name(), QStringLiteral("B150-name"));
    // Read without waiting, so the notice must be out by the time the channel name has changed.
    QCOMPARE(notices.last().at(0).toString(),
             QStringLiteral("Configuration loaded from %1")
                 .arg(QDir::toNativeSeparators(folder + QStringLiteral("/B150.ini"))));
}

void TestFileDialogs::dialogTextsFollowTheLanguage()
{
    m_ui->setLanguage(1);
    FileChooser* files = chooser(QString(), QStringLiteral("saveConfigDialog"));
    QVERIFY(files);
    QFileDialog* widget = openDialog(files);
    QVERIFY(widget);
    QCOMPARE(withoutMnemonic(widget->labelText(QFileDialog::Accept)), QStringLiteral("Kaydet"));
    QCOMPARE(withoutMnemonic(widget->labelText(QFileDialog::Reject)), QStringLiteral("İptal"));
    widget->reject();
    // Other cases compare English button labels, so the language is set back before the case ends.
    m_ui->setLanguage(0);
}

// The configuration dialogs list the device configurations in their folder, not the program's
// own settings file nor a plug-in's INI file beside them.
void TestFileDialogs::configurationDialogsListOnlyConfigurations()
{
    FileChooser* files = chooser(QString(), QStringLiteral("loadConfigDialog"));
    QVERIFY(files);
    const QString folder = files->currentFolder().toLocalFile();
    QVERIFY(QDir().mkpath(folder));
    // Three files ending in .ini now lie ready: a saved configuration, the program's settings and
    // a plug-in's file. The suffix alone cannot tell them apart.
    ConfigurationFile::save(*m_ui->settings(), folder + QStringLiteral("/bench.ini"));
    m_ui->settings()->saveToFile(AppPaths::settingsFile());
    QFile plugin(folder + QStringLiteral("/mqtt_publish.ini"));
    QVERIFY(plugin.open(QIODevice::WriteOnly));
    plugin.write("[broker]\nhost=localhost\nport=1883\n");
    // Closing writes the buffered text out, so the dialog finds the full content.
    plugin.close();

    for (const char* name : {"loadConfigDialog", "saveConfigDialog"}) {
        FileChooser* chosen = chooser(QString(), QString::fromLatin1(name));
        QFileDialog* dialog = openDialog(chosen);
        QVERIFY(dialog);
        auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        QVERIFY(view && view->model());
        QStringList listed;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The dialog fills its list in the background, so each try reads it afresh; names
                // from an earlier try must not stay.
                listed.clear();
                // The view shows one folder out of a larger tree, so the rows are counted below
                // its root index.
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row)
                    listed << view->model()->index(row, 0, root).data().toString();
                return listed.contains(QStringLiteral("bench.ini"));
            }(),
            5000);
        // Tested only once bench.ini is listed, since a list that is still empty would pass as
        // well.
        QVERIFY2(!listed.contains(QStringLiteral("mqtt_publish.ini")), qPrintable(listed.join(", ")));
        QVERIFY2(!listed.contains(QFileInfo(AppPaths::settingsFile()).fileName()), qPrintable(listed.join(", ")));
        dialog->reject();
        // The first dialog must be gone before the next one opens.
        QTRY_VERIFY(!chosen->isVisible());
    }
}

// A dialog opened after the font size changed shows its texts at that size.
void TestFileDialogs::dialogTextsFollowTheFontSize()
{
    FileChooser* files = chooser(QString(), QStringLiteral("openCsvDialog"));
    QVERIFY(files);
    for (const int size : {100, 150}) {
        m_ui->settings()->setUi_fontSizeMultiplier(size);
        QFileDialog* dialog = openDialog(files);
        QVERIFY(dialog);
        // The base is 13 pixels: 100 gives 13, and 150 gives 19.5, which qRound() takes up to 20.
        QCOMPARE(dialog->font().pixelSize(), qRound(13 * size / 100.0));
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameField);
        // The field is measured separately, because a child widget need not follow its dialog's
        // font.
        QCOMPARE(nameField->font().pixelSize(), qRound(13 * size / 100.0));
        dialog->reject();
        QTRY_VERIFY(!files->isVisible());
    }
}

void TestFileDialogs::suffixOfFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("pdf") << "PDF (*.pdf)" << "pdf";
    QTest::newRow("translated ini") << "INI dosyalari (*.ini)" << "ini";
    // With several patterns the first decides: *.png before *.jpg gives "png".
    QTest::newRow("two patterns") << "Images (*.png *.jpg)" << "png";
    // A bare * names no suffix, so the result is empty.
    QTest::newRow("all files") << "All files (*)" << "";
}

void TestFileDialogs::suffixOfFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QCOMPARE(FileChooser::suffixOfFilter(filter), suffix);
}

// File dialogs are widgets and need a QApplication, which this macro creates here.
QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
