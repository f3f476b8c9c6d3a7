// Applies the stored volumes, full screen and frame-rate cap at the start of its scene (StoredSettings.h),
// after every Awake of the scene, so that the stored cap wins over a TargetFramerateManager's target.
// The settings page's root carries one, so every scene with the page applies them.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class SettingsApplier : public Component {
public:
    void Start() override;
};

} // namespace kt
