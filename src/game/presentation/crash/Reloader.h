// The respawner: replaces the rider with a fresh copy of its template at the start of the run.
//
// One per level scene. Before its first frame it records where the rider placed in the scene
// (`currentPlayer`) stands, takes the latest rider as `player` and follows every rider announced
// through `OnNewController`. Each frame, in this order: "Reset" respawns (ignored while the tutorial
// overlay is active); "Pump" respawns a rider that has been crashed for more than 0.3 s; "Back To
// Menu" loads the first scene of the build. A respawn stops every running tween of the fluent tween
// library, destroys the current rider (at the end of the frame) and spawns `playerPrefab` at the
// recorded pose; the new rider announces itself while it is being made, which rebinds the camera,
// audio, triggers and this component.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Template.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace kt {

class GameObject;
class Player;
class PlayerMainController;

class Reloader : public Component {
public:
    // Seconds a rider must have been crashed before "Pump" respawns it.
    static constexpr float kPumpRespawnDelay = 0.3f;

    Ref<GameObject> tutorial;         // the tutorial overlay; while active, "Reset" is ignored; may be empty
    TemplateRef playerPrefab;         // the rider template spawned on a respawn
    Ref<GameObject> currentPlayer;    // the rider object in the scene now
    Player* input = nullptr;          // the input player "Default", taken before the first frame
    Ref<PlayerMainController> player; // the current rider's controller
    glm::vec3 spawnPostion{0.0f};     // world; recorded from currentPlayer before the first frame
    glm::quat spawnRotation{1.0f, 0.0f, 0.0f, 0.0f};

    // Replaces the rider; called by the input check and by reset volumes.
    void Reset();
    // Follows a newly announced rider.
    void SetNewPlayer(PlayerMainController* controller);

    void Start() override;
    void Update() override;

private:
    bool subscribed_ = false;
};

} // namespace kt
