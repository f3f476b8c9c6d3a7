// One entry of a menu list (the level selection's tutorial and levels): four events that data wires to
// what the entry does and how it looks, and an optional lock sign.
//
// The list (MenuSelector) raises them: OnSelect / OnDeselect when the highlight comes to / leaves the
// entry, OnApply when the entry is chosen, OnObjDisable when the list is switched off while the entry
// is the selected one. Each operation below raises its event, so data may call them as well.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/DataEvent.h"

namespace kt {

class GameObject;

class MenuItem : public Component {
public:
    DataEvent OnApply;
    DataEvent OnSelect;
    DataEvent OnDeselect;
    DataEvent OnObjDisable;
    Ref<GameObject> lockObj; // the lock sign shown while the entry is locked; optional

    void Apply() { OnApply.Invoke(); }
    void Select() { OnSelect.Invoke(); }
    void Deselect() { OnDeselect.Invoke(); }
    void ToggleToDisable() { OnObjDisable.Invoke(); }
    // Shows `lockObj` if it is set. Nothing hides it again: the list's next enable decides afresh from
    // a freshly loaded page, whose lock signs start hidden.
    void Lock();
};

} // namespace kt
