#include "game/tutorial/PumpTrainer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/Player.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "game/flow/SettingsPanel.h"

#include <cmath>

namespace kt {

namespace {
constexpr const char* kPumpAction = "Pump";

void Show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}
} // namespace

void PumpTrainer::Start() {
    input = &Input::GetPlayer("Default");
    OnNewPlayer(PlayerMainController::LatestInstance.Get());
    PlayerMainController::OnNewController().AddListener(this, &PumpTrainer::OnNewPlayer);
}

void PumpTrainer::OnNewPlayer(PlayerMainController* newPlayer) {
    if (!newPlayer) return;
    player = Ref<PlayerMainController>(newPlayer);
    // A rider enabled again (after the tutorial's welcome) is announced again: listen to it once.
    if (riders_.Accept(newPlayer)) newPlayer->OnStateChange.AddListener(this, &PumpTrainer::LandCheck);
    if (isActiveAndEnabled()) {
        SetState(PumpState::HasReleased);
    } else {
        // Hidden, the trainer has already left normal speed behind it: restart the cycle quietly.
        currentState = PumpState::HasReleased;
    }
}

void PumpTrainer::LandCheck(PlayerState oldState, PlayerState) {
    if (oldState == PlayerState::PreDrop) timeSinceLastDropIn = 0.0f;
}

void PumpTrainer::SetState(PumpState newState) {
    for (const Ref<GameObject>* o : {&pressObj, &releaseObj, &pressTrainerMid, &pressTrainerLeft,
                                     &pressTrainerRight, &releaseTrainerLeft, &releaseTrainerRight})
        Show(*o, false);
    PlayerMainController* rider = player.Get();
    const float z = rider ? rider->transform().position().z : 0.0f;
    if (newState == PumpState::HasPressed || newState == PumpState::HasReleased) {
        SettingsPanel::SetRideTimeScale(1.0);
        if (rider) rider->runInFixedUpdate = true;
        if (AudioSource* audio = confirmationAudio.Get()) audio->Play();
    } else {
        SettingsPanel::SetRideTimeScale(slomoFactor);
        if (rider) rider->runInFixedUpdate = false;
        if (newState == PumpState::ShouldRelease) {
            Show(z < 0.0f ? releaseTrainerLeft : releaseTrainerRight, true);
            Show(releaseObj, true);
        } else {
            Show(pressObj, true);
            Show(z < -kSideMarkerBeyond  ? pressTrainerLeft
                 : z > kSideMarkerBeyond ? pressTrainerRight
                                         : pressTrainerMid,
                 true);
        }
    }
    currentState = newState;
}

void PumpTrainer::Update() {
    timeSinceLastDropIn += static_cast<float>(Time::unscaledDeltaTime());
    // A stopped clock (the settings page over the ride) moves nothing: there is nothing to watch, and
    // a press meant for the page must not count for the ride.
    if (Time::timeScale() == 0.0) return;
    if (const PlayerMainController* rider = player.Get()) Watch(*rider);
}

// The tests of one state in their order; each that holds changes the state at once, so a frame may
// pass several steps (a press held from before the prompt confirms it in the frame it is shown).
void PumpTrainer::Watch(const PlayerMainController& rider) {
    const glm::vec3 position = rider.transform().position();
    const float z = std::abs(position.z);
    const float curve = rider.PerAxleGroundNormalDif();
    const bool pressed = input && input->GetButtonDown(kPumpAction);
    const bool held = input && input->GetButton(kPumpAction);
    const bool released = input && input->GetButtonUp(kPumpAction);
    switch (currentState) {
    case PumpState::ShouldPress:
        if (kPressZoneNear < z && z < kPressZoneFar) SetState(PumpState::HasPressed);
        if (pressed) {
            SetState(PumpState::HasPressed);
            Log::Info("pump****");
        }
        if (held) SetState(PumpState::HasPressed);
        break;
    case PumpState::HasPressed:
        if (curve > kCurveEnters) SetState(PumpState::ShouldRelease);
        break;
    case PumpState::ShouldRelease:
        if (curve < kCurveLeaves) SetState(PumpState::HasReleased);
        if (released) SetState(PumpState::HasReleased);
        break;
    case PumpState::HasReleased:
        if (z < kMiddleHalfWidth) SetState(PumpState::ShouldPress);
        if (rider.Velocity().y < 0.0f && position.y < kDropInHeight && curve == 0.0f &&
            timeSinceLastDropIn > kDropInSettle)
            SetState(PumpState::ShouldPress);
        break;
    }
}

void PumpTrainer::OnDisable() {
    SettingsPanel::SetRideTimeScale(1.0);
    if (PlayerMainController* rider = player.Get()) rider->runInFixedUpdate = true;
}

KT_COMPONENT(PumpTrainer) {
    using T = PumpTrainer;
    t.Field("pressObj", &T::pressObj);
    t.Field("releaseObj", &T::releaseObj);
    t.Field("pressTrainerMid", &T::pressTrainerMid);
    t.Field("pressTrainerLeft", &T::pressTrainerLeft);
    t.Field("pressTrainerRight", &T::pressTrainerRight);
    t.Field("releaseTrainerLeft", &T::releaseTrainerLeft);
    t.Field("releaseTrainerRight", &T::releaseTrainerRight);
    t.Field("confirmationAudio", &T::confirmationAudio);
    t.Field("slomoFactor", &T::slomoFactor).Range(0.0, 1.0, "");
}

} // namespace kt
