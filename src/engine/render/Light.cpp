/*
 * Keeps a light in the current registry's list only while it is enabled, and names the fields that
 * reflection can reach.
 */
#include "engine/render/Light.h"

#include "engine/scene/Reflect.h"

namespace kt {

void Light::OnEnable() { RenderRegistry::Add(RenderRegistry::Current().lights, this); }
void Light::OnDisable() { RenderRegistry::Remove(RenderRegistry::Current().lights, this); }

KT_COMPONENT(Light) {
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("shadows", &Light::shadows);
    t.Field("shadowDistance", &Light::shadowDistance);
}

} // namespace kt
