/*
 * Decides by precedence: the program's own override, then Qt's variable, then the OpenGL renderer
 * name. choose returns at the first that settles the matter, with the reason as text.
 * needsRenderer answers beforehand whether the first two already settle it, so the two functions
 * must keep the same tests.
 */
#include "platform/SceneGraphBackend.h"

#include <QStringList>

namespace SceneGraphBackend {

namespace {

// OpenGL implementations that rasterise on the processor, matched anywhere in the renderer
// name regardless of case: Mesa's llvmpipe, softpipe and swrast ("Software Rasterizer"),
// Google's SwiftShader, and Windows' fallbacks without a graphics driver.
const QStringList& softwareRendererNames()
{
    static const QStringList names{
        QStringLiteral("llvmpipe"),    QStringLiteral("softpipe"),
        QStringLiteral("swrast"),      QStringLiteral("Software Rasterizer"),
        QStringLiteral("SwiftShader"), QStringLiteral("GDI Generic"),
        QStringLiteral("Microsoft Basic Render Driver"),
    };
    return names;
}

} // namespace

bool isSoftwareRasteriser(const QString& aRendererName)
{
    // A name such as "Mesa LLVMPIPE" matches through "llvmpipe". An empty name matches nothing and
    // gives false.
    for (const QString& name : softwareRendererNames())
        if (aRendererName.contains(name, Qt::CaseInsensitive))
            return true;
    return false;
}

namespace {
bool isForced(const QString& aOverride)
{
    // " Software " counts as forced; "auto", empty and unknown values do not.
    const QString override = aOverride.trimmed().toLower();
    return override == QLatin1String("software") || override == QLatin1String("hardware");
}
} // namespace

bool needsRenderer(const QString& aOverride, const QString& aQtBackend)
{
    // If this gave false where choose still reads the name, the unprobed, empty name would pass
    // for a missing OpenGL context and select Software.
    return !isForced(aOverride) && aQtBackend.trimmed().isEmpty();
}

Choice choose(const QString& aRendererName, const QString& aOverride, const QString& aQtBackend)
{
    const QString override = aOverride.trimmed().toLower();
    const QString variable = QString::fromLatin1(kOverrideVariable);
    if (override == QLatin1String("software"))
        return {Backend::Software, QStringLiteral("%1=software").arg(variable)};
    if (override == QLatin1String("hardware"))
        return {Backend::Hardware, QStringLiteral("%1=hardware").arg(variable)};

    QString prefix;
    // An unknown value such as "fast" is handled like "auto", but the prefix carries a note of it
    // into whichever reason follows.
    if (!override.isEmpty() && override != QLatin1String("auto"))
        prefix = QStringLiteral("%1=\"%2\" is not software, hardware or auto; ").arg(variable, aOverride);
    // A value of only spaces counts as unset, as in needsRenderer.
    if (!aQtBackend.trimmed().isEmpty())
        return {Backend::Environment,
                prefix + QStringLiteral("%1=%2 set in the environment").arg(QLatin1String(kQtVariable), aQtBackend)};
    // Has to come before the name test, which is false for an empty name and would let the choice
    // fall through to Hardware.
    if (aRendererName.trimmed().isEmpty())
        return {Backend::Software, prefix + QStringLiteral("no OpenGL context could be made")};
    if (isSoftwareRasteriser(aRendererName))
        return {Backend::Software,
                prefix + QStringLiteral("OpenGL renderer \"%1\" is a software rasteriser").arg(aRendererName)};
    return {Backend::Hardware, prefix + QStringLiteral("OpenGL renderer \"%1\"").arg(aRendererName)};
}

} // namespace SceneGraphBackend
