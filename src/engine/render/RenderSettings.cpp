/*
 * Lists a scene's environment settings with the current engine while they are enabled, and
 * describes their fields to reflection by name.
 */
#include "engine/render/RenderSettings.h"

#include "engine/scene/Reflect.h"

namespace kt {

// Add finds the place by creation number and skips a component already listed, so a repeated
// enable changes nothing.
void RenderSettings::OnEnable() { RenderRegistry::Add(RenderRegistry::Current().settings, this); }
void RenderSettings::OnDisable() { RenderRegistry::Remove(RenderRegistry::Current().settings, this); }

KT_COMPONENT(RenderSettings) {
    t.Field("ambientColor", &RenderSettings::ambientColor);
    t.Field("fog", &RenderSettings::fog);
    t.Field("fogColor", &RenderSettings::fogColor);
    t.Field("fogStart", &RenderSettings::fogStart).Range(0, 100000, "m");
    t.Field("fogEnd", &RenderSettings::fogEnd).Range(0, 100000, "m");
    t.Field("skyTopColor", &RenderSettings::skyTopColor);
    t.Field("skyHorizonColor", &RenderSettings::skyHorizonColor);
    t.Field("skyGroundColor", &RenderSettings::skyGroundColor);
}

} // namespace kt
