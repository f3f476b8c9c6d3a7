/*
 * Holds unowned animator pointers, each at most once and in the order added, and per frame passes
 * the frame's time to the playback of those that can run.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorPlayback.h"

#include <algorithm>

namespace kt {

void AnimationSystem::Add(Animator* animator) {
    if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end())
        animators_.push_back(animator);
}

void AnimationSystem::Remove(Animator* animator) { std::erase(animators_, animator); }

void AnimationSystem::Update() {
    const float dt = static_cast<float>(engine_.time().deltaTime);
    for (Animator* animator : animators_) {
        if (animator->controller.empty() || !animator->isActiveAndEnabled()) continue;
        // playback() may load the controller here; it is null after a failed load.
        if (AnimatorPlayback* playback = animator->playback()) playback->Update(dt);
    }
}

} // namespace kt
