// The enabled drawing components of an engine: mesh renderers, cameras, lights, render settings and
// fixed-step interpolations, each list in the order the components were created.
//
// Components enter in OnEnable and leave in OnDisable (which also runs before destruction), so the
// renderer walks exactly what is live each frame without searching every object for them. Creation
// order (a sequence number taken in the constructor) rather than enable order keeps "the first light"
// and "the first settings" the same as a walk of the world would find, and every run the same.
// An engine service (`EngineContext::Service<RenderRegistry>()`), made by the first component that enables.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kt {

class EngineContext;
class MeshRenderer;
class Camera;
class Light;
class RenderSettings;
class FixedStepInterpolation;

// A number taken at construction, increasing across the process.
struct RenderSequence {
    RenderSequence();
    RenderSequence(const RenderSequence&) : RenderSequence() {}
    RenderSequence& operator=(const RenderSequence&) { return *this; }
    uint64_t value;
};

class RenderRegistry {
public:
    explicit RenderRegistry(EngineContext&) {}

    // The current engine's registry.
    static RenderRegistry& Current();

    std::vector<MeshRenderer*> meshRenderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<RenderSettings*> settings;
    std::vector<FixedStepInterpolation*> interpolations;

    template <class T> static void Add(std::vector<T*>& list, T* component) {
        const auto at = std::lower_bound(list.begin(), list.end(), component, [](const T* a, const T* b) {
            return a->renderSequence.value < b->renderSequence.value;
        });
        if (at == list.end() || *at != component) list.insert(at, component);
    }
    template <class T> static void Remove(std::vector<T*>& list, T* component) {
        std::erase(list, component);
    }
};

} // namespace kt
