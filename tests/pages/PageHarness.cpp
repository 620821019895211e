/*
 * Builds the interface objects of the program for tests and loads QML documents into them. The
 * constructor creates controller, provider, engine and window in that order, because each step
 * needs the earlier ones, and hands the settings to the theme before a page can ask for them.
 * Pages loaded later become children of the window's content item and are remembered, as is the
 * main window document, so that the destructor can delete them while the engine still exists. Load
 * failures are recorded as test failures and returned as null, so callers must check the result.
 */
#include "pages/PageHarness.h"

#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "viewmodels/AppVMProvider.h"
#include "viewmodels/QmlModules.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTest>
#include <QUrl>

namespace {
constexpr int kWindowWidth = 1032;
constexpr int kWindowHeight = 719;

int themeTypeId()
{
    // The static makes the registration happen once per process; further harnesses reuse the same
    // type id with their own engine.
    static const int id =
        qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/Theme.qml")), "ThemeModule", 1, 0, "Theme");
    return id;
}
} // namespace

PageHarness::PageHarness()
{
    // Only once per process: the style cannot change after the controls were first imported.
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        return true;
    }();
    Q_UNUSED(styled);
    m_controller = std::make_unique<MainWindow>();
    m_provider = std::make_unique<AppVMProvider>(m_controller.get());
    m_engine = std::make_unique<QQmlEngine>();
    themeTypeId();
    registerQmlModules();
    // Has to be set before a document is created, since bindings look the name up while the page
    // is being built.
    m_engine->rootContext()->setContextProperty(QStringLiteral("appVMProvider"), m_provider.get());

    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(kWindowWidth, kWindowHeight);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    theme();
}

PageHarness::~PageHarness()
{
    // A page already deleted elsewhere reads as null here, and deleting null does nothing.
    for (const QPointer<QQuickItem>& page : std::as_const(m_pages))
        delete page.data();
    delete m_root.data();
    m_window.reset();
    m_engine.reset();
    m_provider.reset();
    m_controller.reset();
}

SettingsManager& PageHarness::settings()
{
    return *m_controller->settingsManager();
}

QObject* PageHarness::theme()
{
    QObject* theme = m_engine->singletonInstance<QObject*>(themeTypeId());
    // Injects the settings only while the theme has none, so repeated calls leave it unchanged.
    if (theme && !theme->property("settings").value<QObject*>())
        theme->setProperty("settings", QVariant::fromValue<QObject*>(m_controller->settingsManager()));
    return theme;
}

QQuickItem* PageHarness::loadPage(const QString& aDocumentName)
{
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/") + aDocumentName));
    auto* page = qobject_cast<QQuickItem*>(component.create());
    if (!page) {
        QTest::qFail(qPrintable(QStringLiteral("page %1 did not load: %2").arg(aDocumentName, component.errorString())),
                     __FILE__, __LINE__);
        return nullptr;
    }
    page->setParentItem(m_window->contentItem());
    page->setSize(m_window->size());
    m_pages.append(page);
    return page;
}

QObject* PageHarness::find(QObject* aRoot, const QString& aObjectName)
{
    if (!aRoot)
        return nullptr;
    if (aRoot->objectName() == aObjectName)
        return aRoot;
    if (QObject* found = aRoot->findChild<QObject*>(aObjectName))
        return found;
    if (auto* rootItem = qobject_cast<QQuickItem*>(aRoot)) {
        // Each visual child is searched with the full function again, so names nested inside a
        // Repeater's item are found too.
        for (QQuickItem* childItem : rootItem->childItems()) {
            if (QObject* found = find(childItem, aObjectName))
                return found;
        }
    }
    return nullptr;
}

QQuickWindow* PageHarness::loadMainWindow()
{
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/mainWindow.qml")));
    auto* root = qobject_cast<QQuickWindow*>(component.create());
    if (!root) {
        QTest::qFail(qPrintable(QStringLiteral("main window did not load: %1").arg(component.errorString())),
                     __FILE__, __LINE__);
        return nullptr;
    }
    m_root = root;
    return root;
}

bool PageHarness::navigateTo(const QString& aDocumentName)
{
    // Untyped parameters of QML functions are passed as QVariant. True means only that the
    // function could be called, not that the page loaded.
    return m_root && QMetaObject::invokeMethod(m_root, "navigateToPage", Q_ARG(QVariant, aDocumentName));
}

QQuickItem* PageHarness::mainWindowPage(const QString& aDocumentName)
{
    QVariant page;
    if (!m_root || !QMetaObject::invokeMethod(m_root, "findPage", Q_RETURN_ARG(QVariant, page),
                                              Q_ARG(QVariant, aDocumentName)))
        return nullptr;
    return qobject_cast<QQuickItem*>(page.value<QObject*>());
}
