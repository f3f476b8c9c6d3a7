#include "engine/render/RenderSettings.h"

#include "engine/scene/Reflect.h"

namespace kt {

KT_COMPONENT(RenderSettings) {
    t.Field("ambientColor", &RenderSettings::ambientColor);
    t.Field("fog", &RenderSettings::fog);
    t.Field("fogColor", &RenderSettings::fogColor);
    t.Field("fogStart", &RenderSettings::fogStart);
    t.Field("fogEnd", &RenderSettings::fogEnd);
    t.Field("skyTopColor", &RenderSettings::skyTopColor);
    t.Field("skyHorizonColor", &RenderSettings::skyHorizonColor);
    t.Field("skyGroundColor", &RenderSettings::skyGroundColor);
}

} // namespace kt
