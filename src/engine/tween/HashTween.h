// The hashtable-style tween front end: move, scale and value tweens of a scene object, set up by a
// table of named parameters with numeric ease and loop codes, delivering values and completion to
// named operations of a component. Interface elements use it for their entrance and exit effects.
//
//     HashTween::ValueTo(gameObject(), 1.0f, 0.01f,
//                        {.time = mf_Time, .delay = mf_Delay, .easeType = effectType, .loopType = loopType,
//                         .onUpdate = "ChangeVal"});
//     HashTween::MoveAxesTo(gameObject(), {.z = 0.0f}, {.time = mf_Time, .isLocal = true});
//     HashTween::Stop(gameObject());
//
// Parameters (`Args`, in this order for designated initialisers): `time` (seconds of one pass),
// `delay`, `easeType` (an ease code 0..32, engine/tween/Ease.h), `loopType` (0 play once, 1 loop
// for ever restarting from the start value, 2 ping-pong for ever), `isLocal` (moves: local rather
// than world position), `ignoreTimeScale` (run on real time), `receiver` (the component whose
// operations `onUpdate` and `onComplete` name), `onUpdate` (called after each step: with the step's
// value for value tweens, with no argument for moves and scales), `onComplete` (no argument, when the
// last pass ends; never, when it loops). An unknown ease code plays linear and an unknown loop code
// plays once, each with a warning.
//
// Receivers are the operations components register (KT_COMPONENT's `t.Operation`, with a float or no
// argument) and, for 2-D values, the vector receivers of engine/tween/Vec2Receivers.h. Without a
// `receiver`, the first component of the tweened object that has an operation of that name is used.
// A name no component offers is reported once, when the tween is made, and then left out. The tween
// stops silently when its object or its receiver is destroyed.
//
// Start values of moves and scales are read when the delay has passed; value tweens run from the
// `from` given. This front end has its own "all" domain: `Stop()` leaves the fluent tweens of
// engine/tween/Tweens.h running.
#pragma once

#include "engine/tween/Tweens.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <string>

namespace kt {

class Component;
class GameObject;

namespace HashTween {

// Every member has an initialiser, so that designated initialisers may leave any of them out.
struct Args {
    float time = 1.0f;
    float delay = 0.0f;
    int easeType = EaseCode(kDefaultEase);
    int loopType = 0;
    bool isLocal = false;
    bool ignoreTimeScale = false;
    Component* receiver = nullptr;
    std::string onUpdate{};
    std::string onComplete{};
};

// Some axes of a vector; the others are left as they are.
struct Axes {
    std::optional<float> x{}, y{}, z{};
};

// Position (world, or local with `isLocal`) to a point, or only the axes given.
Tween MoveTo(GameObject& object, glm::vec3 to, const Args& args);
Tween MoveAxesTo(GameObject& object, const Axes& to, const Args& args);
// Local scale to a value (per axis or uniform), or only the axes given, or multiplied by factors.
Tween ScaleTo(GameObject& object, glm::vec3 to, const Args& args);
Tween ScaleTo(GameObject& object, float uniform, const Args& args);
Tween ScaleAxesTo(GameObject& object, const Axes& to, const Args& args);
Tween ScaleBy(GameObject& object, glm::vec3 factors, const Args& args);
// A float or a 2-D vector from `from` to `to`, delivered to `onUpdate` at each step.
Tween ValueTo(GameObject& object, float from, float to, const Args& args);
Tween ValueTo(GameObject& object, glm::vec2 from, glm::vec2 to, const Args& args);

// Stops the tweens of one object, or all of this front end's, where they are; returns how many.
int Stop(GameObject& object);
int Stop();
int Count(GameObject& object);
int Count();

} // namespace HashTween

} // namespace kt
