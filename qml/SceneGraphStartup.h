#pragma once

// Picks the scene-graph backend before the first window exists, and logs which and why
// ("Scene graph: … backend - <reason>"). Probing the OpenGL renderer costs a context, so it
// happens only when the choice depends on it.
namespace SceneGraphStartup {
void chooseBackend();
}
