// An on-screen readout of the rider's inner values, for tuning the ride.
//
// It follows the latest rider (`LatestInstance` before its first frame, then every rider that
// `OnNewController` announces) and each frame writes its speed, state, steering preload, the angle
// between the two axles' ground normals and the largest such angle seen, the pump's preload and the
// height of the current air into its labels. The largest angle is kept for as long as the readout
// lives, across respawns.
//
// The readout is for developers: `panel` (the labels' object) starts hidden and F3 (`kToggleKey`) shows
// and hides it. The component sits outside `panel`, so it keeps counting while the panel is hidden.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/Devices.h"

namespace kt {

class GameObject;
class PlayerMainController;
class Text;

class PlayerControllerDebug : public Component {
public:
    static constexpr Key kToggleKey = Key::F3;

    Ref<PlayerMainController> playerTarget;
    Ref<Text> speed;
    Ref<Text> state;
    Ref<Text> rotationPreload;
    Ref<Text> axleGroundNormalDif;
    Ref<Text> maxAxleGroundNormalDif;
    Ref<Text> pumpPreload;
    Ref<Text> airHeight;
    float axleGroundNormalDifBuffer = 0.0f; // degrees: the largest axle normal difference seen
    Ref<GameObject> panel;                  // what the toggle key shows and hides; empty: nothing

    void UpdateTarget(PlayerMainController* newTarget);

    void Start() override;
    void Update() override;
};

} // namespace kt
