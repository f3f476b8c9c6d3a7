/*
 * Steps through the script's segments and turns each tick into engine input. Next does the work:
 * it moves the cursor (segment_, tick_) to a segment with ticks left, does the segment's one-time
 * work on its first tick, then on each tick sets the held keys and gives the device its frame.
 * previous_ and keysHeld_ carry over from frame to frame, and edges and key events are worked out
 * against them. The one-time work acts on Engine::Current(), so the scene must be loaded by then,
 * and its first failure ends the call before the cursor moves.
 */
#include "app/ride/ScriptPlayer.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedDevice.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/FieldReader.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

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
    // An unknown component name leaves component null and ends in the same error as an object
    // without it. A component of a derived type matches too; of several matches the first in the
    // object's order is taken.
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
    // Comes last, so that the component sees both the new value and the objects it refers to.
    component->OnValidate();
    return Success();
}

// Goes up the parents and puts each name in front: Play under Menu under Canvas gives
// "Canvas/Menu/Play".
std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// The handler a pointer at `p` reaches, as the interface routes it: the first enabled pointer handler
// on the topmost graphic's object or its ancestors inside its canvas.
Component* HandlerAt(const UiSystem& ui, glm::vec2 p, Graphic** hit) {
    // hit is set even when no handler is found, so that the caller can tell a spot with nothing
    // drawn from a covered one.
    Graphic* g = ui.Raycast(p);
    *hit = g;
    if (!g) return nullptr;
    // The Canvas test comes after the handler test, so a handler on the canvas object itself still
    // counts and one above it does not.
    for (Transform* t = &g->transform(); t; t = t->parent()) {
        for (const auto& component : t->gameObject().components())
            if (dynamic_cast<PointerHandler*>(component.get()) && component->isActiveAndEnabled())
                return component.get();
        if (t->gameObject().GetComponent<Canvas>()) break;
    }
    return nullptr;
}

// Queues a click on the control at an object path, or says why it would not reach it.
Status QueueClick(const std::string& path, const std::string& pointer, const JsonSource& source) {
    const std::string where = source.Where(pointer) + ": click on '" + path + "'";
    GameObject* object = Engine::Current().world().Find(path);
    if (!object) return LoadError{where + ": no such object in the scene"};
    auto* rect = object->GetComponent<RectTransform>();
    if (!rect) return LoadError{where + ": the object is not an interface element"};
    if (!object->activeInHierarchy()) return LoadError{where + ": the object is not active"};
    UiSystem& ui = Engine::Current().Service<UiSystem>();
    // Field sets of the same frame may just have moved or shown the control; without a new layout
    // the centre could be out of date.
    ui.LayoutNow();
    const glm::vec2 centre = rect->screenCenter();
    const auto at = [&] {
        return " at (" + std::to_string(static_cast<int>(std::lround(centre.x))) + ", " +
               std::to_string(static_cast<int>(std::lround(centre.y))) + ")";
    };
    Graphic* hit = nullptr;
    Component* handler = HandlerAt(ui, centre, &hit);
    // The handler must sit on the named object itself. A button's label may be what is hit, since
    // the walk up from it reaches the button, but a path naming a label without a handler of its
    // own is refused.
    if (!handler || &handler->gameObject() != object) {
        if (!hit) return LoadError{where + ": nothing of the interface is drawn" + at()};
        return LoadError{where + ": '" + PathOf(hit->gameObject()) + "' covers it" + at()};
    }
    if (auto* control = dynamic_cast<Selectable*>(handler); control && !control->IsInteractable())
        return LoadError{where + ": the control is not interactable"};
    ui.PointerDown(UiSystem::kMousePointer, centre);
    ui.PointerUp(UiSystem::kMousePointer, centre);
    return Success();
}

} // namespace

// Sends only the differences from the keys held so far: with P and R held, and P and Return
// wanted, R is released, Return is pressed and P gets no event.
void ScriptPlayer::HoldKeys(const std::vector<Key>& keys) {
    if (keys.empty() && keysHeld_.empty()) return;
    InputSystem& input = Engine::Current().Service<InputSystem>();
    for (Key key : keysHeld_)
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) input.InjectKey(key, false);
    for (Key key : keys)
        if (std::find(keysHeld_.begin(), keysHeld_.end(), key) == keysHeld_.end()) input.InjectKey(key, true);
    keysHeld_ = keys;
}

void ScriptPlayer::SetDevices() const {
    if (script_.touch) Engine::Current().Service<Platform>().touchInput = true;
    if (script_.controller)
        Engine::Current().Service<InputSystem>().scriptedDevice().SetController(ControllerType::Joystick);
}

void ScriptPlayer::WriteSettings(SettingsStore& settings) const {
    for (const auto& [key, value] : script_.settings.items()) {
        // Integers are tested first because is_number is true for them too: 1 goes to SetInt, 1.0
        // to SetFloat. What remains is a string, as ParseSimScript refuses other types.
        if (value.is_number_integer())
            settings.SetInt(key, value.get<int>());
        else if (value.is_number())
            settings.SetFloat(key, value.get<float>());
        else
            settings.SetString(key, value.get<std::string>());
    }
}

void ScriptPlayer::SkipEmpty() {
    // tick_ counts the frames already given out, so a segment of 2 ticks is left on the call after
    // its second frame. A segment of 0 ticks meets the test at once, and the loop passes several
    // in a row.
    while (segment_ < script_.segments.size() && tick_ >= script_.segments[segment_].ticks) {
        ++segment_;
        tick_ = 0;
    }
}

// Looks ahead without moving the cursor. Only the current segment has used ticks; later ones count
// from 0. With segments of 2 and 0 ticks and 2 frames played, neither has a frame left, so the
// script is done.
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
    if (first) {
        // Field sets go before the interface steps, so that a click is checked against the scene
        // they leave.
        for (const SimFieldSet& set : segment.set)
            if (Status s = ApplyFieldSet(set, script_.source); !s) return s.error();
        if (!segment.click.empty())
            if (Status s = QueueClick(segment.click, segment.clickPointer, script_.source); !s)
                return s.error();
        // Submit and Cancel as pressed on the keyboard: a press the interface uses does not reach the
        // actions bound to Return or Escape.
        if (segment.navigateX != 0 || segment.navigateY != 0 || segment.submit || segment.cancel) {
            UiSystem& ui = Engine::Current().Service<UiSystem>();
            if (segment.navigateX != 0 || segment.navigateY != 0)
                ui.Navigate(segment.navigateX, segment.navigateY);
            if (segment.submit) ui.Submit(PressSource::OfKey(Key::Return));
            if (segment.cancel) ui.Cancel(PressSource::OfKey(Key::Escape));
        }
        for (const SimUiStep& step : segment.ui) {
            UiSystem& ui = Engine::Current().Service<UiSystem>();
            switch (step.kind) {
            case SimUiStep::Kind::Click:
                // The layout a click is checked against is this frame's start; a step before it in the
                // same frame has not acted yet, so a control it would show cannot be clicked here.
                if (Status s = QueueClick(step.click, step.pointer, script_.source); !s) return s.error();
                break;
            case SimUiStep::Kind::Navigate: ui.Navigate(step.dx, step.dy); break;
            case SimUiStep::Kind::Submit: ui.Submit(PressSource::OfKey(Key::Return)); break;
            case SimUiStep::Kind::Cancel: ui.Cancel(PressSource::OfKey(Key::Escape)); break;
            }
        }
    }
    // Runs on each tick, but after a segment's first one the list is unchanged and no key event is
    // sent.
    HoldKeys(segment.keys);
    FrameInput frame = SimScript::FrameOf(segment, first, previous_);
    device.SetFrame(frame);
    previous_ = std::move(frame);
    // Reached only when the steps above worked. After an error on a first tick, tick_ stays 0 and
    // another call would start the field sets again, so the caller has to stop.
    ++tick_;
    return segment.dt;
}

} // namespace kt
