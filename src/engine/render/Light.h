// The sun: a directional light shining along its object's forward axis (+Z of its rotation).
//
// The renderer uses the first enabled light it finds; with none, the scene is lit by ambient only.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderRegistry.h"

namespace kt {

class Light : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowDistance = 40.0f; // metres around the main camera's view that the shadow map covers

    void OnEnable() override;
    void OnDisable() override;

    RenderSequence renderSequence;
};

} // namespace kt
