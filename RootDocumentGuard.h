#pragma once

#include <QUrl>

class QQmlApplicationEngine;

// Ends the event loop with -1 when the root QML document fails to load: a window that
// cannot appear must not leave a process running with nothing on screen.
namespace RootDocumentGuard {
inline constexpr int kLoadFailureExitCode = -1;
void exitOnLoadFailure(QQmlApplicationEngine& engine, const QUrl& rootUrl);
}
