/*
 * Switches on an entry's lock sign and registers its events and operations under the names that
 * scene data uses.
 */
#include "game/flow/MenuItem.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

namespace kt {

void MenuItem::Lock() {
    // An entry without a sign is left as it is; calling this twice has no further effect.
    if (GameObject* sign = lockObj.Get()) sign->SetActive(true);
}

KT_COMPONENT(MenuItem) {
    t.Field("OnApply", &MenuItem::OnApply);
    t.Field("OnSelect", &MenuItem::OnSelect);
    t.Field("OnDeselect", &MenuItem::OnDeselect);
    t.Field("OnObjDisable", &MenuItem::OnObjDisable);
    t.Field("lockObj", &MenuItem::lockObj);
    t.Operation("Apply", &MenuItem::Apply);
    t.Operation("Select", &MenuItem::Select);
    t.Operation("Deselect", &MenuItem::Deselect);
    t.Operation("ToggleToDisable", &MenuItem::ToggleToDisable);
    t.Operation("Lock", &MenuItem::Lock);
}

} // namespace kt
