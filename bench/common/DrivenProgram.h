#pragma once

#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "viewmodels/AppVMProvider.h"
#include "viewmodels/QmlModules.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>
#include <QVariant>

// The program assembled as start-up does (controller, view-model provider, QML engine with the
// root document), for benchmarks and long runs that drive it as a user would.
struct DrivenProgram
{
    MainWindow controller;
    AppVMProvider provider{&controller};
    QQmlApplicationEngine engine;
    QObject* root = nullptr;

    // False when the root document did not load.
    bool load()
    {
        qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/Theme.qml")), "ThemeModule", 1, 0, "Theme");
        registerQmlModules();
        engine.rootContext()->setContextProperty(QStringLiteral("appVMProvider"), &provider);
        engine.load(QUrl(QStringLiteral("qrc:/mainWindow.qml")));
        root = engine.rootObjects().isEmpty() ? nullptr : engine.rootObjects().first();
        return root != nullptr;
    }

    // 1000 samples per second on all four channels, each of them recorded.
    void chooseFullRateOnAllChannels()
    {
        constexpr int kRateCode1000 = 0;
        SettingsManager* settings = controller.settingsManager();
        settings->setFreq_sel(kRateCode1000);
        settings->setRecord_enable(true);
        for (int n = 1; n <= 4; ++n) {
            settings->setProperty(qPrintable(QStringLiteral("ain_enable_%1").arg(n)), true);
            settings->setProperty(qPrintable(QStringLiteral("save_ain%1_enable").arg(n)), true);
        }
    }

    // The menu's way to a page, e.g. "measurements.qml".
    void showPage(const QString& page)
    {
        QMetaObject::invokeMethod(root, "navigateToPage", Q_ARG(QVariant, page));
    }
};
