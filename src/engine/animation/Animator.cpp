#include "engine/animation/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"

namespace kt {

AnimationClipRef AnimatorOverrideController::Get(std::string_view placeholder) const {
    const auto it = overrides.find(placeholder);
    return it != overrides.end() ? it->second : AnimationClipRef{std::string(placeholder)};
}

void Animator::Reset() {
    values_.clear();
    for (const AnimatorParameter& p : parameters) {
        Value v{p.type};
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        values_[p.name] = v;
    }
}

void Animator::OnValidate() { Reset(); }

Animator::Value* Animator::Find(std::string_view name, AnimatorParameter::Type type) {
    if (values_.empty() && !parameters.empty()) Reset();
    const auto it = values_.find(name);
    if (it == values_.end() || it->second.type != type) {
        if (warned_.insert(std::string(name)).second)
            Log::Warning("animator on '", gameObject().name(), "': no parameter '", name, "' of that type");
        return nullptr;
    }
    return &it->second;
}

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
bool Animator::ConsumeTrigger(std::string_view name) {
    const auto it = values_.find(name);
    if (it == values_.end() || it->second.type != AnimatorParameter::Type::Trigger || !it->second.b) return false;
    it->second.b = false;
    return true;
}
bool Animator::HasParameter(std::string_view name) const { return Find(name) != nullptr; }

void Animator::SetOverrideController(const AnimatorOverrideController* overrides) {
    hasOverrides_ = overrides != nullptr;
    overrides_ = overrides ? *overrides : AnimatorOverrideController{};
}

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
