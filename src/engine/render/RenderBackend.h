// The one interface through which everything is drawn. The GL back end draws into the window; the null
// back end (headless runs, tests) draws nothing, so the renderer leaves the mesh renderers out of its
// frames (Renderer::lastFrame adds them when asked).
#pragma once

#include "engine/render/RenderFrame.h"

#include <string>

namespace kt {

// What the last frame cost a back end (the null back end counts nothing). Items seen by two cameras
// count twice; uploads count since the back end was made.
struct RenderStats {
    int drawCalls = 0;       // every pass: shadow, cameras, sky, billboards, interface
    int itemsDrawn = 0;      // camera passes, after culling
    int itemsCulled = 0;     // camera passes: outside the camera's view
    int shadowCasters = 0;   // drawn into the sun's shadow map
    long long triangles = 0; // of meshes, in camera and shadow passes
    int meshesResident = 0;  // GPU copies held
    int texturesResident = 0;
    long long meshUploads = 0;
    long long textureUploads = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual std::string name() const = 0;
    // Draws one frame (does not present it: the window swaps buffers).
    virtual void Draw(const RenderFrame& frame) = 0;
    // The pixels of the last drawn frame, top row first; false when there are none (the null back end).
    virtual bool ReadPixels(Image& out) {
        (void)out;
        return false;
    }
    virtual RenderStats stats() const { return {}; }
    // False for a back end that shows nothing: the renderer then leaves the mesh renderers out.
    virtual bool drawsFrames() const { return true; }
};

class NullRenderBackend final : public RenderBackend {
public:
    std::string name() const override { return "null"; }
    void Draw(const RenderFrame& frame) override { (void)frame; }
    bool drawsFrames() const override { return false; }
};

} // namespace kt
