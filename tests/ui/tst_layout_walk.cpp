// Every page at the smallest window and at the smallest, normal and largest font size the
// settings allow, in both languages: each visible text and control lies inside the window (or
// inside the scroll area that holds it), clear of every other one, and shows its text whole.
// The same holds for the "All" plot's header, for every open drop-down list and for every
// dialog, which live in the window's overlay rather than under their page.

#include "ui/UiHarness.h"

#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "viewmodels/MainWindowVM.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <iterator>

namespace {

const char* const kPages[] = {"analogInputs.qml", "measurements.qml", "recordNOX.qml", "postProcessing.qml",
                              "appSettings.qml",  "updates.qml",      "about.qml",     "calibration.qml"};

// The covers that hide a page while no device is connected or the page is locked: the walk
// looks at what they cover.
const char* const kCovers[] = {"notConnectedCover", "passwordCover", "connectionCover"};

// Texts that elide by design because what they show has no bound: a recording's file path
// (while it runs and once it is saved) and its list of gaps.
const char* const kMayElide[] = {"recordingProgressText", "recordingSavedText", "recordingGapsText"};

// Ten characters, the longest a channel name may be, in wide letters.
const char* const kChannelNames[] = {"Moment M-1", "Weight W-2", "Moment M-3", "Weight W-4"};

enum class Walk { Page, AllTab, DropDowns, Dialog, Drawer };

bool isLeaf(const QQuickItem* aItem)
{
    return aItem->inherits("QQuickText") || aItem->inherits("QQuickControl") || aItem->inherits("QQuickImage");
}

bool scrolls(const QQuickItem* aItem)
{
    return aItem->inherits("QQuickFlickable")
        && (aItem->property("contentWidth").toReal() > aItem->width() + 0.5
            || aItem->property("contentHeight").toReal() > aItem->height() + 0.5);
}

QRectF sceneRect(const QQuickItem* aItem)
{
    return aItem->mapRectToScene(QRectF(0, 0, aItem->width(), aItem->height()));
}

QString describe(const QQuickItem* aItem)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(aItem->objectName(), aItem->property("text").toString().left(40),
             QString::fromLatin1(aItem->metaObject()->className()));
}

bool mayElide(const QQuickItem* aText)
{
    // A control's own text item has no name: the control's name stands for it.
    const QQuickItem* named = aText;
    while (named && named->objectName().isEmpty() && !named->inherits("QQuickControl"))
        named = named->parentItem();
    for (const QQuickItem* item : {aText, named}) {
        if (item && std::find(std::begin(kMayElide), std::end(kMayElide), item->objectName()) != std::end(kMayElide))
            return true;
    }
    return false;
}

// A text cut short (elided, or more lines than it may show), in the leaf or, for a control,
// anywhere inside it.
void checkTextIsWhole(const QQuickItem* aItem, QStringList& aFaults)
{
    if (!aItem->isVisible() || aItem->opacity() <= 0.01)
        return;
    if (aItem->inherits("QQuickText") && !mayElide(aItem)) {
        if (aItem->property("truncated").toBool())
            aFaults << QStringLiteral("%1 is cut off (%2 of its %3 pixels shown)")
                           .arg(describe(aItem))
                           .arg(aItem->width())
                           .arg(aItem->implicitWidth());
        // A word too long for a wrapping text's width is drawn past its edge.
        else if (aItem->property("contentWidth").toReal() > aItem->width() + 1.0)
            aFaults << QStringLiteral("%1 runs past its %2 pixels").arg(describe(aItem)).arg(aItem->width());
    }
    const QList<QQuickItem*> children = aItem->childItems();
    for (const QQuickItem* child : children)
        checkTextIsWhole(child, aFaults);
}

struct Area
{
    QRectF bounds;
    QList<QQuickItem*> leaves;
};

// Leaves of one area; a scroll area starts an area of its own, bounded by its content.
void collect(QQuickItem* aItem, Area& aArea, QList<Area>& aAreas, QStringList& aFaults)
{
    if (!aItem->isVisible() || aItem->opacity() <= 0.01)
        return;
    // A control squeezed to nothing cannot be reached either.
    if (aItem->width() <= 0 || aItem->height() <= 0) {
        if (aItem->inherits("QQuickControl"))
            aFaults << QStringLiteral("%1 has no room").arg(describe(aItem));
        return;
    }
    if (isLeaf(aItem)) {
        aArea.leaves << aItem;
        checkTextIsWhole(aItem, aFaults);
        return;
    }
    if (scrolls(aItem)) {
        aArea.leaves << aItem;
        auto* content = qvariant_cast<QQuickItem*>(aItem->property("contentItem"));
        if (!content)
            return;
        Area inner;
        // A content size left unset (-1) is the Flickable's own.
        const qreal contentWidth = aItem->property("contentWidth").toReal();
        const qreal contentHeight = aItem->property("contentHeight").toReal();
        inner.bounds = content->mapRectToScene(QRectF(0, 0, contentWidth > 0 ? contentWidth : aItem->width(),
                                                      contentHeight > 0 ? contentHeight : aItem->height()));
        const QList<QQuickItem*> children = content->childItems();
        for (QQuickItem* child : children)
            collect(child, inner, aAreas, aFaults);
        aAreas << inner;
        return;
    }
    const QList<QQuickItem*> children = aItem->childItems();
    for (QQuickItem* child : children)
        collect(child, aArea, aAreas, aFaults);
}

bool isScrollMark(const QQuickItem* aItem)
{
    return aItem->inherits("QQuickScrollBar") || aItem->inherits("QQuickScrollIndicator");
}

QStringList layoutFaults(QQuickItem* aPage, const QRectF& aWindow)
{
    QStringList faults;
    QList<Area> areas;
    Area top;
    top.bounds = aWindow;
    const QList<QQuickItem*> children = aPage->childItems();
    for (QQuickItem* child : children)
        collect(child, top, areas, faults);
    areas.prepend(top);

    for (const Area& area : areas) {
        const QRectF bounds = area.bounds.adjusted(-0.5, -0.5, 0.5, 0.5);
        for (int i = 0; i < area.leaves.size(); ++i) {
            const QRectF a = sceneRect(area.leaves.at(i));
            if (!bounds.contains(a))
                faults << QStringLiteral("%1 at (%2,%3 %4x%5) lies outside")
                              .arg(describe(area.leaves.at(i)))
                              .arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height());
            // A scroll bar lies over the edge of what it scrolls, by design.
            if (isScrollMark(area.leaves.at(i)))
                continue;
            for (int j = i + 1; j < area.leaves.size(); ++j) {
                if (isScrollMark(area.leaves.at(j)))
                    continue;
                const QRectF overlap = a.intersected(sceneRect(area.leaves.at(j)));
                if (overlap.width() > 1.0 && overlap.height() > 1.0)
                    faults << QStringLiteral("%1 overlaps %2").arg(describe(area.leaves.at(i)),
                                                                   describe(area.leaves.at(j)));
            }
        }
    }
    return faults;
}

// The open popups of the window: drop-down lists and dialogs sit in its overlay, each drawn by
// an item that its popup owns. The menu drawer, always open, is part of the window.
QList<QQuickItem*> openPopups(QQuickWindow* aWindow)
{
    QList<QQuickItem*> popups;
    const QList<QQuickItem*> layers = aWindow->contentItem()->childItems();
    for (QQuickItem* layer : layers) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        const QList<QQuickItem*> children = layer->childItems();
        for (QQuickItem* child : children) {
            if (child->inherits("QQuickPopupItem") && child->isVisible() && child->parent()
                && !child->parent()->inherits("QQuickDrawer"))
                popups << child;
        }
    }
    return popups;
}

QString describePopups(QQuickWindow* aWindow)
{
    QStringList open;
    for (QQuickItem* popup : openPopups(aWindow))
        open << popup->parent()->objectName();
    return QStringLiteral("open: ") + open.join(QStringLiteral(", "));
}

QStringList popupFaults(QQuickWindow* aWindow, const QRectF& aBounds)
{
    QStringList faults;
    for (QQuickItem* popup : openPopups(aWindow)) {
        const QRectF rect = sceneRect(popup);
        if (!aBounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
            faults << QStringLiteral("popup %1 at (%2,%3 %4x%5) lies outside the window")
                          .arg(popup->parent()->objectName()).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        faults << layoutFaults(popup, aBounds);
    }
    return faults;
}

QQuickItem* popupItemOf(QObject* aPopup)
{
    auto* content = aPopup ? qvariant_cast<QQuickItem*>(aPopup->property("contentItem")) : nullptr;
    return content ? content->parentItem() : nullptr;
}

void findComboBoxes(QQuickItem* aItem, QList<QQuickItem*>& aFound)
{
    if (!aItem->isVisible() || aItem->opacity() <= 0.01)
        return;
    if (aItem->inherits("QQuickComboBox")) {
        aFound << aItem;
        return;
    }
    const QList<QQuickItem*> children = aItem->childItems();
    for (QQuickItem* child : children)
        findComboBoxes(child, aFound);
}

// A user scrolls a drop-down into view before opening it.
void scrollIntoView(QQuickItem* aItem)
{
    for (QQuickItem* area = aItem->parentItem(); area; area = area->parentItem()) {
        if (!area->inherits("QQuickFlickable"))
            continue;
        const QRectF rect = aItem->mapRectToItem(area, QRectF(0, 0, aItem->width(), aItem->height()));
        qreal x = area->property("contentX").toReal();
        qreal y = area->property("contentY").toReal();
        x += rect.left() < 0 ? rect.left() : qMax<qreal>(0, rect.right() - area->width());
        y += rect.top() < 0 ? rect.top() : qMax<qreal>(0, rect.bottom() - area->height());
        area->setProperty("contentX", x);
        area->setProperty("contentY", y);
    }
}

QObject* findIn(QObject* aRoot, const char* aObjectName)
{
    return aRoot ? aRoot->findChild<QObject*>(QString::fromLatin1(aObjectName)) : nullptr;
}

// The measurements and Recording pages as a long recording leaves them, with a long file path
// and many gaps: the texts that may elide or wrap are shown, the recording texts at their tallest.
void showRecordingTexts(QQuickItem* aPage, bool aShown)
{
    const QString path = QStringLiteral("/home/lab/Documents/Telmora_Measurement_Technologies/Data/"
                                        "Long_term_creep_test_bench_4_2024-05-17_08-30-00.csv");
    const QString saved = aShown ? QStringLiteral("Saved to %1 (1024 MB)").arg(path) : QString();
    QStringList gaps;
    for (int i = 0; i < 40; ++i)
        gaps << QStringLiteral("%1:00:00 (%2 s)").arg(i + 8).arg(i + 2);
    if (QObject* text = findIn(aPage, "recordingSavedText"))
        text->setProperty("text", saved);
    // The Recording page says why it cannot start (the longest reason) and what is running.
    if (QObject* text = findIn(aPage, "startBlockedReason"))
        text->setProperty("text", aShown ? QCoreApplication::translate("recordNOX", "No signal is selected for recording. "
                                                                                    "Tick at least one in \"Save Signal "
                                                                                    "Selection\".")
                                         : QString());
    if (QObject* text = findIn(aPage, "recordingProgressText"); text && aPage->objectName() == QLatin1String("recordNOX.qml"))
        text->setProperty("text", aShown ? QStringLiteral("Recording to %1 - 12:34:56, 1023.99 MiB").arg(path) : QString());
    if (QObject* text = findIn(aPage, "recordingGapsText"))
        text->setProperty("text", aShown ? QStringLiteral("Gaps in this recording (%1): %2").arg(path, gaps.join(QStringLiteral(", ")))
                                         : QString());
    if (QObject* row = findIn(aPage, "recordingGapsRow"))
        row->setProperty("visible", aShown);
    // Values of an interrupted stream, with their age under each title.
    for (int n = 1; n <= 4; ++n) {
        if (QObject* box = findIn(aPage, qPrintable(QStringLiteral("statisticsBox%1").arg(n)))) {
            box->setProperty("stale", aShown);
            box->setProperty("staleAge", aShown ? QStringLiteral("1234 s ago") : QString());
        }
    }
}

// Each dialog with the longest text the program gives it, opened the way the program opens it.
struct DialogCase
{
    const char* dialog;
    const char* page;
    void (*open)(UiHarness& aUi, QQuickItem* aPage);
};

const DialogCase kDialogs[] = {
    {"connectDialog", "analogInputs.qml",
     [](UiHarness& aUi, QQuickItem*) { QMetaObject::invokeMethod(aUi.find(QStringLiteral("connectDialog")), "open"); }},
    {"uploadConfirmDialog", "analogInputs.qml",
     [](UiHarness& aUi, QQuickItem*) {
         QMetaObject::invokeMethod(aUi.find(QStringLiteral("uploadConfirmDialog")), "open");
     }},
    {"disconnectDialog", "analogInputs.qml",
     [](UiHarness& aUi, QQuickItem*) {
         QMetaObject::invokeMethod(aUi.find(QStringLiteral("disconnectDialog")), "open");
     }},
    {"warningDialog", "analogInputs.qml",
     [](UiHarness& aUi, QQuickItem*) {
         emit aUi.controller()->showWarningMessage(
             MainWindow::tr("Warning"),
             MainWindow::tr("The firmware update program stopped unexpectedly.\n"
                            "The device is waiting in its boot loader: switch it off and on again, "
                            "then connect and update again."));
     }},
    {"channelSelectionDialog", "analogInputs.qml",
     [](UiHarness& aUi, QQuickItem*) { emit aUi.viewModel()->requestForChannelSelectionDialog(true, true, true, true, false); }},
    // OK pressed with nothing ticked: the dialog says so.
    {"channelSelectionDialog", "postProcessing.qml",
     [](UiHarness& aUi, QQuickItem*) {
         emit aUi.viewModel()->requestForChannelSelectionDialog(true, true, true, true, false);
         for (int n = 1; n <= 4; ++n)
             aUi.find(QStringLiteral("channelCheckBox%1").arg(n))->setProperty("checked", false);
         aUi.find(QStringLiteral("channelSelectionDialog"))->setProperty("nothingChosen", true);
     }},
    {"confirmDialog", "calibration.qml",
     [](UiHarness&, QQuickItem* aPage) { QMetaObject::invokeMethod(findIn(aPage, "saveToFlashButton"), "clicked"); }},
    {"resultDialog", "calibration.qml",
     [](UiHarness& aUi, QQuickItem*) {
         emit aUi.controller()->calibrationUploadFinished(
             false, MainWindow::tr("Read-back verification FAILED: device data does not match the file.\nThe device may "
                                   "have rejected the block (checksum) or is in an\nunexpected state. Do NOT save to flash; "
                                   "reconnect and try again."));
     }},
    {"updatesMessageDialog", "updates.qml",
     [](UiHarness& aUi, QQuickItem*) {
         emit aUi.controller()->updatesPageMessage(
             MainWindow::tr("Firmware Update"),
             MainWindow::tr("The firmware update program stopped unexpectedly.\n"
                            "The device is waiting in its boot loader: switch it off and on again, "
                            "then connect and update again."));
     }},
    // Shown while the update tool runs, which needs a device: the walk shows it itself.
    {"updateProgressPopup", "updates.qml",
     [](UiHarness&, QQuickItem* aPage) { findIn(aPage, "updateProgressPopup")->setProperty("visible", true); }},
    {"partsDialog", "postProcessing.qml",
     [](UiHarness&, QQuickItem* aPage) {
         QObject* dialog = findIn(aPage, "partsDialog");
         dialog->setProperty("parts", QStringList{QStringLiteral("/data/Pressure_test_2024-05-17_08-30-00.csv"),
                                                  QStringLiteral("/data/Pressure_test_2024-05-17_08-30-00_2.csv"),
                                                  QStringLiteral("/data/Pressure_test_2024-05-17_08-30-00_3.csv")});
         QMetaObject::invokeMethod(dialog, "open");
     }},
    {"flashWriteDialog", "analogInputs.qml",
     [](UiHarness& aUi, QQuickItem*) { emit aUi.controller()->flashWriteCompleted(); }},
    {"flashWriteDialog", "appSettings.qml",
     [](UiHarness& aUi, QQuickItem*) { emit aUi.controller()->flashWriteCompleted(); }},
};

} // namespace

class TestLayoutWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everythingFitsTheSmallestWindow_data();
    void everythingFitsTheSmallestWindow();

private:
    bool startIn(int aLanguage);
    void settle();
    QStringList dropDownFaults(QQuickItem* aPage, const QRectF& aWindow);
    std::unique_ptr<UiHarness> m_ui;
    int m_language = -1;
};

void TestLayoutWalk::initTestCase()
{
    qputenv("KORVEX4_PORT", "/nonexistent/ttyKORVEX-none");
}

// A window of its own per language, started in that language.
bool TestLayoutWalk::startIn(int aLanguage)
{
    m_ui.reset();
    m_ui = std::make_unique<UiHarness>();
    m_ui->setLanguage(aLanguage);
    SettingsManager* store = m_ui->settings();
    // The window starts at the largest font, as it does when the settings file asks for it:
    // what is measured when a page is made must follow that size, not the default one.
    store->setUi_fontSizeMultiplier(150);
    // Every channel on, in the widest row shapes and with the longest names, and recording
    // offered: the most to fit.
    for (int n = 1; n <= 4; ++n) {
        store->setProperty(qPrintable(QStringLiteral("ain_enable_%1").arg(n)), true);
        store->setProperty(qPrintable(QStringLiteral("save_ain%1_enable").arg(n)), true);
        store->setProperty(qPrintable(QStringLiteral("an_in%1_name").arg(n)), QString::fromLatin1(kChannelNames[n - 1]));
        // The digital filter with the longest name in both languages.
        store->setProperty(qPrintable(QStringLiteral("digital_filter_%1").arg(n)), 3);
    }
    store->setAin_type_1(2);
    store->setBridge_type_1(1);
    store->setAin_type_2(1);
    store->setAin_type_3(4);
    store->setRecord_enable(true);
    if (!m_ui->start())
        return false;
    m_language = aLanguage;
    m_ui->window()->resize(1200, 719);
    return QTest::qWaitFor([this] { return m_ui->window()->width() == 1200 && m_ui->window()->height() == 719; });
}

void TestLayoutWalk::cleanupTestCase()
{
    m_ui.reset();
}

void TestLayoutWalk::settle()
{
    QSignalSpy frame(m_ui->window(), &QQuickWindow::frameSwapped);
    for (int i = 0; i < 2; ++i) {
        m_ui->window()->update();
        frame.wait(1000);
    }
}

// Opens every drop-down of the page in turn and walks its open list.
QStringList TestLayoutWalk::dropDownFaults(QQuickItem* aPage, const QRectF& aWindow)
{
    QStringList faults;
    QList<QQuickItem*> comboBoxes;
    findComboBoxes(aPage, comboBoxes);
    if (comboBoxes.isEmpty())
        return faults;
    for (QQuickItem* comboBox : comboBoxes) {
        auto* popup = qvariant_cast<QObject*>(comboBox->property("popup"));
        if (!popup) {
            faults << QStringLiteral("%1 has no list").arg(describe(comboBox));
            continue;
        }
        scrollIntoView(comboBox);
        QMetaObject::invokeMethod(popup, "open");
        if (!QTest::qWaitFor([popup] { return popup->property("opened").toBool(); })) {
            faults << QStringLiteral("the list of %1 does not open").arg(describe(comboBox));
            continue;
        }
        settle();
        for (const QString& fault : popupFaults(m_ui->window(), aWindow))
            faults << QStringLiteral("list of %1: %2").arg(describe(comboBox), fault);
        QMetaObject::invokeMethod(popup, "close");
        if (!QTest::qWaitFor([popup] { return !popup->property("visible").toBool(); }))
            faults << QStringLiteral("the list of %1 does not close").arg(describe(comboBox));
    }
    return faults;
}

void TestLayoutWalk::everythingFitsTheSmallestWindow_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("walk");
    QTest::addColumn<int>("dialog");
    for (int language : {0, 1}) {
        const char* code = language == 1 ? "tr" : "en";
        for (int size : {80, 100, 150}) {
            for (const char* page : kPages)
                QTest::addRow("%s %d%% %s", code, size, page)
                    << language << size << QString::fromLatin1(page) << int(Walk::Page) << -1;
            QTest::addRow("%s %d%% measurements.qml All tab", code, size)
                << language << size << QStringLiteral("measurements.qml") << int(Walk::AllTab) << -1;
            for (const char* page : kPages)
                QTest::addRow("%s %d%% %s drop-downs", code, size, page)
                    << language << size << QString::fromLatin1(page) << int(Walk::DropDowns) << -1;
            QTest::addRow("%s %d%% menu drawer", code, size)
                << language << size << QStringLiteral("analogInputs.qml") << int(Walk::Drawer) << -1;
            for (int i = 0; i < int(std::size(kDialogs)); ++i)
                QTest::addRow("%s %d%% %s on %s", code, size, kDialogs[i].dialog, kDialogs[i].page)
                    << language << size << QString::fromLatin1(kDialogs[i].page) << int(Walk::Dialog) << i;
        }
    }
}

void TestLayoutWalk::everythingFitsTheSmallestWindow()
{
    QFETCH(int, language);
    QFETCH(int, fontSize);
    QFETCH(QString, page);
    QFETCH(int, walk);
    QFETCH(int, dialog);

    if (m_language != language)
        QVERIFY(startIn(language));
    m_ui->settings()->setUi_fontSizeMultiplier(fontSize);
    QMetaObject::invokeMethod(m_ui->window(), "navigateToPage", Q_ARG(QVariant, page));
    QTRY_COMPARE(m_ui->currentPage(), page);
    QQuickItem* pageItem = m_ui->item(page);
    QVERIFY(pageItem);
    for (const char* cover : kCovers) {
        if (QQuickItem* item = m_ui->item(QString::fromLatin1(cover)))
            item->setVisible(false);
    }
    if (QObject* plotTabs = findIn(pageItem, "plotTabs"))
        plotTabs->setProperty("currentIndex", Walk(walk) == Walk::AllTab ? 4 : 0);
    settle();
    QVERIFY2(openPopups(m_ui->window()).isEmpty(), qPrintable(describePopups(m_ui->window())));

    const QRectF window(0, 0, m_ui->window()->width(), m_ui->window()->height());
    QStringList faults;
    switch (Walk(walk)) {
    case Walk::Page:
    case Walk::AllTab:
        if (Walk(walk) == Walk::AllTab)
            QVERIFY(findIn(pageItem, "allShowBoxes")->property("visible").toBool());
        showRecordingTexts(pageItem, true);
        settle();
        faults = layoutFaults(pageItem, window);
        showRecordingTexts(pageItem, false);
        break;
    case Walk::DropDowns:
        faults = dropDownFaults(pageItem, window);
        break;
    case Walk::Drawer: {
        QObject* drawer = m_ui->find(QStringLiteral("menuDrawer"));
        QVERIFY(drawer);
        auto* content = qvariant_cast<QQuickItem*>(drawer->property("contentItem"));
        QVERIFY(content);
        faults = layoutFaults(content, window);
        // The connect button's other label, as a connected device shows it. No device connects
        // in this walk, so the flag's binding would say false again: setting it back is the same.
        m_ui->window()->setProperty("isDeviceConnected", true);
        settle();
        QCOMPARE(m_ui->find(QStringLiteral("connectButton"))->property("text").toString(),
                 language == 1 ? QStringLiteral("Ba\u011Flant\u0131y\u0131 Kes") : QStringLiteral("Disconnect"));
        faults += layoutFaults(content, window);
        m_ui->window()->setProperty("isDeviceConnected", false);
        break;
    }
    case Walk::Dialog: {
        const DialogCase& entry = kDialogs[dialog];
        QObject* popup = findIn(pageItem, entry.dialog);
        if (!popup)
            popup = m_ui->find(QString::fromLatin1(entry.dialog));
        QVERIFY(popup);
        entry.open(*m_ui, pageItem);
        QTRY_VERIFY(popup->property("opened").toBool());
        settle();
        QVERIFY(openPopups(m_ui->window()).contains(popupItemOf(popup)));
        faults = popupFaults(m_ui->window(), window);
        if (popup->property("modal").toBool())
            QMetaObject::invokeMethod(popup, "close");
        else
            popup->setProperty("visible", false);
        QTRY_VERIFY(openPopups(m_ui->window()).isEmpty());
        break;
    }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestLayoutWalk)
#include "tst_layout_walk.moc"
