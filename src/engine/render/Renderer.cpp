#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace kt {

Renderer::Renderer(Engine& engine) : engine_(engine), backend_(std::make_unique<NullRenderBackend>()) {}
Renderer::~Renderer() = default;

void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void Renderer::AddContributor(const void* key, Contributor contributor) {
    RemoveContributor(key);
    contributors_.emplace_back(key, std::move(contributor));
}

void Renderer::RemoveContributor(const void* key) {
    std::erase_if(contributors_, [key](const auto& entry) { return entry.first == key; });
}

CameraView Renderer::ViewOf(const Camera& camera) const {
    CameraView view;
    const Transform& t = camera.transform();
    const glm::vec3 position = t.position();
    view.position = position;
    view.view = glm::lookAt(position, position + t.forward(), t.up());
    const float w = static_cast<float>(drawableSize_.x), h = static_cast<float>(drawableSize_.y);
    const glm::vec4 r = glm::clamp(camera.rect, glm::vec4(0.0f), glm::vec4(1.0f));
    view.viewport = {static_cast<int>(std::lround(r.x * w)), static_cast<int>(std::lround(r.y * h)),
                     std::max(1, static_cast<int>(std::lround(std::min(r.z, 1.0f - r.x) * w))),
                     std::max(1, static_cast<int>(std::lround(std::min(r.w, 1.0f - r.y) * h)))};
    const float aspect = static_cast<float>(view.viewport.z) / static_cast<float>(view.viewport.w);
    const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    view.nearPlane = std::max(camera.nearClipPlane, 0.001f);
    view.farPlane = std::max(camera.farClipPlane, view.nearPlane + 0.001f);
    view.projection = glm::perspective(glm::radians(fov), aspect, view.nearPlane, view.farPlane);
    view.clearColor = camera.backgroundColor;
    return view;
}

void Renderer::BuildFrame() {
    frame_.drawableSize = drawableSize_;
    frame_.time = engine_.time().unscaledTime;
    frame_.cameras.clear();
    frame_.items.clear();
    frame_.billboards.clear();
    frame_.ui.clear();
    frame_.sun = {};
    frame_.environment = {};

    std::vector<const Camera*> cameras;
    bool haveSun = false, haveSettings = false;
    for (const auto& object : engine_.world().objects()) {
        if (!object->activeInHierarchy() || object->isDestroyPending()) continue;
        for (const auto& component : object->components()) {
            if (!component->enabled()) continue;
            Component* c = component.get();
            if (auto* renderer = dynamic_cast<MeshRenderer*>(c)) {
                if (!renderer->mesh || !renderer->material) continue;
                frame_.items.push_back({renderer->mesh.get(), renderer->material.get(),
                                        object->transform().localToWorldMatrix(), renderer->castShadows,
                                        renderer->receiveShadows});
            } else if (auto* camera = dynamic_cast<Camera*>(c)) {
                cameras.push_back(camera);
            } else if (auto* light = dynamic_cast<Light*>(c); light && !haveSun) {
                haveSun = true;
                frame_.sun.enabled = true;
                frame_.sun.direction = object->transform().forward();
                frame_.sun.color = light->color;
                frame_.sun.intensity = light->intensity;
                frame_.sun.shadows = light->shadows;
                frame_.sun.shadowDistance = light->shadowDistance;
            } else if (auto* settings = dynamic_cast<RenderSettings*>(c); settings && !haveSettings) {
                haveSettings = true;
                EnvironmentState& env = frame_.environment;
                env.ambient = settings->ambientColor;
                env.fog = settings->fog;
                env.fogColor = settings->fogColor;
                env.fogStart = settings->fogStart;
                env.fogEnd = settings->fogEnd;
                env.skyTop = settings->skyTopColor;
                env.skyHorizon = settings->skyHorizonColor;
                env.skyGround = settings->skyGroundColor;
            }
        }
    }
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (const Camera* camera : cameras) frame_.cameras.push_back(ViewOf(*camera));
    for (auto& [key, contribute] : contributors_) contribute(frame_);
}

void Renderer::Render() {
    BuildFrame();
    backend_->Draw(frame_);
}

} // namespace kt
