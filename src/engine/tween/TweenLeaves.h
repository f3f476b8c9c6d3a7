// The kinds of tween that drive a value, shared by the two front ends: set a value between a start
// and an end, add a share to a value (relative moves and shakes, which add up), set some axes of a
// vector, and type out a text.
//
// A leaf reads and writes its property through a getter and a setter; the front ends build those
// around a transform, an audio source or a caller's accessors. The getter and setter may hold a raw
// pointer to the tween's target: the core never steps a tween whose target has been destroyed.
#pragma once

#include "engine/math/Color.h"
#include "engine/tween/TweenCore.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <string>

namespace kt::tween {

// Unclamped interpolation (eases overshoot), exact at both ends; rotations take the short way.
inline float Mix(float a, float b, double t) {
    return t == 1.0 ? b : t == 0.0 ? a : a + (b - a) * static_cast<float>(t);
}
inline glm::vec2 Mix(const glm::vec2& a, const glm::vec2& b, double t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)};
}
inline glm::vec3 Mix(const glm::vec3& a, const glm::vec3& b, double t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t)};
}
inline Color Mix(const Color& a, const Color& b, double t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
inline glm::quat Mix(const glm::quat& a, const glm::quat& b, double t) {
    if (t == 1.0) return b;
    if (t == 0.0) return a;
    return glm::normalize(glm::slerp(a, b, static_cast<float>(t)));
}

template <class V> using Getter = std::function<V()>;
template <class V> using Setter = std::function<void(const V&)>;

// Sets the property to Mix(from, to, eased). `from` is read when the tween begins (after its delay)
// unless given; `makeTo`, when given, computes the end from that start (scale by a factor).
template <class V> class ValueTween final : public TweenNode {
public:
    Getter<V> get;
    Setter<V> set;
    std::optional<V> from;
    V to{};
    std::function<V(const V& start)> makeTo;

protected:
    void Begin() override {
        if (!from) from = get();
        if (makeTo) to = makeTo(*from);
    }
    void Evaluate(double eased, double, bool) override { set(Mix(*from, to, eased)); }
};

// Adds its share of a change to the property: each step writes get() + (share now - share before),
// where the share at a progress is path(eased) and path(0) is zero. Several of them on one property,
// and absolute changes made meanwhile, add up instead of overwriting each other.
template <class V> class AdditiveTween final : public TweenNode {
public:
    Getter<V> get;
    Setter<V> set;
    std::function<V(double eased)> path;

protected:
    void Evaluate(double eased, double, bool) override {
        const V share = path(eased);
        set(get() + (share - applied_));
        applied_ = share;
    }

private:
    V applied_{};
};

// Moves only the axes that are given towards their ends; the others are left to whatever else moves
// them.
class AxesTween final : public TweenNode {
public:
    Getter<glm::vec3> get;
    Setter<glm::vec3> set;
    std::optional<float> to[3];

protected:
    void Begin() override { from_ = get(); }
    void Evaluate(double eased, double, bool) override {
        glm::vec3 v = get();
        for (int i = 0; i < 3; ++i)
            if (to[i]) v[i] = Mix(from_[i], *to[i], eased);
        set(v);
    }

private:
    glm::vec3 from_{0.0f};
};

// Drives nothing: a delayed call, or a callback's place in a sequence.
class EmptyTween final : public TweenNode {
protected:
    void Evaluate(double, double, bool) override {}
};

// Types `to` out over the text found when it begins: with n of its characters revealed, the text is
// the first n characters of `to` followed by what is left of the old text after its first n, and
// exactly `to` once all are revealed. The eased
// progress (clamped to 0..1) times the length of `to` gives n, rounded to the nearest. Characters are
// UTF-8 code points; with `richText`, a markup tag ("<b>", "</color>") counts as no character and
// appears whole, together with the character after it.
class TextTween final : public TweenNode {
public:
    Getter<std::string> get;
    Setter<std::string> set;
    std::string to;
    bool richText = true;

    // The bytes of `text` that hold its first `characters` characters (and any tags before the next).
    static size_t PrefixBytes(const std::string& text, size_t characters, bool richText);
    static size_t CharacterCount(const std::string& text, bool richText);

protected:
    void Begin() override { from_ = get(); }
    void Evaluate(double eased, double, bool) override;

private:
    std::string from_;
};

} // namespace kt::tween
