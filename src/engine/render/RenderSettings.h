// A scene's environment: ambient light, fog and sky. The renderer uses the first enabled one; a scene
// without one gets these defaults.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderRegistry.h"

namespace kt {

class RenderSettings : public Component {
public:
    Color ambientColor{0.42f, 0.45f, 0.52f, 1.0f};
    bool fog = true;
    Color fogColor{0.72f, 0.80f, 0.90f, 1.0f};
    float fogStart = 40.0f; // metres: linear fog from start to end
    float fogEnd = 220.0f;
    Color skyTopColor{0.25f, 0.47f, 0.85f, 1.0f};
    Color skyHorizonColor{0.72f, 0.80f, 0.90f, 1.0f};
    Color skyGroundColor{0.36f, 0.36f, 0.34f, 1.0f};

    void OnEnable() override;
    void OnDisable() override;

    RenderSequence renderSequence;
};

} // namespace kt
