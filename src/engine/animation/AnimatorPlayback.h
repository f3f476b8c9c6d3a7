// The running state of one animator's controller: where each layer is in its state machine, the bones
// its clips move, and the evaluation that writes their poses.
//
// Made by the Animator when its controller loads; advanced once per frame by the AnimationSystem.
// Bone paths are resolved to transforms once (again when a bound bone is destroyed or re-parented);
// each bone's pose at binding is its bind pose, which channels that no clip animates keep. Clip
// names go through the animator's override set each frame, compared in place, so a swapped clip is
// picked up on the next frame; only such a change (or a rebind) allocates.
//
// A frame, per layer in order: the first transition whose conditions hold fires (Any State
// transitions before those of the current state; a transition never fires into the current state
// unless it allows it), consuming its triggers; then the clocks advance by the frame's time; then
// the layer's pose is sampled: its state (a blend tree mixes the two motions around its parameter),
// cross-faded from the previous state or, after an interruption, from the pose it had when
// interrupted. Layers combine bottom up by weight: an override layer blends towards its pose, an
// additive one adds its difference from the bind pose. Bones no layer touched are left as they are.
#pragma once

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

class Transform;

struct BonePose {
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 position{0.0f};
};

class AnimatorPlayback {
public:
    // `previous`, when given, hands over the bind poses it found, so that a controller switch does not
    // take an animated pose for the bind pose.
    AnimatorPlayback(Animator& animator, std::shared_ptr<const AnimatorController> controller,
                     const AnimatorPlayback* previous = nullptr);

    void Update(float deltaSeconds);

    const AnimatorController& controller() const { return *controller_; }
    int layerCount() const { return static_cast<int>(layers_.size()); }
    float layerWeight(int layer) const { return layers_[static_cast<size_t>(layer)].weight; }
    void SetLayerWeight(int layer, float weight);
    int currentState(int layer) const { return layers_[static_cast<size_t>(layer)].current; }
    bool isFading(int layer) const { return layers_[static_cast<size_t>(layer)].fading; }
    float NormalizedTime(int layer);
    void Play(int layer, int state, float normalizedTime);
    void RequestRebind() { rebind_ = true; }

    // The bones bound so far, by path, and whether each was found (for checks and tools).
    size_t boneCount() const { return bindings_.size(); }
    const std::string& bonePath(size_t i) const { return bindings_[i].path; }
    bool boneFound(size_t i) const { return bindings_[i].found; }

private:
    struct Binding {
        std::string path;
        Ref<Transform> target;
        const Transform* parent = nullptr; // at binding: a change of parent means a changed hierarchy
        BonePose bind;
        bool found = false;
        bool hasBind = false;
        bool warned = false;
    };
    struct Pose {
        std::vector<BonePose> bones;
        std::vector<uint8_t> touched;
    };
    struct Motion {
        const std::string* placeholder = nullptr; // into the controller's data
        std::string clipName;                     // what the placeholder resolved to
        bool resolved = false;
        std::shared_ptr<const AnimationClip> clip;
        std::string error;             // why the clip did not load, said once when the state plays
        std::vector<int> trackBinding; // binding index per clip track
    };
    struct StateSlot {
        std::vector<Motion> motions;
        const Animator::Value* blendValue = nullptr;
    };
    struct Layer {
        float weight = 1.0f;
        int current = 0;
        float time = 0.0f; // seconds of state time, speed applied
        int source = -1;
        float sourceTime = 0.0f;
        bool fading = false;
        bool fromSnapshot = false;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
        Pose pose;     // the layer's output of the last frame
        Pose snapshot; // the pose an interrupted cross-fade continues from
        std::vector<StateSlot> states;
        // Parameter values of each transition's conditions, in file order: any-state ones, then by state.
        std::vector<std::vector<const Animator::Value*>> anyValues;
        std::vector<std::vector<std::vector<const Animator::Value*>>> stateValues;
    };

    const AnimatorController::Layer& Data(size_t layer) const { return controller_->layers[layer]; }
    void CacheParameters();
    void CheckBindings();
    void Bind();
    void BindOne(Binding& binding);
    int BindingFor(const std::string& path);
    void Refresh(Motion& motion);
    float StateLength(size_t layer, int state);
    bool Holds(const AnimatorController::Transition& t,
               const std::vector<const Animator::Value*>& values) const;
    void Fire(size_t layer, const AnimatorController::Transition& t);
    void Step(size_t layer, float dt);
    void EvaluateState(size_t layer, int state, float time, Pose& out);
    void SampleMotion(Motion& motion, const AnimatorController::State& state, float time, Pose& out);
    void ResetPose(Pose& pose) const;
    void Resize(Pose& pose) const;

    Animator& animator_;
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Layer> layers_;
    std::vector<Binding> bindings_;
    std::map<std::string, int, std::less<>> bindingOf_;
    Pose target_, source_, blend_, final_;
    uint32_t valuesVersion_ = ~0u;
    bool rebind_ = false;
};

} // namespace kt
