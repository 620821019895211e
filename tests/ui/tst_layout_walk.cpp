// Every page at the smallest window and at the smallest, normal and largest font size the
// settings allow, in both languages: each visible text and control lies inside the window (or
// inside the scroll area that holds it) and clear of every other one.

#include "ui/UiHarness.h"

#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

const char* const kPages[] = {"analogInputs.qml", "measurements.qml", "recordNOX.qml", "postProcessing.qml",
                              "appSettings.qml",  "updates.qml",      "about.qml",     "calibration.qml"};

// The covers that hide a page while no device is connected or the page is locked: the walk
// looks at what they cover.
const char* const kCovers[] = {"notConnectedCover", "passwordCover", "connectionCover"};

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
            if (area.leaves.at(i)->inherits("QQuickScrollBar"))
                continue;
            for (int j = i + 1; j < area.leaves.size(); ++j) {
                if (area.leaves.at(j)->inherits("QQuickScrollBar"))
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

} // namespace

class TestLayoutWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyPageFitsTheSmallestWindow_data();
    void everyPageFitsTheSmallestWindow();

private:
    bool startIn(int aLanguage);
    void settle();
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
    if (!m_ui->start())
        return false;
    m_language = aLanguage;
    SettingsManager* store = m_ui->settings();
    // Every channel on, in the widest row shapes, and recording offered: the most to fit.
    for (int n = 1; n <= 4; ++n) {
        store->setProperty(qPrintable(QStringLiteral("ain_enable_%1").arg(n)), true);
        store->setProperty(qPrintable(QStringLiteral("save_ain%1_enable").arg(n)), true);
    }
    store->setAin_type_1(2);
    store->setBridge_type_1(1);
    store->setAin_type_2(1);
    store->setAin_type_3(4);
    store->setRecord_enable(true);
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

void TestLayoutWalk::everyPageFitsTheSmallestWindow_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QString>("page");
    for (int language : {0, 1}) {
        for (int size : {80, 100, 150}) {
            for (const char* page : kPages)
                QTest::addRow("%s %d%% %s", language == 1 ? "tr" : "en", size, page)
                    << language << size << QString::fromLatin1(page);
        }
    }
}

void TestLayoutWalk::everyPageFitsTheSmallestWindow()
{
    QFETCH(int, language);
    QFETCH(int, fontSize);
    QFETCH(QString, page);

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
    settle();

    const QRectF window(0, 0, m_ui->window()->width(), m_ui->window()->height());
    const QStringList faults = layoutFaults(pageItem, window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestLayoutWalk)
#include "tst_layout_walk.moc"
