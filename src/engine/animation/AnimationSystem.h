// The animation back end: once per frame, after the components' updates, advances every enabled
// animator that has a controller by the frame's game time and writes its bones' local poses.
//
// An engine service (`EngineContext::Service<AnimationSystem>()`), made by the first animator that wakes.
// Animators are walked in the order they woke, so runs are reproducible; one that is disabled, or on
// an inactive object, is skipped and keeps its last pose. It runs the same headless: only drawing is
// null. Only bones are written, never an animator's own object (the simulation owns that).
#pragma once

#include "engine/core/EngineContext.h"

#include <vector>

namespace kt {

class Animator;

class AnimationSystem final : public EngineSystem {
public:
    explicit AnimationSystem(EngineContext& engine) : engine_(engine) {}

    SystemOrder order() const override { return SystemOrder::Animation; }
    void Update() override;

    void Add(Animator* animator);
    void Remove(Animator* animator);

private:
    EngineContext& engine_;
    std::vector<Animator*> animators_;
};

} // namespace kt
