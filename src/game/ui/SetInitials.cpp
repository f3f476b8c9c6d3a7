/*
 * Registers the fields of a component that only holds data.
 */
#include "game/ui/SetInitials.h"

#include "engine/scene/Reflect.h"

namespace kt {

KT_COMPONENT(SetInitials) {
    t.Field("CurrentPos", &SetInitials::CurrentPos);
    t.Field("CurrentScale", &SetInitials::CurrentScale);
}

} // namespace kt
