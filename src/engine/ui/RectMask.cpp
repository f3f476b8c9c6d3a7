/*
 * Registers the mask, which has no fields of its own.
 */
#include "engine/ui/RectMask.h"

#include "engine/scene/Reflect.h"

namespace kt {

KT_COMPONENT(RectMask) {}

} // namespace kt
