/*
 * Builds the fluent tweens: a factory makes a node, gives it a getter and a setter for the
 * property, and hands it to the current `TweenSystem`, which owns it from then on. What the caller
 * gets back carries only an id, and each later call through it looks the node up again, so it
 * finds nothing once the tween has ended. A tween meant for a sequence is first started like any
 * other, then taken out of the running set and placed on the timeline. That has to happen before
 * either of the two has run.
 */
#include "engine/tween/Tweens.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/tween/TweenLeaves.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace kt {

namespace detail {

// Id 0 and the absence of a current engine both count as "no such tween". The two functions below
// follow the same rule, so a handle may be used after the engine has gone and simply does nothing.
TweenNode* FindTween(uint64_t id) {
    if (id == 0 || !EngineContext::HasCurrent()) return nullptr;
    return TweenSystem::Current().Find(id);
}

void KillTween(uint64_t id, bool complete) {
    if (id != 0 && EngineContext::HasCurrent()) TweenSystem::Current().Kill(id, complete);
}

void CompleteTween(uint64_t id, bool callbacks) {
    if (id != 0 && EngineContext::HasCurrent()) TweenSystem::Current().Complete(id, callbacks);
}

} // namespace detail

namespace {

// Starts a fluent tween of `target` lasting `duration` seconds a pass.
Tween Start(std::unique_ptr<TweenNode> node, const Object* target, float duration) {
    // A negative duration becomes 0, which plays the end at once. With 0 as the first argument,
    // std::max also turns a NaN into 0.
    node->duration = std::max(0.0f, duration);
    // Without a target the tween has nothing to outlive and cannot be found by target; of the
    // callers here only DelayedCall passes null.
    if (target) node->SetTarget(*target);
    return Tween(TweenSystem::Current().Add(std::move(node), TweenDomain::Fluent));
}

// Leaves `from` unset, so the start is read when the delay has passed, not at this call. A move
// with a delay of 2 s starts from wherever the object is after those 2 s, and one appended to a
// sequence starts from where the earlier ones left it.
template <class V>
Tween StartValue(const Object& target, tween::Getter<V> get, tween::Setter<V> set, V to, float duration) {
    auto node = std::make_unique<tween::ValueTween<V>>();
    node->get = std::move(get);
    node->set = std::move(set);
    node->to = to;
    return Start(std::move(node), &target, duration);
}

// The tween adds only the change in its share at each step. For an offset of 10, going from eased
// 0.25 to 0.5 adds 2.5 to whatever the position is by then. Restarting loops do not pile up: when
// a new pass begins the share falls from 10 back towards 0, and that step takes the offset off
// again.
Tween StartAdditive(Transform& t, bool local, glm::vec3 offset, float duration) {
    auto node = std::make_unique<tween::AdditiveTween<glm::vec3>>();
    Transform* p = &t;
    if (local) {
        node->get = [p] { return p->localPosition(); };
        node->set = [p](const glm::vec3& v) { p->SetLocalPosition(v); };
    } else {
        node->get = [p] { return p->position(); };
        node->set = [p](const glm::vec3& v) { p->SetPosition(v); };
    }
    node->path = [offset](double eased) { return offset * static_cast<float>(eased); };
    return Start(std::move(node), &t, duration);
}

// `axis` is 0, 1 or 2 and is not checked before it indexes `to`. Each step reads the position
// afresh and changes one component, so an x tween and a y tween of one transform can run side by
// side.
Tween StartAxis(Transform& t, bool local, int axis, float to, float duration) {
    auto node = std::make_unique<tween::AxesTween>();
    Transform* p = &t;
    if (local) {
        node->get = [p] { return p->localPosition(); };
        node->set = [p](const glm::vec3& v) { p->SetLocalPosition(v); };
    } else {
        node->get = [p] { return p->position(); };
        node->set = [p](const glm::vec3& v) { p->SetPosition(v); };
    }
    node->to[axis] = to;
    return Start(std::move(node), &t, duration);
}

// The template argument is spelled out because a lambda does not let the compiler deduce the
// Getter and Setter types.
Tween StartRotation(Transform& t, bool local, glm::quat to, float duration) {
    Transform* p = &t;
    if (local)
        return StartValue<glm::quat>(
            t, [p] { return p->localRotation(); }, [p](const glm::quat& q) { p->SetLocalRotation(q); }, to,
            duration);
    return StartValue<glm::quat>(
        t, [p] { return p->rotation(); }, [p](const glm::quat& q) { p->SetRotation(q); }, to, duration);
}

} // namespace

// ---- TweenSequence --------------------------------------------------------------------------------

namespace {
// Selects the start time in Place, which takes it as an int; only kInsert reads the `seconds`
// argument.
enum Where { kAppend, kJoin, kInsert, kPrepend };
}

// Every outcome returns this same sequence, so a chain of calls goes on even when one tween was
// refused.
TweenSequence TweenSequence::Place(const Tween& tween, int where, float seconds) const {
    auto* sequence = dynamic_cast<TweenSequenceNode*>(detail::FindTween(id_));
    // Null covers both a sequence that has ended and an id that belongs to some other kind of
    // tween.
    if (!sequence) return *this;
    // Checked before the tween is taken below, because taking it removes it from the running set
    // and a later refusal would destroy it. The elapsed time matters during a delay: a sequence
    // that has waited 0.2 s of a 1 s delay has not begun, yet is already closed.
    if (sequence->hasBegun() || sequence->elapsed() > 0.0) {
        Log::Error("a sequence takes no more tweens once it has started running");
        return *this;
    }
    // A refusal is logged in there, so null needs no message here.
    std::unique_ptr<TweenNode> node = TweenSystem::Current().TakeForNesting(tween.id(), id_);
    if (!node) return *this;
    switch (where) {
    // The current end of the pass is the start of the new tween: after 2 s of timeline, a plain 1
    // s tween starts at 2 and the pass becomes 3 s.
    case kAppend: sequence->Insert(sequence->duration, std::move(node)); break;
    // Joins in a row all start together, since each one is placed at the time of the one before.
    // In an empty sequence that time is 0.
    case kJoin: sequence->Insert(sequence->lastInsertTime, std::move(node)); break;
    case kInsert: sequence->Insert(seconds, std::move(node)); break;
    case kPrepend: {
        // Read before the node is moved away. It counts delay and loops, so a 1 s tween with a 0.5
        // s delay opens a gap of 1.5 s.
        const double length = node->FullDuration();
        // The shift must come before the insertion, or the new tween would be moved along with the
        // others.
        sequence->ShiftAll(length);
        sequence->Insert(0.0, std::move(node));
        break;
    }
    }
    return *this;
}

TweenSequence TweenSequence::Append(const Tween& tween) const { return Place(tween, kAppend, 0.0f); }
TweenSequence TweenSequence::Join(const Tween& tween) const { return Place(tween, kJoin, 0.0f); }
TweenSequence TweenSequence::Insert(float seconds, const Tween& tween) const {
    return Place(tween, kInsert, seconds);
}
TweenSequence TweenSequence::Prepend(const Tween& tween) const { return Place(tween, kPrepend, 0.0f); }

// Moves no child; it only lengthens the pass, so the next Append starts later. After 2 s of
// timeline, an interval of 0.5 puts it at 2.5. At the end of a sequence the interval is a pause in
// every loop. Negative seconds count as 0.
TweenSequence TweenSequence::AppendInterval(float seconds) const {
    if (auto* sequence = dynamic_cast<TweenSequenceNode*>(detail::FindTween(id_)))
        if (!sequence->hasBegun()) sequence->Extend(std::max(0.0f, seconds));
    return *this;
}

TweenSequence TweenSequence::PrependInterval(float seconds) const {
    if (auto* sequence = dynamic_cast<TweenSequenceNode*>(detail::FindTween(id_)))
        if (!sequence->hasBegun()) sequence->ShiftAll(std::max(0.0f, seconds));
    return *this;
}

TweenSequence TweenSequence::AppendCallback(std::function<void()> callback) const {
    const auto* sequence = dynamic_cast<const TweenSequenceNode*>(detail::FindTween(id_));
    // A tween appended afterwards gets the same start time but comes later in insertion order, so
    // going forward the callback is reached first.
    return sequence ? InsertCallback(static_cast<float>(sequence->duration), std::move(callback)) : *this;
}

TweenSequence TweenSequence::InsertCallback(float seconds, std::function<void()> callback) const {
    auto* sequence = dynamic_cast<TweenSequenceNode*>(detail::FindTween(id_));
    if (!sequence || sequence->hasBegun()) return *this;
    auto call = std::make_unique<tween::EmptyTween>();
    // The empty tween has no delay and no duration, so it completes as soon as the timeline
    // reaches its start, and that fires the callback.
    call->onComplete = std::move(callback);
    // This node never went through Add, so it gets registered here, and before Insert, because the
    // move leaves `call` empty.
    TweenSystem::Current().AddNested(*call);
    // A callback takes no time: it does not move where the next Join goes.
    const double joinAt = sequence->lastInsertTime;
    sequence->Insert(seconds, std::move(call));
    sequence->lastInsertTime = joinAt;
    return *this;
}

// The length of one pass, without the sequence's own delay and loops; 0 once the sequence has
// ended.
float TweenSequence::Duration() const {
    const TweenNode* sequence = detail::FindTween(id_);
    return sequence ? static_cast<float>(sequence->duration) : 0.0f;
}

// ---- Tweens ---------------------------------------------------------------------------------------

namespace Tweens {

// Writes all three components at every step, so it overrides other movement of the object; MoveX
// and MoveRelative leave room for it.
Tween Move(Transform& t, glm::vec3 to, float duration) {
    Transform* p = &t;
    return StartValue<glm::vec3>(
        t, [p] { return p->position(); }, [p](const glm::vec3& v) { p->SetPosition(v); }, to, duration);
}

Tween MoveLocal(Transform& t, glm::vec3 to, float duration) {
    Transform* p = &t;
    return StartValue<glm::vec3>(
        t, [p] { return p->localPosition(); }, [p](const glm::vec3& v) { p->SetLocalPosition(v); }, to,
        duration);
}

Tween MoveRelative(Transform& t, glm::vec3 offset, float duration) {
    return StartAdditive(t, false, offset, duration);
}
Tween MoveLocalRelative(Transform& t, glm::vec3 offset, float duration) {
    return StartAdditive(t, true, offset, duration);
}
Tween MoveX(Transform& t, float to, float duration) { return StartAxis(t, false, 0, to, duration); }
Tween MoveY(Transform& t, float to, float duration) { return StartAxis(t, false, 1, to, duration); }
Tween MoveZ(Transform& t, float to, float duration) { return StartAxis(t, false, 2, to, duration); }
Tween MoveLocalX(Transform& t, float to, float duration) { return StartAxis(t, true, 0, to, duration); }
Tween MoveLocalY(Transform& t, float to, float duration) { return StartAxis(t, true, 1, to, duration); }
Tween MoveLocalZ(Transform& t, float to, float duration) { return StartAxis(t, true, 2, to, duration); }

Tween Scale(Transform& t, glm::vec3 to, float duration) {
    Transform* p = &t;
    return StartValue<glm::vec3>(
        t, [p] { return p->localScale(); }, [p](const glm::vec3& v) { p->SetLocalScale(v); }, to, duration);
}
Tween Scale(Transform& t, float to, float duration) { return Scale(t, glm::vec3(to), duration); }

Tween Rotate(Transform& t, glm::quat to, float duration) { return StartRotation(t, false, to, duration); }
// The angles become one orientation right here, and the turn takes the short way to it: from no
// rotation, 270 degrees about y plays as 90 degrees the other way. Use RotateBy to go through the
// full angle.
Tween Rotate(Transform& t, glm::vec3 eulerDegrees, float duration) {
    return StartRotation(t, false, Euler(eulerDegrees), duration);
}
Tween RotateLocal(Transform& t, glm::quat to, float duration) { return StartRotation(t, true, to, duration); }
Tween RotateLocal(Transform& t, glm::vec3 eulerDegrees, float duration) {
    return StartRotation(t, true, Euler(eulerDegrees), duration);
}

Tween RotateBy(Transform& t, glm::vec3 degrees, float duration) {
    // The share is in degrees; "adding" a step's degrees turns the object by them about its own axes.
    auto node = std::make_unique<tween::AdditiveTween<glm::vec3>>();
    Transform* p = &t;
    // A constant zero makes the setter receive just the change since the last step. For 90
    // degrees, going from eased 0.5 to 0.6 passes it 9 degrees.
    node->get = [] { return glm::vec3(0.0f); };
    node->set = [p](const glm::vec3& step) { p->RotateLocal(Euler(step)); };
    node->path = [degrees](double eased) { return degrees * static_cast<float>(eased); };
    return Start(std::move(node), &t, duration);
}

Tween ShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness,
                    bool fadeOut) {
    return ShakePosition(t, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}

// All random choices are made at this call, so every loop repeats the same shake. The path starts
// and ends at zero, so a finished shake leaves the position to whatever else moved it.
Tween ShakePosition(Transform& t, float duration, glm::vec3 strength, int vibrato, float randomness,
                    bool fadeOut) {
    // The path runs through `swings` + 1 points: the start, one point per swing, and the start again.
    const int swings =
        std::max(2, static_cast<int>(std::lround(std::max(0.0f, duration) * std::max(0, vibrato))));
    // `vibrato` is swings per second: 0.5 s at 10 gives 5 swings and 4 displaced points. The
    // minimum of 2 swings guarantees at least one displaced point. The first and last points keep
    // the zero they are filled with.
    std::vector<glm::vec3> points(static_cast<size_t>(swings) + 1, glm::vec3(0.0f));
    glm::vec3 direction = Random::OnUnitSphere();
    for (int k = 1; k < swings; ++k) {
        // With 5 swings the fading sizes are 0.8, 0.6, 0.4 and 0.2.
        const float size = fadeOut ? static_cast<float>(swings - k) / static_cast<float>(swings) : 1.0f;
        // The product is taken per axis, so a strength of 0 on one axis keeps the shake off it.
        points[static_cast<size_t>(k)] = direction * strength * size;
        // The next swing goes back the other way, turned about a random axis across the direction.
        const glm::vec3 axis = ProjectOnPlane(Random::OnUnitSphere(), direction);
        // With a randomness of 0 the direction just flips, and the shake stays on one line.
        direction = AngleAxis(Random::Range(-randomness, randomness), axis) * -direction;
    }
    auto node = std::make_unique<tween::AdditiveTween<glm::vec3>>();
    Transform* p = &t;
    node->get = [p] { return p->localPosition(); };
    node->set = [p](const glm::vec3& v) { p->SetLocalPosition(v); };
    node->path = [points = std::move(points), swings](double eased) {
        // An ease that overshoots would otherwise index outside the points.
        const double s = std::clamp(eased, 0.0, 1.0) * swings;
        // At the very end s equals `swings`, and the limit keeps k + 1 on the last point. With 5
        // swings, eased 1 gives k = 4 and f = 1, which is exactly the zero point; eased 0.5 gives
        // s = 2.5, halfway between points 2 and 3.
        const int k = std::min(swings - 1, static_cast<int>(s));
        // Each swing eases in and out, so the jitter has no corners.
        const double f = (1.0 - std::cos(std::numbers::pi * (s - k))) / 2.0;
        return tween::Mix(points[static_cast<size_t>(k)], points[static_cast<size_t>(k) + 1], f);
    };
    // Linear progress gives every swing the same time.
    node->ease = Ease::Linear;
    return Start(std::move(node), &t, duration);
}

// The field is written unclamped, so an ease that overshoots carries the volume past `to` for a
// while.
Tween Volume(AudioSource& source, float to, float duration) {
    AudioSource* s = &source;
    return StartValue<float>(
        source, [s] { return s->volume; }, [s](const float& v) { s->volume = v; }, to, duration);
}

Tween Pitch(AudioSource& source, float to, float duration) {
    AudioSource* s = &source;
    return StartValue<float>(
        source, [s] { return s->pitch; }, [s](const float& v) { s->pitch = v; }, to, duration);
}

// The accessors need not touch `target`, which only decides when the tween stops and how Kill
// finds it. Whatever else they capture must live as long as the tween can run.
Tween To(const Object& target, Getter<float> get, Setter<float> set, float to, float duration) {
    return StartValue<float>(target, std::move(get), std::move(set), to, duration);
}
Tween To(const Object& target, Getter<glm::vec2> get, Setter<glm::vec2> set, glm::vec2 to, float duration) {
    return StartValue<glm::vec2>(target, std::move(get), std::move(set), to, duration);
}
Tween To(const Object& target, Getter<glm::vec3> get, Setter<glm::vec3> set, glm::vec3 to, float duration) {
    return StartValue<glm::vec3>(target, std::move(get), std::move(set), to, duration);
}

Tween ColorTo(const Object& target, Getter<Color> get, Setter<Color> set, Color to, float duration) {
    return StartValue<Color>(target, std::move(get), std::move(set), to, duration);
}

// Tweens alpha alone. Made after a ColorTo of the same colour, it has the last word on alpha while
// ColorTo keeps driving the rest; made before it, its alpha is overwritten.
Tween Fade(const Object& target, Getter<Color> get, Setter<Color> set, float alpha, float duration) {
    return StartValue<float>(
        target, [get] { return get().a; },
        [get, set](const float& a) {
            // The colour is read again at each step, so changes others make to red, green and blue
            // survive.
            Color c = get();
            c.a = a;
            set(c);
        },
        alpha, duration);
}

// `duration` is for the whole text: with linear ease, 20 characters over 2 s show 10 after 1 s.
Tween Text(const Object& target, Getter<std::string> get, Setter<std::string> set, std::string to,
           float duration, bool richText) {
    auto node = std::make_unique<tween::TextTween>();
    node->get = std::move(get);
    node->set = std::move(set);
    node->to = std::move(to);
    node->richText = richText;
    return Start(std::move(node), &target, duration);
}

// The sequence is already running when it is returned, still empty, so fill it before the system
// first steps it.
TweenSequence Sequence() {
    return TweenSequence(
        TweenSystem::Current().Add(std::make_unique<TweenSequenceNode>(), TweenDomain::Fluent));
}

// A tween of no length whose end comes when the delay has passed. Having no target, it is out of
// reach of Kill by target; its handle or KillAll stops it.
Tween DelayedCall(float seconds, std::function<void()> callback) {
    auto node = std::make_unique<tween::EmptyTween>();
    node->delay = std::max(0.0f, seconds);
    node->onComplete = std::move(callback);
    return Start(std::move(node), nullptr, 0.0f);
}

// A sequence with just one child on this target is killed whole, along with its other children.
int Kill(const Object& target, bool complete) {
    return TweenSystem::Current().Kill(TweenDomain::Fluent, target.id(), complete);
}
int Complete(const Object& target, bool withCallbacks) {
    return TweenSystem::Current().Complete(TweenDomain::Fluent, target.id(), withCallbacks);
}
int KillAll(bool complete) { return TweenSystem::Current().KillAll(TweenDomain::Fluent, complete); }
bool IsTweening(const Object& target) {
    return TweenSystem::Current().IsTweening(TweenDomain::Fluent, target.id());
}
int RunningCount() { return TweenSystem::Current().RunningCount(TweenDomain::Fluent); }

} // namespace Tweens

} // namespace kt
