#pragma once

#include <QString>

// Which Qt Quick scene-graph backend the window draws with. Where OpenGL is only a software
// rasteriser (a laptop without a usable graphics driver, a remote desktop) the hardware
// backend repaints the whole window through that rasteriser every frame, while Qt Quick's
// software backend repaints only what changed; there the software backend is the cheaper
// one. The decision is pure; probing the OpenGL renderer and applying the choice happen at
// start-up, before the first window exists.
namespace SceneGraphBackend {

// Names the backend: "software", "hardware" or "auto" (the default: decided by the renderer).
inline constexpr char kOverrideVariable[] = "KORVEX4_SCENE_GRAPH";
// Qt's own variable; when it is set, Qt's choice stands unless the override above says otherwise.
inline constexpr char kQtVariable[] = "QT_QUICK_BACKEND";

enum class Backend {
    Hardware,    // Qt's default graphics backend
    Software,    // Qt Quick's software backend
    Environment, // left to Qt, which follows QT_QUICK_BACKEND
};

struct Choice
{
    Backend backend;
    QString reason; // why, for the log line that names the backend
};

// True for the renderer names of OpenGL implementations that draw on the processor.
bool isSoftwareRasteriser(const QString& aRendererName);

// Whether the choice depends on the renderer, which costs an OpenGL context to find out.
bool needsRenderer(const QString& aOverride, const QString& aQtBackend);

// aRendererName is the OpenGL renderer string, empty when no OpenGL context could be made;
// aOverride the value of kOverrideVariable, aQtBackend that of kQtVariable.
Choice choose(const QString& aRendererName, const QString& aOverride, const QString& aQtBackend);

} // namespace SceneGraphBackend
