// Shows and hides an object from data: the operations "Show", "Hide" and "Toggle" set the active flag
// of `target` (its own object when empty), so that a button's onClick or a canvas's onCancel can open
// and close a page without a component of its own:
//
//     {"type": "ActiveToggle", "fields": {"target": "Menu/SettingsPage"}}
//     "onClick": [{"target": "Menu", "component": "ActiveToggle", "operation": "Show"}]
//
// A target that was set and has been destroyed is left alone (the toggle's own object does not stand
// in for a page that is gone). Data calls reach a component whose object is inactive, so a toggle can
// show its own object again after hiding it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class GameObject;

class ActiveToggle final : public Component {
public:
    Ref<GameObject> target; // empty: this object

    void Show() { Set(true); }
    void Hide() { Set(false); }
    void Toggle();

private:
    GameObject* Target() const;
    void Set(bool active);
};

} // namespace kt
