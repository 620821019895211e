/*
 * Reads two environment variables, asks OpenGL for its renderer's name if the decision needs it,
 * and applies the result to Qt Quick. SceneGraphBackend makes the decision; here it is carried
 * out. The GUI application object must already exist, since the probe creates a surface.
 */
#include "qml/SceneGraphStartup.h"

#include "platform/SceneGraphBackend.h"

#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace {

// The OpenGL renderer's name, empty when no OpenGL context can be made here.
QString openGlRendererName()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return QString();
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // Copied while the context is current, because the text belongs to OpenGL. A null answer gives
    // the same empty name as a failed context.
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

} // namespace

void SceneGraphStartup::chooseBackend()
{
    const QString override = qEnvironmentVariable(SceneGraphBackend::kOverrideVariable);
    const QString qtBackend = qEnvironmentVariable(SceneGraphBackend::kQtVariable);
    const QString renderer =
        SceneGraphBackend::needsRenderer(override, qtBackend) ? openGlRendererName() : QString();
    // An empty name covers two cases: the renderer was not asked for, or no context could be made.
    const SceneGraphBackend::Choice choice = SceneGraphBackend::choose(renderer, override, qtBackend);
    switch (choice.backend) {
    case SceneGraphBackend::Backend::Software:
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qInfo().noquote() << "Scene graph: software backend -" << choice.reason;
        break;
    case SceneGraphBackend::Backend::Hardware:
        // The override also wins over Qt's own variable.
        if (!qtBackend.isEmpty())
            qunsetenv(SceneGraphBackend::kQtVariable);
        qInfo().noquote() << "Scene graph: hardware backend -" << choice.reason;
        break;
    // Neither the graphics API nor the variables are touched, so the environment's setting still
    // reaches Qt.
    case SceneGraphBackend::Backend::Environment:
        qInfo().noquote() << "Scene graph: backend left to Qt -" << choice.reason;
        break;
    }
}
