// The one interface through which everything is drawn. The GL back end draws into the window; the null
// back end (headless runs, tests) draws nothing and keeps the last frame for inspection.
#pragma once

#include "engine/render/RenderFrame.h"

#include <string>

namespace kt {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual std::string name() const = 0;
    // Draws one frame (does not present it: the window swaps buffers).
    virtual void Draw(const RenderFrame& frame) = 0;
    // The pixels of the last drawn frame, top row first; false when there are none (the null back end).
    virtual bool ReadPixels(Image& out) { (void)out; return false; }
};

class NullRenderBackend final : public RenderBackend {
public:
    std::string name() const override { return "null"; }
    void Draw(const RenderFrame& frame) override {
        ++frames;
        last = frame;
    }
    long long frames = 0;
    RenderFrame last;
};

} // namespace kt
