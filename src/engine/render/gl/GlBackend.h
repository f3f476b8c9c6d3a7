// The OpenGL 3.3 core / GLES 3.0 drawing back end. Needs a current GL context (the window makes it)
// and loads GL entry points through libepoxy; destroy it while that context is still current.
//
// Each `Draw` runs these passes (docs/rendering.md has the detail):
//   1. the sun's shadow map, from the casters inside the shadow volume around the main camera's view
//   2. the whole drawable cleared black
//   3. per camera, in list order, inside its viewport: clear, opaque items sorted by shader and
//      material, the sky where nothing was drawn, then transparent items and billboards back to front
//   4. the interface quads over the whole drawable, in list order
#pragma once

#include "engine/render/RenderBackend.h"

#include <memory>
#include <string>

namespace kt {

struct GlBackendOptions {
    int shadowMapSize = 2048;         // texels on a side (256..8192)
    long long evictAfterFrames = 300; // a GPU copy no frame named for this long is freed
};

// The back end for the current context, or nullptr with `error` saying why (no GL 3.3 / GLES 3.0, a
// shader that does not compile on this driver).
std::unique_ptr<RenderBackend> CreateGlBackend(std::string& error);
std::unique_ptr<RenderBackend> CreateGlBackend(std::string& error, const GlBackendOptions& options);

} // namespace kt
