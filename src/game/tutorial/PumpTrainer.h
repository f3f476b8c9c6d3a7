// The slow-motion pump trainer of the tutorial's half pipe.
//
// Sits on an object that the controller tutorial shows while it teaches pumping. It follows the latest
// rider (and each one `OnNewController` announces later), watches where the rider is across the pipe
// (z, 0 in the middle, negative on the left) and how curved the ground under its axles is, and walks a
// four-step cycle once per rendered frame:
//
//   HasReleased -> ShouldPress    the rider is near the middle (|z| < 1), or coming down after a drop-in
//                                 onto level ground or through the air (falling, below 6 m, the axles'
//                                 normals equal, more than 0.5 s of real time after leaving the deck)
//   ShouldPress -> HasPressed     "Pump" is pressed or held, or the rider rolls into 2.7 < |z| < 4.7
//   HasPressed -> ShouldRelease   the axles' normals differ by more than 10 degrees (the transition)
//   ShouldRelease -> HasReleased  "Pump" is released, or the normals differ by less than 4 degrees
//
// The two "Should" steps slow the game to `slomoFactor` and drive the rider once per rendered frame
// (`runInFixedUpdate` off), so it moves smoothly at the low scale, and show their prompt and one marker:
// the press marker of the side when the rider is beyond 4 m from the middle, else the middle one; the
// release marker of the side the rider is on (z = 0 counts as the right). The two "Has" steps give
// back normal speed and fixed-step riding and play `confirmationAudio`. The trainer's own clock is real
// time, so its 0.5 s after a drop-in does not stretch with the slow motion.
//
// While the game's clock stands still (an open settings page holds the time scale at 0) nothing moves
// and the trainer waits; the scales it sets meanwhile go to the page, which gives them back on close
// (SettingsPanel::SetRideTimeScale). Disabling the trainer (the tutorial hides its object) always
// leaves normal speed and fixed-step riding. A rider announced while the trainer is hidden is followed
// quietly: the cycle restarts at HasReleased without a sound or a change of speed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/skater/PlayerMainController.h"
#include "game/skater/RiderBinding.h"

#include <cstdint>

namespace kt {

class AudioSource;
class GameObject;
class Player;

class PumpTrainer : public Component {
public:
    enum class PumpState : int32_t { ShouldPress = 0, HasPressed = 1, ShouldRelease = 2, HasReleased = 3 };
    using PlayerState = PlayerMainController::PlayerState;

    // The zones of the cycle, in metres across the pipe and degrees between the axles' ground normals.
    static constexpr float kMiddleHalfWidth = 1.0f;  // |z| below this prompts the press
    static constexpr float kPressZoneNear = 2.7f;    // |z| strictly between these confirms the press
    static constexpr float kPressZoneFar = 4.7f;     //   (the foot of each transition)
    static constexpr float kSideMarkerBeyond = 4.0f; // |z| strictly beyond this takes a side press marker
    static constexpr float kCurveEnters = 10.0f;     // normals apart by more: prompt the release
    static constexpr float kCurveLeaves = 4.0f;      // normals apart by less: release confirmed
    static constexpr float kDropInHeight = 6.0f;     // m, below which a falling rider is prompted
    static constexpr float kDropInSettle = 0.5f;     // real s after leaving the deck before that prompt

    Ref<GameObject> pressObj;   // prompt: press pump
    Ref<GameObject> releaseObj; // prompt: release pump
    Ref<GameObject> pressTrainerMid;
    Ref<GameObject> pressTrainerLeft;
    Ref<GameObject> pressTrainerRight;
    Ref<GameObject> releaseTrainerLeft;
    Ref<GameObject> releaseTrainerRight;
    Ref<AudioSource> confirmationAudio; // played when a step is done
    float slomoFactor = 0.1f;           // time scale while a prompt shows, 0..1
    Ref<PlayerMainController> player;   // the rider followed
    Player* input = nullptr;            // player "Default", taken before the first frame
    PumpState currentState = PumpState::HasReleased;
    float timeSinceLastDropIn = 0.0f; // real seconds since the rider last left PreDrop

    // Subscribed to OnNewController: follows `newPlayer` and restarts the cycle.
    void OnNewPlayer(PlayerMainController* newPlayer);
    void SetState(PumpState newState);
    // Subscribed to the followed riders' OnStateChange: a rider leaving the deck restarts the clock.
    void LandCheck(PlayerState oldState, PlayerState newState);

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Watch(const PlayerMainController& rider);

    RiderBinding riders_;
};

} // namespace kt
