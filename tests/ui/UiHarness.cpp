#include "ui/UiHarness.h"

#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "viewmodels/AppVMProvider.h"
#include "viewmodels/MainWindowVM.h"
#include "viewmodels/QmlModules.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

UiHarness::UiHarness()
{
    m_controller = std::make_unique<MainWindow>();
    m_provider = std::make_unique<AppVMProvider>(m_controller.get());
    m_engine = std::make_unique<QQmlApplicationEngine>();
    static const bool themeRegistered = [] {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/Theme.qml")), "ThemeModule", 1, 0, "Theme");
        return true;
    }();
    Q_UNUSED(themeRegistered);
    registerQmlModules();
    m_engine->rootContext()->setContextProperty(QStringLiteral("appVMProvider"), m_provider.get());
    m_controller->setQmlEngine(m_engine.get());
    m_controller->onRequestToChangeLanguage();
}

UiHarness::~UiHarness()
{
    // Start-up's order of destruction: the engine (and with it every view model) first.
    m_engine.reset();
    m_provider.reset();
    m_controller.reset();
}

bool UiHarness::start()
{
    m_engine->load(QUrl(QStringLiteral("qrc:/mainWindow.qml")));
    if (m_engine->rootObjects().isEmpty())
        return false;
    m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
    if (!m_window)
        return false;
    // A fixed size instead of the maximised start: the off-screen platform has no real screen.
    m_window->setVisibility(QWindow::Windowed);
    m_window->resize(1280, 800);
    return QTest::qWaitForWindowExposed(m_window);
}

MainWindowVM* UiHarness::viewModel() const
{
    return m_window ? qvariant_cast<MainWindowVM*>(m_window->property("viewModel")) : nullptr;
}

SettingsManager* UiHarness::settings() const
{
    return m_controller->settingsManager();
}

namespace {
// Delegates of views have a visual parent only, so the item tree is searched as well.
QQuickItem* findItem(QQuickItem* aRoot, const QString& aObjectName)
{
    if (!aRoot)
        return nullptr;
    if (aRoot->objectName() == aObjectName)
        return aRoot;
    const QList<QQuickItem*> children = aRoot->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, aObjectName))
            return found;
    }
    return nullptr;
}
} // namespace

QObject* UiHarness::find(const QString& aObjectName) const
{
    if (!m_window)
        return nullptr;
    if (m_window->objectName() == aObjectName)
        return m_window;
    if (QQuickItem* item = findItem(m_window->contentItem(), aObjectName))
        return item;
    // Popups and other non-visual objects hang below the window as QObjects.
    return m_window->findChild<QObject*>(aObjectName);
}

QQuickItem* UiHarness::item(const QString& aObjectName) const
{
    return qobject_cast<QQuickItem*>(find(aObjectName));
}

QQuickItem* UiHarness::itemIn(QQuickItem* aScope, const QString& aObjectName) const
{
    return findItem(aScope, aObjectName);
}

bool UiHarness::clickItem(QQuickItem* aItem)
{
    // Positioners and views lay out while the next frame is prepared: let one frame pass so
    // that an item that just appeared is where it will be drawn.
    QSignalSpy frame(m_window.data(), &QQuickWindow::frameSwapped);
    m_window->update();
    frame.wait(1000);
    if (!aItem || !aItem->isVisible() || aItem->width() <= 0 || aItem->height() <= 0)
        return false;
    const QPointF centre = aItem->mapToScene(QPointF(aItem->width() / 2, aItem->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool UiHarness::click(const QString& aObjectName)
{
    return clickItem(item(aObjectName));
}

bool UiHarness::unlockCalibration()
{
    QQuickItem* field = item(QStringLiteral("passwordField"));
    if (!field)
        return false;
    field->setProperty("text", QStringLiteral("1357KQZ"));
    return click(QStringLiteral("passwordOkButton"));
}

QString UiHarness::currentPage() const
{
    QObject* stack = find(QStringLiteral("stackView"));
    if (!stack)
        return QString();
    auto* current = qvariant_cast<QQuickItem*>(stack->property("currentItem"));
    return current ? current->objectName() : QString();
}

bool UiHarness::isWindowEnabled() const
{
    return m_window && m_window->property("isWindowEnabled").toBool();
}

void UiHarness::setLanguage(int aLanguage)
{
    settings()->setProperty("appLanguage", aLanguage);
    m_controller->onRequestToChangeLanguage();
}
