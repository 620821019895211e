/*
 * Turns a null object reported for the root URL into an event-loop exit. Connect before loading;
 * the queued call waits for exec(), where exit() takes effect.
 */
#include "RootDocumentGuard.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>

namespace RootDocumentGuard {

void exitOnLoadFailure(QQmlApplicationEngine& engine, const QUrl& rootUrl)
{
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, QCoreApplication::instance(),
        [rootUrl](QObject* object, const QUrl& url) {
            if (!object && url == rootUrl)
                QCoreApplication::exit(kLoadFailureExitCode);
        },
        Qt::QueuedConnection);
}

} // namespace RootDocumentGuard
