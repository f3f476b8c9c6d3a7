// Shows the touch controls only where the player uses touch, and desktop-only objects elsewhere.
//
// When it wakes (before anything under it starts) it reads the platform's `touchInput` flag (set on
// phones and by `kickturn --touch`): with touch it shows `touchObj` and hides `nonTouchObj`, without it
// the reverse. Either may be empty, or this component's own object (the touch canvas hides itself on a
// desktop, so its controls never start there). The flag is read once: it does not change while the
// game runs.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class GameObject;

class TouchSensitiveObject : public Component {
public:
    Ref<GameObject> touchObj;    // shown with touch input
    Ref<GameObject> nonTouchObj; // shown without it

    // Shows and hides the two by the platform's flag.
    void UpdateObjects();

    void Awake() override;
};

} // namespace kt
