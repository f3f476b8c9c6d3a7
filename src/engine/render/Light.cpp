#include "engine/render/Light.h"

#include "engine/scene/Reflect.h"

namespace kt {

KT_COMPONENT(Light) {
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("shadows", &Light::shadows);
    t.Field("shadowDistance", &Light::shadowDistance);
}

} // namespace kt
