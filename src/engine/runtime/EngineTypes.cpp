// Registration of the core's own component types.
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"

namespace kt {

KT_COMPONENT(Transform) {}

} // namespace kt
