/*
 * Keeps an animator's table of named values and loads or replaces its controller on demand. Reset
 * builds the table from the animator's own parameters first, then the controller's, so the
 * animator's declaration wins a shared name. runtimeController rebuilds the asset and playback
 * when the wanted name differs from the last one tried; the layer and state calls go through it,
 * so a changed name takes effect at the next such call. Playback points into the table, and a
 * version number marks when those pointers are stale.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorPlayback.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"

namespace kt {

AnimationClipRef AnimatorOverrideController::Get(std::string_view placeholder) const {
    const auto it = overrides.find(placeholder);
    return it != overrides.end() ? it->second : AnimationClipRef{std::string(placeholder)};
}

// Defined here, where AnimatorPlayback is complete: the header only forward-declares it, and a
// unique_ptr cannot destroy an incomplete type.
Animator::Animator() = default;
Animator::~Animator() = default;

// Overwrites an entry of the same name, so the last of two equal names in `parameters` counts. A
// trigger starts set if defaultBool is true.
void Animator::Declare(const AnimatorParameter& p) {
    Value v{p.type};
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    v.b = p.defaultBool;
    values_[p.name] = v;
}

void Animator::Reset() {
    values_.clear();
    for (const AnimatorParameter& p : parameters)
        Declare(p);
    // Set before fetching the controller, so that a load started here declares its parameters
    // before playback is built. The loop below covers a controller already loaded, whose entries
    // the clear has just dropped.
    initialised_ = true;
    if (const AnimatorController* c = runtimeController())
        for (const AnimatorParameter& p : c->parameters)
            if (values_.find(p.name) == values_.end()) Declare(p);
    ++valuesVersion_;
}

void Animator::OnValidate() { Reset(); }

// Values set before waking survive, because the table is built here only if no earlier call built
// it.
void Animator::Awake() {
    if (!system_) {
        system_ = &EngineContext::Current().Service<AnimationSystem>();
        system_->Add(this);
    }
    if (!initialised_) Reset();
}

void Animator::OnDestroy() {
    // The system holds plain pointers, so the animator must leave its list before it goes away.
    if (system_) system_->Remove(this);
    system_ = nullptr;
}

const AnimatorController* Animator::runtimeController() {
    if (controller.empty()) {
        controllerAsset_.reset();
        // Forgotten too, so that naming the same controller later loads it again instead of
        // matching a dropped asset.
        loadedController_.clear();
        playback_.reset();
        return nullptr;
    }
    if (controller == loadedController_) return controllerAsset_.get();
    // Recorded before the load, so a failed name counts as tried: later calls return null without
    // loading or logging again.
    loadedController_ = controller;
    auto loaded = LoadAnimatorController(controller);
    if (!loaded) {
        Log::Error("animator on '", gameObject().name(), "': ", loaded.error().message);
        controllerAsset_.reset();
        playback_.reset();
        return nullptr;
    }
    controllerAsset_ = std::move(loaded).value();
    // Adds only missing names, so current values survive a controller change. Before the first
    // Reset this is skipped, as Reset declares them itself.
    if (initialised_) {
        bool added = false;
        for (const AnimatorParameter& p : controllerAsset_->parameters)
            if (values_.find(p.name) == values_.end()) {
                Declare(p);
                added = true;
            }
        if (added) ++valuesVersion_;
    }
    // The old playback stays alive until the new one has been constructed from its bind poses.
    std::unique_ptr<AnimatorPlayback> previous = std::move(playback_);
    playback_ = std::make_unique<AnimatorPlayback>(*this, controllerAsset_, previous.get());
    return controllerAsset_.get();
}

AnimatorPlayback* Animator::playback() {
    runtimeController();
    if (!initialised_) Reset();
    return playback_.get();
}

void Animator::SetController(std::string name) {
    controller = std::move(name);
    loadedController_.clear(); // the same name again restarts it too
    // Loading first lets the fetch inside Reset match the name and return early, so playback is
    // built once.
    runtimeController();
    Reset();
}

int Animator::GetLayerIndex(std::string_view layerName) {
    const AnimatorController* c = runtimeController();
    return c ? c->FindLayer(layerName) : -1;
}

namespace {
// Guards playback accessors that index without checks: with 2 layers, 0 and 1 pass, -1 and 2 fail.
bool HasLayer(AnimatorPlayback* p, int layer) { return p && layer >= 0 && layer < p->layerCount(); }
} // namespace

float Animator::GetLayerWeight(int layer) {
    AnimatorPlayback* p = playback();
    return HasLayer(p, layer) ? p->layerWeight(layer) : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    AnimatorPlayback* p = playback();
    if (HasLayer(p, layer)) p->SetLayerWeight(layer, weight);
}

std::string_view Animator::CurrentStateName(int layer) {
    AnimatorPlayback* p = playback();
    if (!HasLayer(p, layer)) return {};
    // The returned view points into the controller asset, so it must not outlive it.
    return p->controller()
        .layers[static_cast<size_t>(layer)]
        .states[static_cast<size_t>(p->currentState(layer))]
        .name;
}

bool Animator::IsInTransition(int layer) {
    AnimatorPlayback* p = playback();
    return HasLayer(p, layer) && p->isFading(layer);
}

float Animator::CurrentStateNormalizedTime(int layer) {
    AnimatorPlayback* p = playback();
    return HasLayer(p, layer) ? p->NormalizedTime(layer) : 0.0f;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    AnimatorPlayback* p = playback();
    if (!HasLayer(p, layer)) return;
    const int state = p->controller().FindState(layer, stateName);
    if (state < 0) {
        Log::Warning("animator on '", gameObject().name(), "': no state '", stateName, "' in layer ", layer);
        return;
    }
    p->Play(layer, state, normalizedTime);
}

void Animator::Rebind() {
    if (AnimatorPlayback* p = playback()) p->RequestRebind();
}

// Builds the table on first use, so setters work before Awake. A name warns once, whether it is
// undeclared or of another type.
Animator::Value* Animator::Find(std::string_view name, AnimatorParameter::Type type) {
    if (!initialised_) Reset();
    const auto it = values_.find(name);
    if (it == values_.end() || it->second.type != type) {
        if (warned_.insert(std::string(name)).second)
            Log::Warning("animator on '", gameObject().name(), "': no parameter '", name, "' of that type");
        return nullptr;
    }
    return &it->second;
}

// Being const, this neither builds the table nor warns; before the first Reset every name is
// missing.
const Animator::Value* Animator::Find(std::string_view name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Value* v = Find(name, AnimatorParameter::Type::Float)) v->f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Find(name, AnimatorParameter::Type::Int)) v->i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Find(name, AnimatorParameter::Type::Bool)) v->b = value;
}
void Animator::SetTrigger(std::string_view name) {
    if (Value* v = Find(name, AnimatorParameter::Type::Trigger)) v->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Find(name, AnimatorParameter::Type::Trigger)) v->b = false;
}

// Types are not converted: an Int holding 3 reads as 0 here.
float Animator::GetFloat(std::string_view name) const {
    const Value* v = Find(name);
    return v && v->type == AnimatorParameter::Type::Float ? v->f : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    const Value* v = Find(name);
    return v && v->type == AnimatorParameter::Type::Int ? v->i : 0;
}
bool Animator::GetBool(std::string_view name) const {
    const Value* v = Find(name);
    return v && v->type == AnimatorParameter::Type::Bool && v->b;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    const Value* v = Find(name);
    return v && v->type == AnimatorParameter::Type::Trigger && v->b;
}
// Tests and clears in one step, so of two calls after one SetTrigger only the first gets true.
bool Animator::ConsumeTrigger(std::string_view name) {
    const auto it = values_.find(name);
    if (it == values_.end() || it->second.type != AnimatorParameter::Type::Trigger || !it->second.b)
        return false;
    it->second.b = false;
    return true;
}
bool Animator::HasParameter(std::string_view name) const { return Find(name) != nullptr; }

void Animator::SetOverrideController(const AnimatorOverrideController* overrides) {
    // Kept apart from the contents, so an installed but empty set still counts as installed.
    hasOverrides_ = overrides != nullptr;
    overrides_ = overrides ? *overrides : AnimatorOverrideController{};
}

// These numbers repeat the enum's values in Animator.h and must change with them.
KT_ENUM(AnimatorParameter::Type, {"Float", 0}, {"Int", 1}, {"Bool", 2}, {"Trigger", 3})

KT_RECORD(AnimatorParameter) {
    t.Field("name", &AnimatorParameter::name);
    t.Field("type", &AnimatorParameter::type);
    t.Field("defaultFloat", &AnimatorParameter::defaultFloat);
    t.Field("defaultInt", &AnimatorParameter::defaultInt);
    t.Field("defaultBool", &AnimatorParameter::defaultBool);
}

KT_RECORD(AnimatorOverrideController) { t.Field("overrides", &AnimatorOverrideController::overrides); }
KT_ASSET_FOLDER(AnimatorOverrideController, "animation")

KT_COMPONENT(Animator) {
    t.Field("parameters", &Animator::parameters);
    t.Field("controller", &Animator::controller);
}

} // namespace kt
