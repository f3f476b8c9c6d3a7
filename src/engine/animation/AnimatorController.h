// An animator controller: the parameters, layers and state machines that turn an animator's
// parameters into poses.
//
// A data asset, content/animation/controllers/NAME.json, named by `Animator::controller` and loaded
// once by AnimationLibrary. Each layer is a state machine with a default state; a state plays a clip
// or a 1-D blend of clips along a float parameter; transitions leave a state (or any state) when all
// their conditions hold and cross-fade into their target. Layers combine in order, each by its weight,
// overriding or adding to the layers below. Clip names are placeholders that go through the
// animator's override set at play time. The file format is described in docs/animation.md.
//
// After loading, every name is resolved to an index and every condition checked against the declared
// parameters, so playback does no lookups by name.
#pragma once

#include "engine/animation/Animator.h"

#include <string>
#include <vector>

namespace kt {

class AnimatorController {
public:
    static constexpr int kAnyState = -1;

    struct Condition {
        enum class Mode { True, False, Equals, NotEqual, Greater, Less, Trigger };
        std::string parameter;
        AnimatorParameter::Type type = AnimatorParameter::Type::Bool;
        Mode mode = Mode::True;
        float threshold = 0.0f; // Greater / Less on a float
        int value = 0;          // Equals / NotEqual / Greater / Less on an int
    };

    struct Transition {
        int from = kAnyState;
        int to = 0;
        std::vector<Condition> conditions; // all must hold
        float duration = 0.0f;             // seconds of cross-fade; 0 switches at once
        bool hasExitTime = false;
        float exitTime = 0.0f;            // normalised time of the source state (1 = its clip's end)
        float offset = 0.0f;              // normalised time at which the target state starts
        bool canTransitionToSelf = false; // an Any State transition may restart its target
    };

    // One clip of a blend tree (or the only clip of a plain state). An empty clip is the bind pose.
    struct Motion {
        std::string clip; // placeholder name, looked up in the animator's override set
        float threshold = 0.0f;
    };

    struct State {
        enum class Loop { FromClip, Loop, Once };
        std::string name;
        std::vector<Motion> motions; // one for a clip state; several, by increasing threshold, for a blend
        bool isBlendTree = false;
        std::string blendParameter; // float parameter of the blend
        float speed = 1.0f;
        Loop loop = Loop::FromClip;
    };

    struct Layer {
        enum class Blending { Override, Additive };
        std::string name;
        float weight = 1.0f;
        Blending blending = Blending::Override;
        int defaultState = 0;
        std::vector<State> states;
        std::vector<Transition> anyStateTransitions;           // checked first, in file order
        std::vector<std::vector<Transition>> stateTransitions; // by source state, in file order
    };

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<Layer> layers;

    int FindLayer(std::string_view layerName) const;
    int FindState(int layer, std::string_view stateName) const;
};

} // namespace kt
