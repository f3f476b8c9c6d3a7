// The animator of a character: named parameters that drive its state machine, the clip overrides
// in force, and the playback of its controller.
//
// The simulation and the presentation talk to an animator only through its parameters (bool, int,
// float and trigger, set by name) and its override set. Parameters are declared in data, on the
// animator or by its controller (content/animation/controllers/NAME.json, named by `controller`);
// setting an undeclared one logs a warning once and changes nothing, reading one gives its type's
// zero. Once per frame, after the components' updates, the AnimationSystem advances every enabled
// animator that has a controller and writes the local poses of its bones (descendants of its object,
// never the object itself); headless runs do the same, only nothing is drawn. Turning the component
// off freezes the pose where it is (a ragdoll takes over).
#pragma once

#include "engine/animation/AnimatorOverrideController.h"
#include "engine/core/Component.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

class AnimationSystem;
class AnimatorController;
class AnimatorPlayback;

struct AnimatorParameter {
    enum class Type : int32_t { Float = 0, Int = 1, Bool = 2, Trigger = 3 };
    std::string name;
    Type type = Type::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    std::vector<AnimatorParameter> parameters; // declared in data, beside those of the controller
    std::string controller;                    // the controller asset's name; empty: no playback

    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    // A set trigger stays set until a transition consumes it or it is reset.
    bool IsTriggerSet(std::string_view name) const;
    // Consumes a set trigger: true if it was set (the back end's transitions call this).
    bool ConsumeTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // Installs a copy of `overrides` (none: no overrides).
    void SetOverrideController(const AnimatorOverrideController* overrides);
    AnimatorOverrideController& overrides() { return overrides_; }
    const AnimatorOverrideController& overrides() const { return overrides_; }
    bool hasOverrideController() const { return hasOverrides_; }

    // Switches to another controller (its parameters are added, values reset to their defaults) and
    // starts every layer in its default state.
    void SetController(std::string name);
    // The loaded controller, or nullptr (none named, or it failed to load: logged once).
    const AnimatorController* runtimeController();

    // Playback, by layer index (0 is the base layer). Unknown layers read as empty or 0.
    int GetLayerIndex(std::string_view layerName);
    float GetLayerWeight(int layer);
    void SetLayerWeight(int layer, float weight); // clamped to 0..1
    std::string_view CurrentStateName(int layer = 0);
    bool IsInTransition(int layer = 0);
    // Normalised time of the current state: 1 at the end of its clip's first play.
    float CurrentStateNormalizedTime(int layer = 0);
    // Jumps to a state at once (no cross-fade), at a normalised time.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
    // Finds the bones again now. Playback does this by itself when a bound bone is destroyed or moved
    // to another parent; call it after adding bones that were missing.
    void Rebind();

    void Awake() override;
    void OnDestroy() override;
    void OnValidate() override;

private:
    friend class AnimatorPlayback;
    friend class AnimationSystem;

    struct Value {
        AnimatorParameter::Type type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    Value* Find(std::string_view name, AnimatorParameter::Type type);
    const Value* Find(std::string_view name) const;
    void Reset();
    void Declare(const AnimatorParameter& p);
    AnimatorPlayback* playback(); // made on first use when a controller loads

    std::map<std::string, Value, std::less<>> values_;
    bool initialised_ = false;
    uint32_t valuesVersion_ = 0; // changes whenever values_ is rebuilt (playback caches pointers into it)
    mutable std::set<std::string, std::less<>> warned_;
    AnimatorOverrideController overrides_;
    bool hasOverrides_ = false;

    std::shared_ptr<const AnimatorController> controllerAsset_;
    std::string loadedController_; // the name controllerAsset_ was loaded for (or failed for)
    std::unique_ptr<AnimatorPlayback> playback_;
    AnimationSystem* system_ = nullptr;
};

} // namespace kt
