#include "game/presentation/camera/CameraControllerStatic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>

namespace kt {

namespace {
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

void CameraControllerStatic::Start() {
    if (const Transform* camera = cameraTransform.Get()) cameraTransDefaultPos = camera->localPosition();
    if (const Transform* pivot = cameraPivotTransform.Get())
        cameraPivotTransDefaultPos = pivot->localPosition();
    objTransDefaultPos = transform().position();
    defaultsRecorded_ = true;
    PlayerMainController::OnNewController().AddListener(this, &CameraControllerStatic::UpdateTarget);
    // Absent when no rider has been enabled yet: the first one to come is announced.
    UpdateTarget(PlayerMainController::LatestInstance.Get());
}

void CameraControllerStatic::UpdateTarget(PlayerMainController* newTarget) {
    // A rider already being destroyed (its Destroy takes effect at the end of this frame) is not followed.
    if (!newTarget || newTarget->gameObject().isDestroyPending()) return;
    // The rider bound now, announced again after being disabled and enabled: it is followed already, and
    // resetting the rig would cut a bounce or lift in progress short of its way back.
    if (newTarget->id() == player.id()) return;
    ResetToDefaults();
    player = Ref<PlayerMainController>(newTarget);
    // A rider bound before (re-enabled after another one took over) keeps its listeners, which react
    // again now that it is the bound one; subscribing again would double every bounce and shake.
    if (binding_.Accept(newTarget)) Subscribe(*newTarget);
    playerTransform = Ref<Transform>(&newTarget->transform());
    offsetToPlayer = transform().position() - newTarget->transform().position();
}

void CameraControllerStatic::Subscribe(PlayerMainController& rider) {
    const Ref<PlayerMainController> from(&rider);
    rider.OnStateChange.AddListener(this, [this, from](PlayerState oldState, PlayerState newState) {
        if (IsBound(from)) StateChange(oldState, newState);
    });
    rider.OnLand.AddListener(this, [this, from](int rotation, float height) {
        if (IsBound(from)) LandIn(rotation, height);
    });
}

// Undoes whatever dip, lift or shake the previous rider left behind.
void CameraControllerStatic::ResetToDefaults() {
    if (!defaultsRecorded_) return;
    if (Transform* camera = cameraTransform.Get()) camera->SetLocalPosition(cameraTransDefaultPos);
    if (Transform* pivot = cameraPivotTransform.Get()) pivot->SetLocalPosition(cameraPivotTransDefaultPos);
    transform().SetPosition(objTransDefaultPos);
}

void CameraControllerStatic::Update() {
    const PlayerMainController* rider = player.Get();
    const Transform* riderTransform = playerTransform.Get();
    if (!rider || !riderTransform) return;
    const glm::vec3 riderPosition = riderTransform->position();
    if (!Finite(riderPosition)) return;

    if (zyFollow) {
        nextPosBuffer = riderPosition + offsetToPlayer;
        if (!alsoDoXFollow) nextPosBuffer.x = transform().position().x;
        transform().SetPosition(nextPosBuffer);
        return;
    }

    // The camera rises with the rider above its takeoff height and never sinks below its rest height.
    if (rider->State() != PlayerState::Airborne) return;
    Transform* camera = cameraTransform.Get();
    if (!camera) return;
    nextPosBuffer = camera->localPosition();
    nextPosBuffer.y =
        std::max(cameraTransDefaultPos.y, cameraTransDefaultPos.y + riderPosition.y - playerTakeoffY);
    camera->SetLocalPosition(nextPosBuffer);
}

void CameraControllerStatic::StateChange(PlayerState oldState, PlayerState newState) {
    switch (oldState) {
    case PlayerState::Grinding:
        ExitGrind();
        LandIn(0, maxAirHeight * dropInIntensity);
        break;
    case PlayerState::Airborne:
        if (Transform* camera = cameraTransform.Get()) {
            nextPosBuffer = camera->localPosition();
            nextPosBuffer.y = cameraTransDefaultPos.y;
            camera->SetLocalPosition(nextPosBuffer);
        }
        break;
    case PlayerState::PreDrop: LandIn(0, maxAirHeight * dropInIntensity); break;
    case PlayerState::Grounded:
    case PlayerState::Crashed: break;
    }
    switch (newState) {
    case PlayerState::Crashed: CrashShake(); break;
    case PlayerState::Grinding: Grind(); break;
    case PlayerState::Airborne:
        if (const Transform* riderTransform = playerTransform.Get())
            playerTakeoffY = riderTransform->position().y;
        break;
    case PlayerState::PreDrop:
    case PlayerState::Grounded: break;
    }
}

void CameraControllerStatic::LandIn(int /*rotation*/, float height) {
    // InverseLerp gives 0 for an empty range (maxAirHeight 0) but passes a NaN height or range through.
    float intensity = InverseLerp(0.0f, maxAirHeight, height);
    if (!std::isfinite(intensity)) intensity = 0.0f;

    const glm::vec3 dip = kUp * (intensity * maxLandFollow);
    if (Transform* pivot = cameraPivotTransform.Get(); pivot && Finite(dip)) {
        Tweens::Sequence()
            .Append(Tweens::MoveLocalRelative(*pivot, -dip, kBounceSeconds).SetEase(Ease::OutSine))
            .Append(Tweens::MoveLocalRelative(*pivot, dip, kBounceSeconds).SetEase(Ease::InOutSine));
    }
    if (Transform* camera = cameraTransform.Get()) {
        const glm::vec3 punch = camera->forward() * (intensity * maxOnLandPunchIn);
        if (Finite(punch)) {
            Tweens::Sequence()
                .Append(Tweens::MoveRelative(*camera, punch, kBounceSeconds).SetEase(Ease::OutSine))
                .Append(Tweens::MoveRelative(*camera, -punch, kBounceSeconds).SetEase(Ease::InOutSine));
        }
    }
}

void CameraControllerStatic::Grind() {
    Transform* pivot = cameraPivotTransform.Get();
    if (!pivot || !std::isfinite(grindOffset)) return;
    Tweens::MoveLocalRelative(*pivot, kUp * grindOffset, kGrindRiseSeconds).SetEase(Ease::OutQuad);
}

void CameraControllerStatic::ExitGrind() {
    Transform* pivot = cameraPivotTransform.Get();
    if (!pivot || !std::isfinite(grindOffset)) return;
    Tweens::MoveLocalRelative(*pivot, -kUp * grindOffset, kGrindSinkSeconds).SetEase(Ease::OutQuad);
}

void CameraControllerStatic::CrashShake() {
    Transform* camera = cameraTransform.Get();
    if (!camera) return;
    Tweens::ShakePosition(*camera, kShakeSeconds, kShakeStrength, kShakeVibrato, kShakeRandomness,
                          /*fadeOut=*/true);
}

KT_COMPONENT(CameraControllerStatic) {
    t.Field("cameraTransform", &CameraControllerStatic::cameraTransform);
    t.Field("cameraPivotTransform", &CameraControllerStatic::cameraPivotTransform);
    t.Field("maxLandFollow", &CameraControllerStatic::maxLandFollow).Range(0, 2, "m");
    t.Field("maxAirHeight", &CameraControllerStatic::maxAirHeight).Range(0, 100, "m");
    t.Field("maxOnLandPunchIn", &CameraControllerStatic::maxOnLandPunchIn).Range(0, 100, "m");
    t.Field("grindOffset", &CameraControllerStatic::grindOffset).Range(-10, 10, "m");
    t.Field("dropInIntensity", &CameraControllerStatic::dropInIntensity).Range(0, 1);
    t.Field("zyFollow", &CameraControllerStatic::zyFollow);
    t.Field("alsoDoXFollow", &CameraControllerStatic::alsoDoXFollow);
    t.Operation("Grind", &CameraControllerStatic::Grind);
    t.Operation("ExitGrind", &CameraControllerStatic::ExitGrind);
    t.Operation("CrashShake", &CameraControllerStatic::CrashShake);
}

} // namespace kt
