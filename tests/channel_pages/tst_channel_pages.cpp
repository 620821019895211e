// The analog inputs and application settings pages in the program's interface without a
// device: the decimals field, the displayed precision from the start, the strain and
// thermocouple columns, channel rows, the font controls, and the layout at the largest font.

#include "channel_pages/PageDriver.h"

#include "platform/AppPaths.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// Texts and controls count as leaves; a control's own parts are not looked into.
bool isLeaf(QQuickItem* aItem)
{
    // The types are matched by class name, which includes derived classes and needs no private Qt
    // headers. Items that are neither, such as rows and plain rectangles, are searched for leaves
    // further down.
    return aItem->inherits("QQuickText") || aItem->inherits("QQuickControl");
}

void collectLeaves(QQuickItem* aItem, QList<QQuickItem*>& aLeaves)
{
    // A hidden or fully transparent item is skipped together with everything below it. A
    // half-transparent one, such as a disabled field at opacity 0.5, still takes up space and
    // counts.
    if (!aItem->isVisible() || aItem->opacity() <= 0.0)
        return;
    if (isLeaf(aItem)) {
        // A leaf without a size cannot overlap anything and is left out, but the search still ends
        // there.
        if (aItem->width() > 0 && aItem->height() > 0)
            aLeaves << aItem;
        return;
    }
    const QList<QQuickItem*> children = aItem->childItems();
    for (QQuickItem* child : children)
        collectLeaves(child, aLeaves);
}

QRectF sceneRect(QQuickItem* aItem)
{
    // Leaves have different parents and so different local coordinates; they can be compared only
    // once they are mapped to the scene.
    return aItem->mapRectToScene(QRectF(0, 0, aItem->width(), aItem->height()));
}

QString describe(QQuickItem* aItem)
{
    // An item without a text property gives an empty string here, so any item can be described.
    const QString text = aItem->property("text").toString();
    return QStringLiteral("%1 \"%2\" %3").arg(aItem->objectName(), text, QString::fromLatin1(aItem->metaObject()->className()));
}

// Every visible text and control inside aContainer lies within it and clear of all others.
QStringList layoutFaults(QQuickItem* aContainer)
{
    QStringList faults;
    QList<QQuickItem*> leaves;
    // The search starts at the children, because a container that is itself a control would count
    // as a single leaf and its contents would never be compared.
    const QList<QQuickItem*> children = aContainer->childItems();
    for (QQuickItem* child : children)
        collectLeaves(child, leaves);
    // Half a pixel of tolerance on each side keeps fractional positions from counting as faults.
    const QRectF bounds = sceneRect(aContainer).adjusted(-0.5, -0.5, 0.5, 0.5);
    for (int i = 0; i < leaves.size(); ++i) {
        const QRectF a = sceneRect(leaves.at(i));
        if (!bounds.contains(a))
            faults << QStringLiteral("%1 leaves %2").arg(describe(leaves.at(i)), aContainer->objectName());
        // Starting at i + 1 checks each pair once and never compares a leaf with itself.
        for (int j = i + 1; j < leaves.size(); ++j) {
            const QRectF overlap = a.intersected(sceneRect(leaves.at(j)));
            // Both directions must overlap by more than half a pixel. If one item ends at x = 100
            // and its neighbour starts at 99.6, the 0.4 shared is ignored; a start at 99 is a
            // fault when their heights overlap as well.
            if (overlap.width() > 0.5 && overlap.height() > 0.5)
                faults << QStringLiteral("%1 overlaps %2").arg(describe(leaves.at(i)), describe(leaves.at(j)));
        }
    }
    return faults;
}

} // namespace

// Each test gets a freshly started interface and an empty settings file. Tests change the settings
// store or act through PageDriver, then compare what the page shows with what the store holds;
// these follow each other through the event loop, hence the many retried comparisons.
class TestChannelPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void decimalsFieldTakesOnlyOneToSeven_data();
    void decimalsFieldTakesOnlyOneToSeven();
    void displayedDecimalsFollowTheStoreFromTheStart_data();
    void displayedDecimalsFollowTheStoreFromTheStart();
    void poissonRatioOnlyForItsConnectionTypes();
    void thermocoupleCoverLeavesOnlyTypeAndName();
    void thermocoupleIsOfferedDisabledWithItsReason();
    void refusedInputSaysWhy();
    void clearingAChannelBoxHidesItsRow();
    void fontSizeSliderEndsAt120();
    void unknownFontFamilyFallsBackAndResetFontRestoresDefaults();
    void nothingOverlapsAtTheLargestFont_data();
    void nothingOverlapsAtTheLargestFont();

private:
    // False means that the page was not reached within three seconds.
    bool show(const QString& aPage);
    // Lets the window lay out and draw what changed.
    void settle();

    // The page driver keeps a reference to the harness, so the harness is declared first and
    // destroyed last.
    std::unique_ptr<UiHarness> m_ui;
    std::unique_ptr<PageDriver> m_page;
};

void TestChannelPages::initTestCase()
{
    // The variable has to be in the environment before init() starts the first interface.
    qputenv("KORVEX4_PORT", "/nonexistent/ttyKORVEX-none");
}

void TestChannelPages::init()
{
    m_ui = std::make_unique<UiHarness>();
    QVERIFY(m_ui->start());
    m_page = std::make_unique<PageDriver>(*m_ui);
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("analogInputs.qml"));
}

void TestChannelPages::cleanup()
{
    m_page.reset();
    m_ui.reset();
    // The file is removed once the interface is gone, so nothing it stored reaches the next test.
    QFile::remove(AppPaths::settingsFile());
}

bool TestChannelPages::show(const QString& aPage)
{
    // Functions declared in QML take their arguments as QVariant, so the page name is passed as
    // one. Success is judged by the page that is reached, not by the result of the call.
    QMetaObject::invokeMethod(m_ui->window(), "navigateToPage", Q_ARG(QVariant, aPage));
    return QTest::qWaitFor([&] { return m_ui->currentPage() == aPage; }, 3000);
}

void TestChannelPages::settle()
{
    // The first swap may belong to a frame that was already under way, so a second one is awaited.
    // The spy is created before the update is requested so that the swap cannot be missed.
    for (int frame = 0; frame < 2; ++frame) {
        QSignalSpy swapped(m_ui->window(), &QQuickWindow::frameSwapped);
        m_ui->window()->update();
        swapped.wait(1000);
    }
}

// The field is cleared before typing, so a refused digit must bring back the 4 that was in force,
// not leave the field empty.
void TestChannelPages::decimalsFieldTakesOnlyOneToSeven_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("decimals");
    QTest::newRow("0 refused") << "0" << 4;
    QTest::newRow("8 refused") << "8" << 4;
    QTest::newRow("9 refused") << "9" << 4;
    QTest::newRow("1 taken") << "1" << 1;
    QTest::newRow("7 taken") << "7" << 7;
}

void TestChannelPages::decimalsFieldTakesOnlyOneToSeven()
{
    QFETCH(QString, typed);
    QFETCH(int, decimals);
    QVERIFY(show(QStringLiteral("appSettings.qml")));
    const QString field = QStringLiteral("significantDigitField");
    QCOMPARE(m_page->text(field), QStringLiteral("4"));

    QVERIFY(m_page->type(field, typed, true));
    // Once the field shows the value, the store and the controller must already agree with it:
    // typing 7 gives 7 in all three places.
    QTRY_COMPARE(m_page->text(field), QString::number(decimals));
    QCOMPARE(m_ui->settings()->significant_digit(), decimals);
    QCOMPARE(int(m_ui->controller()->significantDigits()), decimals);
}

void TestChannelPages::displayedDecimalsFollowTheStoreFromTheStart_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("decimals");
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("0 is not valid: 4") << 0 << 4;
}

// The decimals stored at the last run are used before the settings page was ever opened.
void TestChannelPages::displayedDecimalsFollowTheStoreFromTheStart()
{
    QFETCH(int, stored);
    QFETCH(int, decimals);
    // The interface from init() is ended so that it cannot touch the settings file written below.
    // m_page still refers to it and must not be used in the rest of this test.
    m_ui.reset();
    {
        // The inner block matters: QSettings writes its file when it is destroyed, which has to
        // happen before MainWindow reads it.
        QDir().mkpath(AppPaths::configurationFolder());
        QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("integer/significant_digit"), stored);
    }
    MainWindow controller;
    // A stored value outside 1..7 is replaced by the default when the settings are read.
    QCOMPARE(controller.settingsManager()->significant_digit(), decimals);
    QCOMPARE(int(controller.significantDigits()), decimals);
}

void TestChannelPages::poissonRatioOnlyForItsConnectionTypes()
{
    SettingsManager* store = m_ui->settings();
    store->setAin_enable_1(true);
    store->setAin_type_1(2);
    store->setBridge_type_1(1);
    store->setStrain_type_1(2);
    store->setTraverse_1(QStringLiteral("0.3"));
    const QString field = QStringLiteral("poissonField1");
    // The field may not exist until the row has been built, so the pointer is tested first on each
    // try.
    QTRY_VERIFY(m_ui->item(field) && m_ui->item(field)->isVisible());
    QVERIFY(m_ui->item(field)->isEnabled());
    QCOMPARE(m_page->text(field), QStringLiteral("0.3"));

    // Leaving a connection type that uses the ratio does more than disable the field: the stored
    // "0.3" is replaced by "1", and the field shows that value.
    store->setStrain_type_1(0);
    QTRY_VERIFY(!m_ui->item(field)->isEnabled());
    QCOMPARE(m_ui->item(field)->opacity(), 0.5);
    QCOMPARE(store->traverse_1(), QStringLiteral("1"));
    QCOMPARE(m_page->text(field), QStringLiteral("1"));
}

void TestChannelPages::thermocoupleCoverLeavesOnlyTypeAndName()
{
    SettingsManager* store = m_ui->settings();
    store->setAin_enable_1(true);
    store->setAin_type_1(3);
    QQuickItem* cover = m_ui->item(QStringLiteral("thermocoupleCover1"));
    QVERIFY(cover);
    QTRY_VERIFY(cover->isVisible());
    // The text is found by its position as the last child of the cover, so an item added after it
    // would break this lookup.
    QObject* coverText = cover->childItems().constLast();
    QCOMPARE(coverText->property("text").toString(), QStringLiteral("Currently not available."));
    QCOMPARE(coverText->property("font").value<QFont>().pixelSize(), 26);

    // The range selector lies under the cover: a click there opens nothing.
    QQuickItem* range = m_ui->item(QStringLiteral("rangeSelector1"));
    // Only when the whole selector lies under the cover is the click sure to land on the cover.
    QVERIFY(sceneRect(cover).contains(sceneRect(range)));
    QVERIFY(m_ui->clickItem(range));
    QTest::qWait(100);
    QVERIFY(!range->property("popup").value<QObject*>()->property("visible").toBool());

    // Nor does the keyboard reach what the cover hides: tabbing on from the name, either way,
    // never lands under it.
    QVERIFY(m_page->type(QStringLiteral("nameField1"), QString(), false));
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int step = 0; step < 12; ++step) {
            QTest::keyClick(m_ui->window(), key);
            QQuickItem* focused = m_ui->window()->activeFocusItem();
            QVERIFY(focused);
            // Touching the cover's area in part is already too much, so intersects is used here
            // and not contains.
            QVERIFY2(!sceneRect(cover).intersects(sceneRect(focused)), qPrintable(describe(focused)));
        }
    }

    // The type selector has to stay usable, as it is the way out of the covered state; its entry
    // index is also the stored type, here 4.
    QVERIFY(m_page->pick(QStringLiteral("typeSelector1"), 4));
    QCOMPARE(store->ain_type_1(), 4);
    QTRY_VERIFY(!cover->isVisible());
    QVERIFY(m_page->type(QStringLiteral("nameField1"), QStringLiteral("Oven"), true));
    QTRY_COMPARE(store->an_in1_name(), QStringLiteral("Oven"));
}

// The input type the device does not offer cannot be chosen, by mouse or keyboard; its entry
// says why.
void TestChannelPages::thermocoupleIsOfferedDisabledWithItsReason()
{
    SettingsManager* store = m_ui->settings();
    store->setAin_enable_1(true);
    store->setAin_type_1(0);
    QQuickItem* selector = m_ui->item(QStringLiteral("typeSelector1"));
    QVERIFY(selector);
    QVERIFY(m_ui->clickItem(selector));
    auto* popup = selector->property("popup").value<QObject*>();
    QTRY_VERIFY(popup->property("opened").toBool());
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    QQuickItem* entry = nullptr;
    // The list creates its entries as they are needed, so itemAtIndex can return null at first and
    // is asked again until entry 3 exists.
    QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, 3))
                && entry);
    QVERIFY(!entry->isEnabled());
    const QString text = entry->property("contentItem").value<QQuickItem*>()->property("text").toString();
    QVERIFY2(text.startsWith(QStringLiteral("Thermocouple")) && text.endsWith(QStringLiteral("Currently not available.")),
             qPrintable(text));
    QVERIFY(m_ui->clickItem(entry));
    QTest::qWait(100);
    QCOMPARE(store->ain_type_1(), 0);
    // A click on a disabled entry chooses nothing, so the list is closed explicitly before the
    // keyboard is tried.
    QMetaObject::invokeMethod(popup, "close");
    QTRY_VERIFY(!popup->property("visible").toBool());

    // Stepping through the entries with the keyboard passes over it.
    selector->forceActiveFocus();
    // Type 2 is the entry just before the disabled one, so a single Down key would reach entry 3
    // if it could be chosen; the selection has to stay at 2.
    store->setAin_type_1(2);
    QTRY_COMPARE(selector->property("currentIndex").toInt(), 2);
    QTest::keyClick(m_ui->window(), Qt::Key_Down);
    QTRY_COMPARE(selector->property("currentIndex").toInt(), 2);
    QCOMPARE(store->ain_type_1(), 2);
    QVERIFY(!m_ui->item(QStringLiteral("thermocoupleCover1"))->isVisible());
}

// A character a field refuses, for its form or its length, makes the field say why.
void TestChannelPages::refusedInputSaysWhy()
{
    SettingsManager* store = m_ui->settings();
    store->setAin_enable_1(true);
    store->setAin_type_1(0);
    // Every field has a tip of its own under the same object name, so the search starts at the
    // field and not at the window.
    const auto tipOf = [this](const char* aField) {
        return m_ui->item(QString::fromLatin1(aField))->findChild<QObject*>(QStringLiteral("refusedTip"));
    };
    QObject* numberTip = tipOf("yMinField1");
    QObject* nameTip = tipOf("nameField1");
    QVERIFY(numberTip && nameTip);
    QVERIFY(!numberTip->property("visible").toBool());

    QVERIFY(m_page->type(QStringLiteral("yMinField1"), QStringLiteral("1.5"), true));
    QTRY_COMPARE(store->ymin_range_1(), QStringLiteral("1.5"));
    QVERIFY(!numberTip->property("visible").toBool());
    // Without clearing, the letters are typed into a field that already holds "1.5"; each is
    // refused and the number stays as it was.
    QVERIFY(m_page->type(QStringLiteral("yMinField1"), QStringLiteral("abc"), false));
    QCOMPARE(m_page->text(QStringLiteral("yMinField1")), QStringLiteral("1.5"));
    QTRY_VERIFY(numberTip->property("visible").toBool());
    QVERIFY2(numberTip->property("text").toString().startsWith(QStringLiteral("Numbers only")),
             qPrintable(numberTip->property("text").toString()));

    // The text has 15 characters. The first ten, "Weight W-2", are kept and stored, and the
    // refused rest brings up the tip.
    QVERIFY(m_page->type(QStringLiteral("nameField1"), QStringLiteral("Weight W-2 long"), true));
    QCOMPARE(store->an_in1_name(), QStringLiteral("Weight W-2"));
    QTRY_VERIFY(nameTip->property("visible").toBool());
    QCOMPARE(nameTip->property("text").toString(), QStringLiteral("At most 10 characters."));
}

void TestChannelPages::clearingAChannelBoxHidesItsRow()
{
    SettingsManager* store = m_ui->settings();
    store->setAin_enable_3(true);
    store->setAn_in3_name(QStringLiteral("Kept"));
    QQuickItem* row = m_ui->item(QStringLiteral("channelRow3"));
    QTRY_VERIFY(row && row->isVisible());
    QVERIFY(m_ui->click(QStringLiteral("enableChannel3")));
    QTRY_VERIFY(!row->isVisible());
    QVERIFY(!store->ain_enable_3());
    QCOMPARE(store->an_in3_name(), QStringLiteral("Kept"));
    // The same row item is used before and after, so clearing the box hides the row and does not
    // destroy it; the name is kept in the store meanwhile.
    QVERIFY(m_ui->click(QStringLiteral("enableChannel3")));
    QTRY_VERIFY(row->isVisible());
}

// A size stored beyond the slider's end leaves the slider there; the label shows the size in force.
void TestChannelPages::fontSizeSliderEndsAt120()
{
    // 150 lies beyond the slider's end at 120. Opening the page must not write the slider's
    // limited value back, so the store still holds 150 at the end.
    m_ui->settings()->setUi_fontSizeMultiplier(150);
    QVERIFY(show(QStringLiteral("appSettings.qml")));
    QObject* slider = m_ui->find(QStringLiteral("fontSizeSlider"));
    QVERIFY(slider);
    QCOMPARE(slider->property("value").toDouble(), 120.0);
    QCOMPARE(m_page->text(QStringLiteral("fontSizeValue")), QStringLiteral("150%"));
    QCOMPARE(m_ui->settings()->ui_fontSizeMultiplier(), 150);
}

void TestChannelPages::unknownFontFamilyFallsBackAndResetFontRestoresDefaults()
{
    SettingsManager* store = m_ui->settings();
    store->setUi_fontFamily(QStringLiteral("No Such Family 7"));
    // The warning comes while the page loads, so it has to be announced before navigating. Qt Test
    // also fails the test if the announced message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "appSettings: kayitli yazi tipi sistemde yok, varsayilana donuluyor: "
                                           "No Such Family 7")));
    QVERIFY(show(QStringLiteral("appSettings.qml")));
    QCOMPARE(store->ui_fontFamily(), QString());
    const QString selector = QStringLiteral("fontSelector");
    QCOMPARE(m_page->currentIndex(selector), 0);
    QCOMPARE(m_page->displayText(selector), QStringLiteral("System default"));

    const QStringList fonts = m_page->entries(selector);
    // The first entry is the system default; a second one exists only where the machine has fonts
    // installed, so the choice is tried only then.
    if (fonts.size() > 1) {
        QVERIFY(m_page->pick(selector, 1));
        QCOMPARE(store->ui_fontFamily(), fonts.at(1));
    }
    // Moving the size away from 100 first gives the reset something to undo.
    store->setUi_fontSizeMultiplier(110);
    QVERIFY(m_ui->click(QStringLiteral("resetFontButton")));
    QCOMPARE(store->ui_fontFamily(), QString());
    QCOMPARE(store->ui_fontSizeMultiplier(), 100);
    QCOMPARE(m_page->currentIndex(selector), 0);
}

void TestChannelPages::nothingOverlapsAtTheLargestFont_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("Turkish") << 1;
}

void TestChannelPages::nothingOverlapsAtTheLargestFont()
{
    QFETCH(int, language);
    SettingsManager* store = m_ui->settings();
    // One row of each shape: strain gauge, current with its shunt, resistor, voltage.
    store->setAin_type_1(2);
    // Channels 1 and 4 share input type 2. The bridge type set here for channel 1 is what gives
    // their rows different shapes.
    store->setBridge_type_1(1);
    store->setAin_type_2(1);
    store->setAin_type_3(4);
    store->setAin_type_4(2);
    for (int n = 1; n <= 4; ++n)
        store->setProperty(qPrintable(QStringLiteral("ain_enable_%1").arg(n)), true);
    // The size is set in the store because the slider on the page ends at 120.
    store->setUi_fontSizeMultiplier(150);
    m_ui->setLanguage(language);
    // The program's smallest window.
    m_ui->window()->resize(1200, 719);
    // The window system applies a new size later, so positions are measured only after the width
    // has arrived and the layout has been drawn again.
    QTRY_COMPARE(m_ui->window()->width(), 1200);
    settle();

    for (int n = 1; n <= 4; ++n) {
        QQuickItem* row = m_ui->item(QStringLiteral("channelRow%1").arg(n));
        QVERIFY(row);
        // Hidden items are skipped when leaves are collected, so a hidden row would report no
        // faults at all; it has to be visible before it is measured.
        QTRY_VERIFY(row->isVisible());
        const QStringList faults = layoutFaults(row);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
    QVERIFY2(layoutFaults(m_ui->item(QStringLiteral("channelGroup"))).isEmpty(), "channel group");

    QVERIFY(show(QStringLiteral("appSettings.qml")));
    settle();
    const QStringList settingsFaults = layoutFaults(m_ui->item(QStringLiteral("settingsColumn")));
    QVERIFY2(settingsFaults.isEmpty(), qPrintable(settingsFaults.join(QLatin1Char('\n'))));

    // The statistics boxes scroll inside their frame instead of running under the information box.
    QVERIFY(show(QStringLiteral("measurements.qml")));
    settle();
    QQuickItem* viewport = m_ui->item(QStringLiteral("statisticsViewport"));
    QQuickItem* info = m_ui->item(QStringLiteral("infoBox"));
    QVERIFY(viewport && info);
    QTRY_VERIFY(viewport->width() > 0);
    QVERIFY(viewport->clip());
    QVERIFY(!sceneRect(viewport).intersects(sceneRect(info)));
    for (int n = 1; n <= 4; ++n) {
        QQuickItem* box = m_ui->item(QStringLiteral("statisticsBox%1").arg(n));
        QVERIFY(box && box->isVisible());
        // Clipping affects only items below the viewport, so each box must be its descendant. A
        // box may reach past the visible part, and its contents are therefore measured against the
        // box itself.
        QVERIFY(viewport->isAncestorOf(box));
        const QStringList faults = layoutFaults(box);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
    m_ui->setLanguage(0);
}

// The tests show real windows and send mouse and key events, so they need the full application
// object.
QTEST_MAIN(TestChannelPages)
#include "tst_channel_pages.moc"
