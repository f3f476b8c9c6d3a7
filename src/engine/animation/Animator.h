// The animator of a character: named parameters that drive its state machine, and the clip overrides
// in force.
//
// The simulation and the presentation talk to an animator only through its parameters (bool, int,
// float and trigger, set by name) and its override set. Parameters are declared in data; setting an
// undeclared one logs a warning once and changes nothing, reading one gives its type's zero. Turning
// the component off freezes the pose (a ragdoll takes over). How parameters become poses is the
// business of the animation back end, which evaluates enabled animators once per frame; headless runs
// keep the state without drawing it.
#pragma once

#include "engine/animation/AnimatorOverrideController.h"
#include "engine/core/Component.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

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
    std::vector<AnimatorParameter> parameters; // declared in data
    std::string controller;                    // the state machine asset's name (used by the back end)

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

    void OnValidate() override;

private:
    struct Value {
        AnimatorParameter::Type type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    Value* Find(std::string_view name, AnimatorParameter::Type type);
    const Value* Find(std::string_view name) const;
    void Reset();

    std::map<std::string, Value, std::less<>> values_;
    mutable std::set<std::string, std::less<>> warned_;
    AnimatorOverrideController overrides_;
    bool hasOverrides_ = false;
};

} // namespace kt
