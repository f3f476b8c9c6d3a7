// The fluent tween front end: moves, scales, turns, shakes, fades, colours, audio volume and pitch,
// typed-out texts, any value through a getter and a setter, and sequences of them, configured by
// chaining:
//
//     Tweens::MoveLocalRelative(pivot, -kUp * depth, 0.35f).SetEase(Ease::OutSine).SetDelay(0.2f);
//     Tweens::Sequence()
//         .Append(Tweens::MoveRelative(camera, forward * punch, 0.35f).SetEase(Ease::OutSine))
//         .Append(Tweens::MoveRelative(camera, -forward * punch, 0.35f).SetEase(Ease::InOutSine));
//     Tweens::Complete(musicSource, /*withCallbacks=*/false);
//     Tweens::KillAll();
//
// A tween starts running when it is made (its clock counts from that frame, see TweenCore.h) with
// the default ease (`kDefaultEase`, quadratic out), no delay, one pass, on game time; chain the
// setters in the same statement, before it first runs. Start values are read when the delay has
// passed, so a tween after a delay starts from wherever the property is by then. Relative moves,
// `RotateBy` and shakes add their change to the property instead of setting it: two relative moves of
// +1 on x running together end 2 further on, and a shake ends where the other moves put the object.
//
// A tween's target is the transform, audio source or object given; it stops silently once that is
// destroyed. `Kill`, `Complete` and `IsTweening` by target find the tweens of that component and of
// its object (pass the object to reach all of its components'), including sequences with such a tween
// inside. This front end has its own "all" domain: `KillAll` leaves the hashtable-style tweens of
// engine/tween/HashTween.h running, and the other way round.
//
// Handles (`Tween`, `TweenSequence`) are plain ids: copy them freely; once the tween has ended or been
// killed every call on them does nothing and `IsPlaying` reads false. A tween that has been put into a
// sequence is run and controlled by its sequence; Kill and Complete on its own handle do nothing.
#pragma once

#include "engine/math/Color.h"
#include "engine/tween/TweenCore.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace kt {

class AudioSource;
class Transform;

namespace detail {
TweenNode* FindTween(uint64_t id);
void KillTween(uint64_t id, bool complete);
void CompleteTween(uint64_t id, bool callbacks);
} // namespace detail

// The settings and controls every tween handle has; each setter returns the handle for chaining.
template <class Self> class TweenControls {
public:
    uint64_t id() const { return id_; }
    // Still running: not ended, not killed, target alive. True during the delay.
    bool IsPlaying() const {
        const TweenNode* node = detail::FindTween(id_);
        return node && node->IsAlive();
    }

    Self SetEase(Ease ease) const {
        return With([&](TweenNode& n) { n.ease = ease; });
    }
    Self SetDelay(float seconds) const {
        return With([&](TweenNode& n) { n.delay = seconds; });
    }
    // `loops` passes in all (-1: for ever), each restarting or alternating direction.
    Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
        return With([&](TweenNode& n) {
            n.loops = loops;
            n.loopType = type;
        });
    }
    // On real time (true), unaffected by the time scale, or on game time (false).
    Self SetUpdate(bool realTime) const {
        return With([&](TweenNode& n) { n.realTime = realTime; });
    }
    // The object Kill and Complete by target find it by (sequences have none of their own).
    Self SetTarget(const Object& target) const {
        return With([&](TweenNode& n) { n.SetTarget(target); });
    }
    // Another object the tween stops with, silently.
    Self SetLink(const Object& link) const {
        return With([&](TweenNode& n) { n.SetLink(link); });
    }
    Self OnStart(std::function<void()> callback) const {
        return With([&](TweenNode& n) { n.onStart = std::move(callback); });
    }
    Self OnUpdate(std::function<void()> callback) const {
        return With([&](TweenNode& n) { n.onUpdate = std::move(callback); });
    }
    Self OnComplete(std::function<void()> callback) const {
        return With([&](TweenNode& n) { n.onComplete = std::move(callback); });
    }

    // Stops it where it is; with `complete`, jumps to the end first, callbacks included.
    void Kill(bool complete = false) const { detail::KillTween(id_, complete); }
    // Jumps to the end value (the end of the current pass when it loops for ever) and stops.
    void Complete(bool withCallbacks) const { detail::CompleteTween(id_, withCallbacks); }

protected:
    explicit TweenControls(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;

private:
    template <class F> Self With(F&& change) const {
        if (TweenNode* node = detail::FindTween(id_)) change(*node);
        return Self(id_);
    }
};

class Tween : public TweenControls<Tween> {
public:
    Tween() : TweenControls(0) {}
    explicit Tween(uint64_t id) : TweenControls(id) {}
};

// A timeline of tweens. Build it in the statement that makes it: once it has run, it takes no more.
class TweenSequence : public TweenControls<TweenSequence> {
public:
    TweenSequence() : TweenControls(0) {}
    explicit TweenSequence(uint64_t id) : TweenControls(id) {}
    operator Tween() const { return Tween(id_); }

    // After everything so far.
    TweenSequence Append(const Tween& tween) const;
    // At the same time as the tween last appended, joined or inserted.
    TweenSequence Join(const Tween& tween) const;
    // At `seconds` into the sequence.
    TweenSequence Insert(float seconds, const Tween& tween) const;
    // Before everything so far, which moves later by the tween's length.
    TweenSequence Prepend(const Tween& tween) const;
    TweenSequence AppendInterval(float seconds) const;
    TweenSequence PrependInterval(float seconds) const;
    TweenSequence AppendCallback(std::function<void()> callback) const;
    TweenSequence InsertCallback(float seconds, std::function<void()> callback) const;
    // Seconds of one pass (0 once it has ended).
    float Duration() const;

private:
    TweenSequence Place(const Tween& tween, int where, float seconds) const;
};

namespace Tweens {

template <class V> using Getter = std::function<V()>;
template <class V> using Setter = std::function<void(const V&)>;

// Position: world or local, to a point, or relative (adding up), or one axis.
Tween Move(Transform& transform, glm::vec3 to, float duration);
Tween MoveLocal(Transform& transform, glm::vec3 to, float duration);
Tween MoveRelative(Transform& transform, glm::vec3 offset, float duration);
Tween MoveLocalRelative(Transform& transform, glm::vec3 offset, float duration);
Tween MoveX(Transform& transform, float to, float duration);
Tween MoveY(Transform& transform, float to, float duration);
Tween MoveZ(Transform& transform, float to, float duration);
Tween MoveLocalX(Transform& transform, float to, float duration);
Tween MoveLocalY(Transform& transform, float to, float duration);
Tween MoveLocalZ(Transform& transform, float to, float duration);

// Local scale, per axis or uniform.
Tween Scale(Transform& transform, glm::vec3 to, float duration);
Tween Scale(Transform& transform, float to, float duration);

// Rotation to an orientation (the short way), world or local; Euler angles in degrees as in Euler().
Tween Rotate(Transform& transform, glm::quat to, float duration);
Tween Rotate(Transform& transform, glm::vec3 eulerDegrees, float duration);
Tween RotateLocal(Transform& transform, glm::quat to, float duration);
Tween RotateLocal(Transform& transform, glm::vec3 eulerDegrees, float duration);
// Turns by degrees about the object's own x, y and z axes (adding up, any number of turns).
Tween RotateBy(Transform& transform, glm::vec3 degrees, float duration);

// Shakes the local position: `vibrato` swings per second (at least two in all) out to `strength`
// (metres; per axis with a vector), each swing back the other way turned by a random angle of up to
// `randomness` degrees, drawn from the engine's seeded Random when the shake is made. With `fadeOut`
// the swings shrink linearly to nothing. Always ends at the position it started from (plus whatever
// other tweens moved meanwhile). Its ease is linear unless set.
Tween ShakePosition(Transform& transform, float duration, float strength, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakePosition(Transform& transform, float duration, glm::vec3 strength, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);

// Audio.
Tween Volume(AudioSource& source, float to, float duration);
Tween Pitch(AudioSource& source, float to, float duration);

// Any value of `target` through its accessors (the start is read with `get` when the delay has
// passed). The accessors are called only while `target` is alive.
Tween To(const Object& target, Getter<float> get, Setter<float> set, float to, float duration);
Tween To(const Object& target, Getter<glm::vec2> get, Setter<glm::vec2> set, glm::vec2 to, float duration);
Tween To(const Object& target, Getter<glm::vec3> get, Setter<glm::vec3> set, glm::vec3 to, float duration);
// A colour, all four channels.
Tween ColorTo(const Object& target, Getter<Color> get, Setter<Color> set, Color to, float duration);
// A colour's alpha alone; red, green and blue are read afresh at each step and kept.
Tween Fade(const Object& target, Getter<Color> get, Setter<Color> set, float alpha, float duration);
// Types `to` out over the current text (see engine/tween/TweenLeaves.h, TextTween).
Tween Text(const Object& target, Getter<std::string> get, Setter<std::string> set, std::string to,
           float duration, bool richText = true);

// An empty sequence to append to.
TweenSequence Sequence();
// Calls `callback` after `seconds` (game time unless SetUpdate(true)); it has no target.
Tween DelayedCall(float seconds, std::function<void()> callback);

// The fluent tweens of `target` (see the file head); each returns how many it touched.
int Kill(const Object& target, bool complete = false);
int Complete(const Object& target, bool withCallbacks);
int KillAll(bool complete = false);
bool IsTweening(const Object& target);
int RunningCount();

} // namespace Tweens

} // namespace kt
