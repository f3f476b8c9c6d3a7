#include "engine/effects/EffectsSystem.h"

#include "engine/core/GameObject.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/TrailRenderer.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace kt {

namespace {
template <class T> bool Drawable(const T* component) {
    return component && !component->gameObject().isDestroyPending();
}
} // namespace

// The renderer is made first if need be, so it is destroyed after this system and the contributor
// can always be removed.
EffectsSystem::EffectsSystem(EngineContext& engine) : engine_(engine), renderer_(engine.Service<Renderer>()) {
    renderer_.AddContributor(this, [this](RenderFrame& frame) { Contribute(frame); });
}

EffectsSystem::~EffectsSystem() { renderer_.RemoveContributor(this); }

void EffectsSystem::Add(ParticleSystem& system) {
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) systems_.push_back(&system);
}

void EffectsSystem::Remove(ParticleSystem& system) {
    auto it = std::find(systems_.begin(), systems_.end(), &system);
    if (it == systems_.end()) return;
    if (walking_)
        *it = nullptr;
    else
        systems_.erase(it);
}

void EffectsSystem::Add(TrailRenderer& trail) {
    if (std::find(trails_.begin(), trails_.end(), &trail) == trails_.end()) trails_.push_back(&trail);
}

void EffectsSystem::Remove(TrailRenderer& trail) {
    auto it = std::find(trails_.begin(), trails_.end(), &trail);
    if (it == trails_.end()) return;
    if (walking_)
        *it = nullptr;
    else
        trails_.erase(it);
}

void EffectsSystem::Compact() {
    std::erase(systems_, nullptr);
    std::erase(trails_, nullptr);
}

void EffectsSystem::Render() {
    const double dt = engine_.time().deltaTime;
    walking_ = true;
    // By index: a stop action may deactivate an object (its entry turns nullptr) or, through its
    // OnDisable hooks, enable another (appended, simulated from the next frame).
    const size_t systems = systems_.size();
    for (size_t i = 0; i < systems; ++i)
        if (ParticleSystem* system = systems_[i]) system->Simulate(dt);
    const size_t trails = trails_.size();
    for (size_t i = 0; i < trails; ++i)
        if (TrailRenderer* trail = trails_[i]) trail->Advance(static_cast<float>(dt));
    walking_ = false;
    Compact();
}

void EffectsSystem::Contribute(RenderFrame& frame) {
    for (const ParticleSystem* system : systems_)
        if (Drawable(system)) system->AppendBillboards(frame.billboards);
    if (frame.cameras.empty()) return; // a ribbon faces the first camera; with none nothing is drawn
    const glm::vec3 viewer = frame.cameras.front().position;
    for (TrailRenderer* trail : trails_)
        if (Drawable(trail) && trail->BuildRibbon(viewer)) frame.items.push_back(trail->drawItem());
}

int EffectsSystem::particleSystemCount() const {
    return static_cast<int>(
        std::count_if(systems_.begin(), systems_.end(), [](auto* s) { return s != nullptr; }));
}

int EffectsSystem::trailCount() const {
    return static_cast<int>(
        std::count_if(trails_.begin(), trails_.end(), [](auto* s) { return s != nullptr; }));
}

} // namespace kt
