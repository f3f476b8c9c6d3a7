/*
 * Runs a controller's state machines and turns their clips into bone poses on transforms. Update
 * drives a frame: it refreshes cached parameter pointers and bone bindings, calls Step for each
 * layer, mixes the layer poses into final_ and writes the result out. Step picks a transition,
 * hands it to Fire, advances the clocks and samples through EvaluateState and SampleMotion. Poses
 * are arrays indexed like bindings_, so a clip that brings in a new bone goes through BindingFor,
 * which grows them together. blend_ and source_ are scratch poses shared by all layers, so their
 * content lasts for one evaluation only.
 */
#include "engine/animation/AnimatorPlayback.h"

#include "engine/animation/AnimationLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/services/Log.h"

#include <algorithm>

namespace kt {

namespace {
using Mode = AnimatorController::Condition::Mode;
using Type = AnimatorParameter::Type;
constexpr glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};
} // namespace

// Sizes the per-layer tables to the controller, takes over bind poses from the previous playback,
// then resolves the clips. The tables share the controller's indices for states, motions and
// transitions and must keep doing so.
AnimatorPlayback::AnimatorPlayback(Animator& animator, std::shared_ptr<const AnimatorController> controller,
                                   const AnimatorPlayback* previous)
    : animator_(animator), controller_(std::move(controller)) {
    layers_.resize(controller_->layers.size());
    for (size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorController::Layer& data = Data(l);
        Layer& layer = layers_[l];
        layer.weight = data.weight;
        layer.current = data.defaultState;
        layer.states.resize(data.states.size());
        for (size_t s = 0; s < data.states.size(); ++s) {
            // The placeholders set below point into the controller's own strings; controller_ owns
            // a share of that data and so keeps them valid.
            layer.states[s].motions.resize(data.states[s].motions.size());
            for (size_t m = 0; m < data.states[s].motions.size(); ++m)
                layer.states[s].motions[m].placeholder = &data.states[s].motions[m].clip;
        }
        // CacheParameters fills these rows with one pointer per condition. Holds indexes them, so
        // it must not run before that.
        layer.anyValues.resize(data.anyStateTransitions.size());
        layer.stateValues.resize(data.states.size());
        for (size_t s = 0; s < data.states.size(); ++s)
            layer.stateValues[s].resize(data.stateTransitions[s].size());
    }
    if (previous)
        for (const Binding& old : previous->bindings_) {
            if (!old.hasBind) continue;
            Binding& binding = bindings_[static_cast<size_t>(BindingFor(old.path))];
            // BindingFor has just read the bone's current, perhaps animated, pose as its bind
            // pose. The older one replaces it, but only for the same object; another object under
            // that path keeps its own.
            if (binding.found && binding.target.id() == old.target.id()) binding.bind = old.bind;
        }
    // Bind every clip the controller names as things stand, so that the bones are found up front.
    for (Layer& layer : layers_)
        for (StateSlot& state : layer.states)
            for (Motion& motion : state.motions)
                Refresh(motion);
}

void AnimatorPlayback::SetLayerWeight(int layer, float weight) {
    // Update skips a layer at weight 0 and takes the pose unblended at 1. The index is not checked
    // and must name an existing layer.
    layers_[static_cast<size_t>(layer)].weight = Clamp01(weight);
}

// ---- Parameters --------------------------------------------------------------------------------------

void AnimatorPlayback::CacheParameters() {
    // Remembering the version lets Update skip all these name lookups until the animator's count
    // changes.
    valuesVersion_ = animator_.valuesVersion_;
    auto lookup = [this](const std::string& name) -> const Animator::Value* {
        const auto it = animator_.values_.find(name);
        return it == animator_.values_.end() ? nullptr : &it->second;
    };
    auto fill = [&](const AnimatorController::Transition& t, std::vector<const Animator::Value*>& out) {
        out.clear();
        for (const AnimatorController::Condition& c : t.conditions) {
            const Animator::Value* v = lookup(c.parameter);
            // Null entries are kept so that Holds can pair values with conditions by index. A
            // parameter that is missing or of another type becomes null, which makes its
            // transition fail.
            out.push_back(v && v->type == c.type ? v : nullptr);
        }
    };
    for (size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorController::Layer& data = Data(l);
        Layer& layer = layers_[l];
        for (size_t t = 0; t < data.anyStateTransitions.size(); ++t)
            fill(data.anyStateTransitions[t], layer.anyValues[t]);
        for (size_t s = 0; s < data.states.size(); ++s) {
            for (size_t t = 0; t < data.stateTransitions[s].size(); ++t)
                fill(data.stateTransitions[s][t], layer.stateValues[s][t]);
            const Animator::Value* v =
                data.states[s].isBlendTree ? lookup(data.states[s].blendParameter) : nullptr;
            // A blend parameter counts only as a float. With null here, EvaluateState blends at 0
            // and StateLength uses the first motion.
            layer.states[s].blendValue = v && v->type == Type::Float ? v : nullptr;
        }
    }
}

// All conditions must hold, so a transition without any passes at once and depends on its exit
// time alone, if it has one. Triggers are only read here; Fire consumes them once the transition
// is chosen, so a trigger paired with a failing condition is not used up.
bool AnimatorPlayback::Holds(const AnimatorController::Transition& t,
                             const std::vector<const Animator::Value*>& values) const {
    for (size_t i = 0; i < t.conditions.size(); ++i) {
        const AnimatorController::Condition& c = t.conditions[i];
        const Animator::Value* v = values[i];
        if (!v) return false;
        bool holds = false;
        switch (c.mode) {
        case Mode::True: holds = v->b; break;
        case Mode::False: holds = !v->b; break;
        case Mode::Trigger: holds = v->b; break;
        case Mode::Equals: holds = v->i == c.value; break;
        case Mode::NotEqual: holds = v->i != c.value; break;
        // Both comparisons are strict: against a threshold of 0.5, a float of exactly 0.5 is
        // neither greater nor less. Integers compare with value instead of threshold.
        case Mode::Greater: holds = c.type == Type::Float ? v->f > c.threshold : v->i > c.value; break;
        case Mode::Less: holds = c.type == Type::Float ? v->f < c.threshold : v->i < c.value; break;
        }
        if (!holds) return false;
    }
    return true;
}

// ---- Bones -------------------------------------------------------------------------------------------

int AnimatorPlayback::BindingFor(const std::string& path) {
    // Bindings are never removed or reordered, so an index given out here stays valid in every
    // motion's trackBinding.
    if (const auto it = bindingOf_.find(path); it != bindingOf_.end()) return it->second;
    const int index = static_cast<int>(bindings_.size());
    bindings_.push_back(Binding{path, {}, nullptr, {}, false, false, false});
    bindingOf_.emplace(path, index);
    // This comes before the resizing because Resize fills the new slot from the last binding's
    // bind pose.
    BindOne(bindings_.back());
    // A swapped clip can name a new bone in the middle of sampling. Growing every pose at once
    // keeps loops over bindings_.size() in range, but references to single bindings or bones do
    // not survive this call.
    for (Pose* pose : {&target_, &source_, &blend_, &final_})
        Resize(*pose);
    for (Layer& layer : layers_) {
        Resize(layer.pose);
        Resize(layer.snapshot);
    }
    return index;
}

void AnimatorPlayback::Resize(Pose& pose) const {
    const size_t n = bindings_.size();
    // Existing entries stay as they are. Bindings arrive one at a time, so the only new entry is
    // the last binding's.
    pose.bones.resize(n, bindings_.empty() ? BonePose{} : bindings_.back().bind);
    pose.touched.resize(n, 0);
}

// Has to run before a pose is sampled into, since SampleMotion writes only the channels its clip
// animates and the rest must read as bind pose.
void AnimatorPlayback::ResetPose(Pose& pose) const {
    for (size_t i = 0; i < bindings_.size(); ++i)
        pose.bones[i] = bindings_[i].bind;
    std::fill(pose.touched.begin(), pose.touched.end(), uint8_t{0});
}

void AnimatorPlayback::CheckBindings() {
    for (const Binding& b : bindings_) {
        // Missing bones are skipped, or a single one would force a full rebind every frame. They
        // get another try whenever something else sets rebind_.
        if (!b.found) continue;
        const Transform* t = b.target.Get();
        if (!t || t->parent() != b.parent) {
            rebind_ = true;
            return;
        }
    }
}

void AnimatorPlayback::Bind() {
    rebind_ = false;
    for (Binding& b : bindings_)
        BindOne(b);
}

void AnimatorPlayback::BindOne(Binding& b) {
    Transform& root = animator_.transform();
    Transform* t = root.Find(b.path);
    // The animator's own transform counts as not found, so a clip cannot move it.
    if (!t || t == &root) {
        b.found = false;
        b.target.Reset();
        // The flag keeps repeated rebinds quiet. Finding the bone clears it, so a later loss is
        // reported again.
        if (!b.warned) {
            b.warned = true;
            Log::Warning("animator on '", animator_.gameObject().name(), "': no bone '", b.path, "'");
        }
        return;
    }
    // A bone seen before keeps its bind pose; a new object (a swapped body) brings its own.
    if (!b.hasBind || b.target.id() != t->id()) {
        b.bind = BonePose{t->localRotation(), t->localPosition()};
        b.hasBind = true;
    }
    b.target = t;
    b.parent = t->parent();
    b.found = true;
    b.warned = false;
}

// ---- Clips -------------------------------------------------------------------------------------------

void AnimatorPlayback::Refresh(Motion& motion) {
    std::string_view wanted = *motion.placeholder;
    if (!wanted.empty()) {
        const auto& map = animator_.overrides_.overrides;
        if (const auto it = map.find(wanted); it != map.end()) wanted = it->second.name;
    }
    // A name that failed to load also returns here, so loading is not retried until the resolved
    // name changes.
    if (motion.resolved && wanted == motion.clipName) return;
    motion.resolved = true;
    motion.clipName.assign(wanted);
    motion.clip.reset();
    motion.error.clear();
    motion.trackBinding.clear();
    if (wanted.empty()) return;
    auto loaded = LoadAnimationClip(motion.clipName);
    if (!loaded) {
        // Said when the state plays, not now: a placeholder may get its clip before it is needed.
        motion.error = loaded.error().message;
        return;
    }
    motion.clip = std::move(loaded).value();
    // trackBinding runs parallel to the clip's tracks, which lets SampleMotion go from track to
    // bone without a path lookup.
    motion.trackBinding.reserve(motion.clip->tracks.size());
    for (const AnimationClip::Track& track : motion.clip->tracks)
        motion.trackBinding.push_back(BindingFor(track.path));
}

// Seconds one pass of the state takes, the unit behind exit times, offsets and normalized time.
// Without a loaded clip it is 1, so those then count in plain seconds. The call to Refresh means
// that asking for a length may load a clip.
float AnimatorPlayback::StateLength(size_t layer, int state) {
    StateSlot& slot = layers_[layer].states[static_cast<size_t>(state)];
    const AnimatorController::State& data = Data(layer).states[static_cast<size_t>(state)];
    size_t pick = 0;
    if (data.isBlendTree && slot.blendValue) {
        // The motion nearest the parameter gives the state its length.
        const float v = slot.blendValue->f;
        // With thresholds 0, 2 and 6 and a parameter of 3, the distances are 3, 1 and 3, so the
        // second motion is picked. On a tie the strict comparison keeps the earlier one.
        for (size_t m = 1; m < data.motions.size(); ++m)
            if (std::abs(data.motions[m].threshold - v) < std::abs(data.motions[pick].threshold - v))
                pick = m;
    }
    Motion& motion = slot.motions[pick];
    Refresh(motion);
    return motion.clip ? motion.clip->length : 1.0f;
}

void AnimatorPlayback::SampleMotion(Motion& motion, const AnimatorController::State& state, float time,
                                    Pose& out) {
    Refresh(motion);
    const AnimationClip* clip = motion.clip.get();
    if (!clip) {
        // insert tells whether the name was new to the set, so a broken clip is not logged again
        // on each frame.
        if (!motion.error.empty() && animator_.warned_.insert("clip:" + motion.clipName).second)
            Log::Warning("animator on '", animator_.gameObject().name(), "': ", motion.error);
        return;
    }
    // The state's own setting wins; the clip's loop flag counts only under FromClip.
    const bool looping = state.loop == AnimatorController::State::Loop::FromClip
                             ? clip->loop
                             : state.loop == AnimatorController::State::Loop::Loop;
    const float t = clip->ClipTime(time, looping);
    for (size_t i = 0; i < clip->tracks.size(); ++i) {
        const AnimationClip::Track& track = clip->tracks[i];
        const size_t b = static_cast<size_t>(motion.trackBinding[i]);
        // A track may animate just one channel; the other keeps the value from ResetPose.
        if (!track.rotation.empty()) out.bones[b].rotation = clip->SampleRotation(track, t);
        if (!track.position.empty()) out.bones[b].position = clip->SamplePosition(track, t);
        out.touched[b] = 1;
    }
}

// ---- Evaluation --------------------------------------------------------------------------------------

void AnimatorPlayback::EvaluateState(size_t layer, int state, float time, Pose& out) {
    ResetPose(out);
    StateSlot& slot = layers_[layer].states[static_cast<size_t>(state)];
    const AnimatorController::State& data = Data(layer).states[static_cast<size_t>(state)];
    if (!data.isBlendTree) {
        SampleMotion(slot.motions[0], data, time, out);
        return;
    }
    const float v = slot.blendValue ? slot.blendValue->f : 0.0f;
    const auto& motions = data.motions;
    size_t a = 0, b = 0;
    float w = 0.0f;
    // Outside the threshold range the nearest end motion plays alone; nothing is extrapolated.
    if (v <= motions.front().threshold) {
        a = b = 0;
    } else if (v >= motions.back().threshold) {
        a = b = motions.size() - 1;
    } else {
        // With v strictly between the end thresholds, b stops inside the list and at 1 or more.
        // For thresholds 0, 2 and 6 and v = 3, b is 2, a is 1 and w is (3 - 2) / (6 - 2) = 0.25.
        while (b < motions.size() && motions[b].threshold <= v)
            ++b;
        a = b - 1;
        w = (v - motions[a].threshold) / (motions[b].threshold - motions[a].threshold);
    }
    SampleMotion(slot.motions[a], data, time, out);
    if (a == b || w <= 0.0f) return;
    ResetPose(blend_);
    SampleMotion(slot.motions[b], data, time, blend_);
    for (size_t i = 0; i < bindings_.size(); ++i) {
        // A bone moved by only one of the two motions still blends; the other side supplies its
        // bind pose.
        if (!out.touched[i] && !blend_.touched[i]) continue;
        out.bones[i].rotation = SlerpUnclamped(out.bones[i].rotation, blend_.bones[i].rotation, w);
        out.bones[i].position = kt::Lerp(out.bones[i].position, blend_.bones[i].position, w);
        out.touched[i] = 1;
    }
}

// Sets up the fade and switches state. The old state and its time must be saved before current and
// time are overwritten at the end.
void AnimatorPlayback::Fire(size_t l, const AnimatorController::Transition& t) {
    Layer& layer = layers_[l];
    for (const AnimatorController::Condition& c : t.conditions)
        if (c.mode == Mode::Trigger) animator_.ConsumeTrigger(c.parameter);
    if (t.duration > 0.0f) {
        if (layer.fading) {
            // Interrupted: continue from the pose shown last frame, whatever it was blended from.
            layer.snapshot.bones = layer.pose.bones;
            layer.snapshot.touched = layer.pose.touched;
            layer.fromSnapshot = true;
        } else {
            layer.source = layer.current;
            layer.sourceTime = layer.time;
            layer.fromSnapshot = false;
        }
        layer.fading = true;
        layer.fadeElapsed = 0.0f;
        layer.fadeDuration = t.duration;
    } else {
        // A transition without duration is a cut, and also ends a fade already running.
        layer.fading = false;
    }
    layer.current = t.to;
    // The offset is a share of the new state's length: 0.25 into a state of 2 seconds starts at
    // 0.5.
    layer.time = t.offset * StateLength(l, t.to);
}

// At most one transition fires per layer and frame. It fires before the clocks move, so the new
// state already receives this frame's time.
void AnimatorPlayback::Step(size_t l, float dt) {
    Layer& layer = layers_[l];
    const AnimatorController::Layer& data = Data(l);

    const AnimatorController::Transition* chosen = nullptr;
    for (size_t i = 0; i < data.anyStateTransitions.size() && !chosen; ++i) {
        const AnimatorController::Transition& t = data.anyStateTransitions[i];
        if (t.to == layer.current && !t.canTransitionToSelf) continue;
        if (Holds(t, layer.anyValues[i])) chosen = &t;
    }
    if (!chosen) {
        const auto& list = data.stateTransitions[static_cast<size_t>(layer.current)];
        const auto& values = layer.stateValues[static_cast<size_t>(layer.current)];
        // Negative means not computed yet; the length is looked up only once a transition with an
        // exit time is reached.
        float normalized = -1.0f;
        for (size_t i = 0; i < list.size() && !chosen; ++i) {
            const AnimatorController::Transition& t = list[i];
            if (t.hasExitTime) {
                if (normalized < 0.0f) normalized = layer.time / StateLength(l, layer.current);
                // Layer time is not wrapped, so a looping state stays past its exit time: 3
                // seconds into a state of 2 gives 1.5, which passes an exit time of 0.9.
                if (normalized < t.exitTime) continue;
            }
            if (Holds(t, values[i])) chosen = &t;
        }
    }
    if (chosen) Fire(l, *chosen);

    layer.time += dt * data.states[static_cast<size_t>(layer.current)].speed;
    if (layer.fading) {
        // A snapshot is a still pose and has no clock to advance.
        if (!layer.fromSnapshot)
            layer.sourceTime += dt * data.states[static_cast<size_t>(layer.source)].speed;
        layer.fadeElapsed += dt;
        if (layer.fadeElapsed >= layer.fadeDuration) layer.fading = false;
    }

    // The layer's pose: its state, cross-faded from where it came from.
    Pose& out = layer.pose;
    EvaluateState(l, layer.current, layer.time, out);
    if (!layer.fading) return;
    const Pose* from = &layer.snapshot;
    if (!layer.fromSnapshot) {
        // The source goes to source_ rather than blend_, because EvaluateState may itself use
        // blend_ for a blend tree.
        EvaluateState(l, layer.source, layer.sourceTime, source_);
        from = &source_;
    }
    // Fire starts a fade only with a positive duration, so this never divides by zero. At 0.05 of
    // 0.25 seconds w is 0.2, still mostly the old pose.
    const float w = layer.fadeElapsed / layer.fadeDuration;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        if (!out.touched[i] && !from->touched[i]) continue;
        out.bones[i].rotation = SlerpUnclamped(from->bones[i].rotation, out.bones[i].rotation, w);
        out.bones[i].position = kt::Lerp(from->bones[i].position, out.bones[i].position, w);
        out.touched[i] = 1;
    }
}

void AnimatorPlayback::Update(float dt) {
    if (valuesVersion_ != animator_.valuesVersion_) CacheParameters();
    CheckBindings();
    if (rebind_) Bind();

    // Mixing starts from the bind pose, so a lone override layer at weight 0.5 shows halfway
    // between bind pose and its own.
    ResetPose(final_);
    for (size_t l = 0; l < layers_.size(); ++l) {
        // Layers at weight 0 are stepped too, so their state machines keep time and take
        // transitions while they are invisible.
        Step(l, dt);
        const Layer& layer = layers_[l];
        const float w = layer.weight;
        if (w <= 0.0f) continue;
        const bool additive = Data(l).blending == AnimatorController::Layer::Blending::Additive;
        for (size_t i = 0; i < bindings_.size(); ++i) {
            if (!layer.pose.touched[i]) continue;
            BonePose& result = final_.bones[i];
            const BonePose& pose = layer.pose.bones[i];
            if (additive) {
                const BonePose& bind = bindings_[i].bind;
                // The rotation that leads from bind pose to layer pose. Multiplied on the right of
                // a result still at bind pose, the full delta gives exactly the layer's pose.
                const glm::quat delta = glm::inverse(bind.rotation) * pose.rotation;
                result.rotation = glm::normalize(result.rotation *
                                                 (w >= 1.0f ? delta : SlerpUnclamped(kIdentity, delta, w)));
                // With a bind height of 1, a pose height of 1.5 and weight 0.5, this adds 0.25.
                result.position += (pose.position - bind.position) * w;
            } else if (w >= 1.0f) {
                result = pose;
            } else {
                result.rotation = SlerpUnclamped(result.rotation, pose.rotation, w);
                result.position = kt::Lerp(result.position, pose.position, w);
            }
            final_.touched[i] = 1;
        }
    }

    for (size_t i = 0; i < bindings_.size(); ++i) {
        if (!final_.touched[i] || !bindings_[i].found) continue;
        Transform* t = bindings_[i].target.Get();
        if (!t) continue;
        const BonePose& pose = final_.bones[i];
        // The comparisons spare the setter calls for bones that already have this pose.
        if (t->localRotation() != pose.rotation) t->SetLocalRotation(pose.rotation);
        if (t->localPosition() != pose.position) t->SetLocalPosition(pose.position);
    }
}

// Not wrapped: a looping state goes past 1, and 2.5 means halfway through the third pass.
float AnimatorPlayback::NormalizedTime(int layer) {
    const Layer& l = layers_[static_cast<size_t>(layer)];
    return l.time / StateLength(static_cast<size_t>(layer), l.current);
}

// Jumps without a fade and drops a running one. Bones move at the next Update, which tests the new
// state's transitions before sampling it. Both indices must be valid.
void AnimatorPlayback::Play(int layer, int state, float normalizedTime) {
    Layer& l = layers_[static_cast<size_t>(layer)];
    l.current = state;
    l.fading = false;
    l.time = normalizedTime * StateLength(static_cast<size_t>(layer), state);
}

} // namespace kt
