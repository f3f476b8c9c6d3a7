// The rendering system: each frame, after the late updates, gathers the cameras, the sun, the
// environment and every enabled mesh renderer into a `RenderFrame`, lets the other presentation
// systems (interface, effects) add theirs, and hands it to the back end.
//
// Headless runs keep the null back end, so the frame is built (and can be inspected) but not drawn.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/RenderBackend.h"

#include <functional>
#include <memory>
#include <vector>

namespace kt {

class Renderer final : public EngineSystem {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    int order() const override { return 200; }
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

    // The frame last handed to the back end.
    const RenderFrame& lastFrame() const { return frame_; }

    // The view of a camera at the current drawable size.
    CameraView ViewOf(const class Camera& camera) const;

private:
    void BuildFrame();

    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
    glm::ivec2 drawableSize_{1280, 720};
    std::vector<std::pair<const void*, Contributor>> contributors_;
    RenderFrame frame_;
};

} // namespace kt
