#include "app/ride/ScriptPlayer.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedDevice.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/FieldReader.h"
#include "engine/services/SettingsStore.h"

namespace kt {

namespace {

// Sets an editor field from the script, through the same registry and checks as the scene loader.
Status ApplyFieldSet(const SimFieldSet& set, const JsonSource& source) {
    const Json& value = source.root().at(Json::json_pointer(set.pointer));
    GameObject* object = Engine::Current().world().Find(set.objectPath);
    if (!object)
        return LoadError{source.Where(set.pointer) + ": no object '" + set.objectPath + "' in the scene"};
    const TypeInfo* type = TypeRegistry::Global().Find(set.component);
    Component* component = nullptr;
    if (type)
        for (const auto& c : object->components())
            if (c->typeInfo() && c->typeInfo()->IsA(*type)) {
                component = c.get();
                break;
            }
    if (!component)
        return LoadError{source.Where(set.pointer) + ": object '" + set.objectPath + "' has no component '" +
                         set.component + "'"};
    const TypeInfo* owner = nullptr;
    const FieldInfo* field = component->typeInfo()->FindField(set.field, &owner);
    FieldReader reader(source);
    reader.SetPointer(set.pointer);
    reader.SetSubject("object '" + set.objectPath + "' component '" + set.component + "' field '" +
                      set.field + "'");
    if (!field) {
        reader.Fail("unknown field");
        return LoadError{*reader.error()};
    }
    if (!field->read(owner->fromComponent(component), value, reader)) return LoadError{*reader.error()};
    // References in a value resolve against the live scene.
    for (PendingReference& ref : reader.pending()) {
        GameObject* target = Engine::Current().world().Find(ref.path);
        Object* picked = target ? ref.pick(*target) : nullptr;
        if (!picked) return LoadError{ref.where + ": no " + ref.wanted + " at '" + ref.path + "'"};
        ref.assign(picked);
    }
    component->OnValidate();
    return Success();
}

} // namespace

void ScriptPlayer::WriteSettings(SettingsStore& settings) const {
    for (const auto& [key, value] : script_.settings.items()) {
        if (value.is_number_integer())
            settings.SetInt(key, value.get<int>());
        else if (value.is_number())
            settings.SetFloat(key, value.get<float>());
        else
            settings.SetString(key, value.get<std::string>());
    }
}

void ScriptPlayer::SkipEmpty() {
    while (segment_ < script_.segments.size() && tick_ >= script_.segments[segment_].ticks) {
        ++segment_;
        tick_ = 0;
    }
}

bool ScriptPlayer::done() const {
    for (size_t i = segment_; i < script_.segments.size(); ++i)
        if ((i == segment_ ? tick_ : 0) < script_.segments[i].ticks) return false;
    return true;
}

Result<double> ScriptPlayer::Next(ScriptedDevice& device) {
    SkipEmpty();
    if (segment_ >= script_.segments.size()) return LoadError{"the script has no more frames"};
    const SimSegment& segment = script_.segments[segment_];
    const bool first = tick_ == 0;
    if (first)
        for (const SimFieldSet& set : segment.set)
            if (Status s = ApplyFieldSet(set, script_.source); !s) return s.error();
    FrameInput frame = SimScript::FrameOf(segment, first, previous_);
    device.SetFrame(frame);
    previous_ = std::move(frame);
    ++tick_;
    return segment.dt;
}

} // namespace kt
