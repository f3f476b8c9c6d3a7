// The rendering system: each frame, after the late updates, gathers the cameras, the sun, the
// environment and every enabled mesh renderer into a `RenderFrame`, lets the other presentation
// systems (interface, effects) add theirs, and hands it to the back end.
//
// The components come from the RenderRegistry (kept by their OnEnable/OnDisable), so building a frame
// costs a walk of what is drawn, not of every object. Objects under a FixedStepInterpolation are
// drawn between their last two fixed-step poses (the renderer records them at the end of each step).
// Headless runs keep the null back end, which draws nothing: there the frame is built without its
// mesh renderers (most of its cost, a fifth of a headless ride's time), which `lastFrame` adds when
// asked; the rest is built as in a window, since others read it (the interface's layout, trails).
#pragma once

#include "engine/core/EngineContext.h"
#include "engine/render/RenderBackend.h"

#include <glm/mat4x4.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace kt {

class Camera;
class Transform;

class Renderer final : public EngineSystem {
public:
    explicit Renderer(EngineContext& engine);
    ~Renderer() override;

    SystemOrder order() const override { return SystemOrder::Render; }
    void EndFixedStep() override; // records the poses of fixed-step interpolations
    void Render() override;

    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() { return *backend_; }
    // Pixels of the drawable (the window sets it on every resize).
    void SetDrawableSize(glm::ivec2 size) { drawableSize_ = size; }
    glm::ivec2 drawableSize() const { return drawableSize_; }

    // Another system's part of the frame, called after the scene's cameras and meshes are in; removed
    // with `RemoveContributor(key)`.
    using Contributor = std::function<void(RenderFrame&)>;
    void AddContributor(const void* key, Contributor contributor);
    void RemoveContributor(const void* key);

    // Reads the pixels right after the next frame is drawn, before the window presents it (when the
    // back buffer still holds them), and hands them to `done`: top row first, empty when the back end
    // keeps no pixels (the null one). Encode them (SavePng) off the frame path: that takes ~100 ms.
    void RequestCapture(std::function<void(const Image&)> done);

    // The frame of the last drawing pass. For a back end that draws nothing its mesh renderers are
    // added here, on the first call after that pass, as they stand then (objects destroyed in that
    // frame are gone by then, and were left out of it anyway).
    const RenderFrame& lastFrame();

    // The view of a camera at the current drawable size.
    CameraView ViewOf(const Camera& camera) const;

private:
    void BuildFrame(bool withMeshes);
    void AddMeshes(std::vector<DrawItem>& out) const;
    // `delta` moves the camera from where it stands to where it is drawn (interpolation).
    CameraView ViewOf(const Camera& camera, const glm::mat4& delta) const;
    // The interpolation change for whatever is under `transform`, or nullptr.
    const glm::mat4* DeltaFor(const Transform& transform) const;

    EngineContext& engine_;
    std::unique_ptr<RenderBackend> backend_;
    glm::ivec2 drawableSize_{1280, 720};
    std::vector<std::pair<const void*, Contributor>> contributors_;
    std::vector<std::function<void(const Image&)>> captures_;
    RenderFrame frame_;
    bool meshesOwed_ = false; // frame_ was built without its mesh renderers
    // This frame's interpolated roots and their changes.
    std::vector<std::pair<const Transform*, glm::mat4>> deltas_;
    std::vector<std::pair<const Transform*, size_t>> deltaOf_; // each root and its index, by address
    std::vector<std::pair<const Camera*, const glm::mat4*>> cameras_;
};

} // namespace kt
