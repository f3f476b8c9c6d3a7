/*
 * Polls one rider each frame and turns its numbers into label text. `Start` and `UpdateTarget` set
 * which rider that is, so `Update` needs no knowledge of respawns. Values go through `Format` or
 * `NameOf` to `Write`, which skips an empty label, so a readout may be wired with only some of
 * them.
 */
#include "game/presentation/characters/PlayerControllerDebug.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Text.h"
#include "game/skater/PlayerMainController.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace kt {

namespace {

using PlayerState = PlayerMainController::PlayerState;

const char* NameOf(PlayerState s) {
    switch (s) {
    case PlayerState::PreDrop: return "PreDrop";
    case PlayerState::Grounded: return "Grounded";
    case PlayerState::Airborne: return "Airborne";
    case PlayerState::Grinding: return "Grinding";
    case PlayerState::Crashed: return "Crashed";
    }
    return "?";
}

// `value` with `decimals` decimals, then `suffix`.
std::string Format(float value, int decimals, const char* suffix = "") {
    // The longest finite float needs a sign and 39 digits, so with two decimals it takes 43
    // characters and still fits.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f%s", decimals, static_cast<double>(value), suffix);
    return buffer;
}

void Write(const Ref<Text>& label, std::string value) {
    if (Text* text = label.Get()) text->SetText(std::move(value));
}

} // namespace

void PlayerControllerDebug::Start() {
    // The rider that already exists is picked up here, because the listener hears only of later
    // ones.
    playerTarget = PlayerMainController::LatestInstance;
    PlayerMainController::OnNewController().AddListener(this, &PlayerControllerDebug::UpdateTarget);
    if (GameObject* shown = panel.Get()) shown->SetActive(false);
}

void PlayerControllerDebug::UpdateTarget(PlayerMainController* newTarget) {
    playerTarget = Ref<PlayerMainController>(newTarget);
}

void PlayerControllerDebug::Update() {
    if (Input::GetKeyDown(kToggleKey))
        if (GameObject* shown = panel.Get()) shown->SetActive(!shown->activeSelf());
    const PlayerMainController* rider = playerTarget.Get();
    // Without a rider the labels keep their last text.
    if (!rider) return;
    Write(speed, Format(glm::length(rider->Velocity()), 1));
    Write(state, NameOf(rider->State()));
    Write(rotationPreload, Format(rider->RotationPreload() * 100.0f, 0, "%"));
    const float dif = rider->PerAxleGroundNormalDif();
    Write(axleGroundNormalDif, Format(dif, 1));
    // The label is written only when the maximum grows, so it keeps its initial text until an
    // angle exceeds the buffer's starting value.
    if (dif > axleGroundNormalDifBuffer) {
        Write(maxAxleGroundNormalDif, Format(dif, 2));
        axleGroundNormalDifBuffer = dif;
    }
    // How far the pump's preload is from half its time to its full time, 0..1.
    const float full = rider->pumpPreloadTime;
    float preload = 0.0f;
    // With a full time of 0.4, a preload of 0.3 gives (0.3 - 0.2) / 0.2 = 0.5, shown as 50%; 0.2
    // or less shows 0%. The zero check avoids dividing by zero.
    if (full != 0.0f) preload = std::clamp((rider->PumpPreload() - 0.5f * full) / (0.5f * full), 0.0f, 1.0f);
    Write(pumpPreload, Format(preload * 100.0f, 0, "%"));
    Write(airHeight, Format(rider->AirPeak(), 1));
}

KT_COMPONENT(PlayerControllerDebug) {
    t.Field("playerTarget", &PlayerControllerDebug::playerTarget);
    t.Field("speed", &PlayerControllerDebug::speed);
    t.Field("state", &PlayerControllerDebug::state);
    t.Field("rotationPreload", &PlayerControllerDebug::rotationPreload);
    t.Field("axleGroundNormalDif", &PlayerControllerDebug::axleGroundNormalDif);
    t.Field("maxAxleGroundNormalDif", &PlayerControllerDebug::maxAxleGroundNormalDif);
    t.Field("pumpPreload", &PlayerControllerDebug::pumpPreload);
    t.Field("airHeight", &PlayerControllerDebug::airHeight);
    t.Field("axleGroundNormalDifBuffer", &PlayerControllerDebug::axleGroundNormalDifBuffer);
    t.Field("panel", &PlayerControllerDebug::panel);
}

} // namespace kt
