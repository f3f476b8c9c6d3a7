#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/FixedStepInterpolation.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace kt {

Renderer::Renderer(EngineContext& engine)
    : engine_(engine), backend_(std::make_unique<NullRenderBackend>()) {}
Renderer::~Renderer() = default;

void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
    // A null argument selects the null back end, so backend_ is never null and Render can use it
    // unchecked.
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void Renderer::AddContributor(const void* key, Contributor contributor) {
    // Removing first keeps one entry per key. Registering a key again therefore also moves it to
    // the end of the call order.
    RemoveContributor(key);
    contributors_.emplace_back(key, std::move(contributor));
}

void Renderer::RemoveContributor(const void* key) {
    std::erase_if(contributors_, [key](const auto& entry) { return entry.first == key; });
}

void Renderer::RequestCapture(std::function<void(const Image&)> done) {
    captures_.push_back(std::move(done));
}

void Renderer::EndFixedStep() {
    for (FixedStepInterpolation* interpolation : engine_.Service<RenderRegistry>().interpolations)
        interpolation->RecordStep();
}

// The identity change gives the view from the camera's own transform, without the interpolation
// that BuildFrame applies.
CameraView Renderer::ViewOf(const Camera& camera) const { return ViewOf(camera, glm::mat4(1.0f)); }

CameraView Renderer::ViewOf(const Camera& camera, const glm::mat4& delta) const {
    CameraView view;
    const Transform& t = camera.transform();
    // The w of 1 lets the change's translation act on the position; the directions go through its
    // 3x3 part, which has none.
    const glm::vec3 position = glm::vec3(delta * glm::vec4(t.position(), 1.0f));
    const glm::vec3 forward = glm::mat3(delta) * t.forward(), up = glm::mat3(delta) * t.up();
    view.position = position;
    // Left-handed like the transforms: the camera looks along its +z with its +x to the right.
    view.view = glm::lookAtLH(position, position + forward, up);
    const float w = static_cast<float>(drawableSize_.x), h = static_cast<float>(drawableSize_.y);
    const glm::vec4 r = glm::clamp(camera.rect, glm::vec4(0.0f), glm::vec4(1.0f));
    // The size is cut to what is left beyond the corner: on a 1280 pixel width, x 0.75 with width
    // 0.5 gives a start of 960 and a width of min(0.5, 0.25) * 1280 = 320. The minimum of 1 pixel
    // keeps the aspect ratio's division valid.
    view.viewport = {static_cast<int>(std::lround(r.x * w)), static_cast<int>(std::lround(r.y * h)),
                     std::max(1, static_cast<int>(std::lround(std::min(r.z, 1.0f - r.x) * w))),
                     std::max(1, static_cast<int>(std::lround(std::min(r.w, 1.0f - r.y) * h)))};
    const float aspect = static_cast<float>(view.viewport.z) / static_cast<float>(view.viewport.w);
    const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    // The projection needs near above 0 and far above near, so both planes are raised if
    // necessary.
    view.nearPlane = std::max(camera.nearClipPlane, 0.001f);
    view.farPlane = std::max(camera.farClipPlane, view.nearPlane + 0.001f);
    view.projection = glm::perspectiveLH_NO(glm::radians(fov), aspect, view.nearPlane, view.farPlane);
    view.drawSky = camera.clearFlags == Camera::ClearFlags::Skybox;
    view.clearColor = camera.backgroundColor;
    return view;
}

const glm::mat4* Renderer::DeltaFor(const Transform& transform) const {
    // The nearest interpolated ancestor (or the object itself) carries it; of two on one object, the
    // first registered. Looked up by address, so that a frame of many interpolated riders costs each
    // mesh its depth, not the number of riders.
    for (const Transform* t = &transform; t; t = t->parent()) {
        auto at =
            std::lower_bound(deltaOf_.begin(), deltaOf_.end(), std::pair<const Transform*, size_t>(t, 0));
        if (at != deltaOf_.end() && at->first == t) return &deltas_[at->second].second;
    }
    return nullptr;
}

// A frame: interpolation changes first (every mesh and camera under an interpolated root is moved by
// the same change), then the registered mesh renderers, cameras in depth order, the first light and
// the first settings, then the contributors. Without `withMeshes` the mesh renderers are left out
// (and owed, see lastFrame): everything else is still done, since the contributors' work (the
// interface's layout, the trails' ribbons) and the interpolations' state are read outside drawing.
void Renderer::BuildFrame(bool withMeshes) {
    RenderRegistry& registry = engine_.Service<RenderRegistry>();
    frame_.drawableSize = drawableSize_;
    frame_.time = engine_.time().unscaledTime;
    frame_.cameras.clear();
    frame_.items.clear();
    frame_.billboards.clear();
    frame_.ui.clear();
    frame_.sun = {};
    frame_.environment = {};

    deltas_.clear();
    const TimeState& time = engine_.time();
    const float alpha =
        time.fixedDeltaTime > 0.0 ? static_cast<float>(time.accumulator / time.fixedDeltaTime) : 1.0f;
    for (FixedStepInterpolation* interpolation : registry.interpolations)
        if (!interpolation->gameObject().isDestroyPending())
            deltas_.emplace_back(&interpolation->transform(), interpolation->DrawDelta(alpha));
    deltaOf_.clear();
    for (size_t i = 0; i < deltas_.size(); ++i)
        deltaOf_.emplace_back(deltas_[i].first, i);
    std::sort(deltaOf_.begin(), deltaOf_.end());

    meshesOwed_ = !withMeshes;
    if (withMeshes) AddMeshes(frame_.items);

    cameras_.clear();
    for (const Camera* camera : registry.cameras)
        if (!camera->gameObject().isDestroyPending())
            cameras_.emplace_back(camera, deltas_.empty() ? nullptr : DeltaFor(camera->transform()));
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const auto& a, const auto& b) { return a.first->depth < b.first->depth; });
    const Camera* main = Camera::RegisteredMain(registry);
    const glm::mat4 identity(1.0f);
    for (const auto& [camera, delta] : cameras_) {
        frame_.cameras.push_back(ViewOf(*camera, delta ? *delta : identity));
        frame_.cameras.back().isMain = camera == main;
    }

    for (const Light* light : registry.lights) {
        if (light->gameObject().isDestroyPending()) continue;
        frame_.sun.enabled = true;
        frame_.sun.direction = light->transform().forward();
        frame_.sun.color = light->color;
        frame_.sun.intensity = light->intensity;
        frame_.sun.shadows = light->shadows;
        frame_.sun.shadowDistance = light->shadowDistance;
        break;
    }
    for (const RenderSettings* settings : registry.settings) {
        if (settings->gameObject().isDestroyPending()) continue;
        EnvironmentState& env = frame_.environment;
        env.ambient = settings->ambientColor;
        env.fog = settings->fog;
        env.fogColor = settings->fogColor;
        env.fogStart = settings->fogStart;
        env.fogEnd = settings->fogEnd;
        env.skyTop = settings->skyTopColor;
        env.skyHorizon = settings->skyHorizonColor;
        env.skyGround = settings->skyGroundColor;
        break;
    }
    for (auto& [key, contribute] : contributors_)
        contribute(frame_);
}

void Renderer::AddMeshes(std::vector<DrawItem>& out) const {
    const RenderRegistry& registry = engine_.Service<RenderRegistry>();
    out.reserve(out.size() + registry.meshRenderers.size());
    for (const MeshRenderer* renderer : registry.meshRenderers) {
        if (!renderer->mesh || !renderer->material || renderer->gameObject().isDestroyPending()) continue;
        const Transform& t = renderer->transform();
        glm::mat4 model = t.localToWorldMatrix();
        if (!deltas_.empty())
            if (const glm::mat4* delta = DeltaFor(t)) model = *delta * model;
        out.push_back({renderer->mesh.get(), renderer->material.get(), model, renderer->castShadows,
                       renderer->receiveShadows});
    }
}

const RenderFrame& Renderer::lastFrame() {
    if (meshesOwed_) {
        // In front of what the contributors added, where a full build puts them.
        meshesOwed_ = false;
        std::vector<DrawItem> meshes;
        AddMeshes(meshes);
        frame_.items.insert(frame_.items.begin(), meshes.begin(), meshes.end());
    }
    return frame_;
}

void Renderer::Render() {
    // The mesh renderers are most of a frame; a back end that draws nothing is not given them.
    const bool drawn = backend_->drawsFrames() || !captures_.empty();
    BuildFrame(drawn);
    if (!drawn) return;
    backend_->Draw(frame_);
    if (captures_.empty()) return;
    Image pixels;
    if (!backend_->ReadPixels(pixels)) pixels = Image();
    // Callbacks may ask for another capture: that one waits for the next frame.
    auto done = std::move(captures_);
    captures_.clear();
    for (auto& callback : done)
        callback(pixels);
}

} // namespace kt
