// Widens the settings panel to its longest label: the background and every item grow by as much as the
// widest of `texts` exceeds `baseTextWidth`; they never shrink below their base widths. Heights stay.
//
// Enabling the component marks a refresh for its next frame; `DelayedRefresh` (bound to the controls
// that change a label, such as the language button) refreshes two frames later, once the texts have
// been laid out in their new words. Widths are in canvas units.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <vector>

namespace kt {

class RectTransform;

class SettingsMenuScaler : public Component {
public:
    Ref<RectTransform> background;
    std::vector<Ref<RectTransform>> items;
    std::vector<Ref<RectTransform>> texts;
    float baseTextWidth = 302.0f; // canvas units, the label width the base widths were drawn for
    float baseBGWidth = 540.0f;   // canvas units
    float baseItemWidth = 480.0f; // canvas units
    bool refreshDirty = false;

    void OnEnable() override;
    void Update() override;

    void Refresh();
    // Stops any refresh this component has pending and refreshes two frames from now.
    void DelayedRefresh();

private:
    Routine RefreshAfterTwoFrames();
};

} // namespace kt
