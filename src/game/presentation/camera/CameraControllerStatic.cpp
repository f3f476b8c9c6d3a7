#include "game/presentation/camera/CameraControllerStatic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Tweens.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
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
    TakeOffClearance();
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
    TakeOffClearance();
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
    // The riders' events come in the fixed steps, before this frame's Update: the lift's reset below
    // must see the camera where the rig's own motions put it.
    TakeOffClearance();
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

void CameraControllerStatic::TakeOffClearance() {
    if (clearanceOffset_ == glm::vec3(0.0f)) return;
    if (Transform* camera = cameraTransform.Get()) camera->SetPosition(camera->position() - clearanceOffset_);
    clearanceOffset_ = glm::vec3(0.0f);
}

void CameraControllerStatic::OnDisable() {
    TakeOffClearance();
    pull_ = 0.0f;
}

LayerMask CameraControllerStatic::ClearanceMask() const {
    if (clearanceLayers.value != 0) return clearanceLayers;
    return LayerMask::GetMask({"Skate", "Unskatable", "Crash", "GrindSpline"});
}

glm::vec3 CameraControllerStatic::RiderPoint(const Transform& rider) const {
    // The board's position sits on or a little inside the surface it rides (curved transitions), so
    // the point is taken along the rider's own up, clear of that surface, without a probe of its own.
    // A rider turned upside down still has its body drawn above the ground it lies on: the up is
    // taken no further down than level.
    glm::vec3 up = rider.up();
    if (up.y < 0.0f) {
        up.y = 0.0f;
        const float level = glm::length(up);
        up = level > 0.5f ? up / level : kUp;
    }
    return rider.position() + up * std::max(0.0f, riderPointHeight);
}

// Open: nothing solid within the margin, and no surface anywhere straight above.
bool CameraControllerStatic::IsOpenAt(glm::vec3 point) const {
    const LayerMask mask = ClearanceMask();
    std::array<Collider*, 1> near{};
    if (Physics::OverlapSphereNonAlloc(point, clearanceMargin, near, mask) > 0) return false;
    RaycastHit hit;
    return !Physics::Raycast(point, kUp, hit, kOverheadReach, mask);
}

float CameraControllerStatic::ClearDistance(glm::vec3 from, glm::vec3 direction, float length) const {
    float reach = length;
    RaycastHit hit;
    if (Physics::Raycast(from, direction, hit, length + clearanceMargin, ClearanceMask()))
        reach = std::min(length, hit.distance - clearanceMargin);
    // Nearer to the rider step by step until the place is open: out of walls, from under decks.
    for (float d = reach; d > kClosestToRider; d -= kClearanceStep)
        if (IsOpenAt(from + direction * d)) return d;
    // Nowhere open on the line (the rider itself under a roof): a free line of sight is what is left.
    return std::clamp(reach, std::min(length, kClosestToRider), length);
}

void CameraControllerStatic::LateUpdate() {
    TakeOffClearance();
    Transform* camera = cameraTransform.Get();
    const Transform* riderTransform = playerTransform.Get();
    if (!keepClear || !camera || !riderTransform || !player.Get()) {
        pull_ = 0.0f;
        return;
    }
    const glm::vec3 wanted = camera->position();
    const glm::vec3 point = RiderPoint(*riderTransform);
    if (!Finite(wanted) || !Finite(point)) return;
    const glm::vec3 toCamera = wanted - point;
    const float length = glm::length(toCamera);
    if (!(length > 1e-4f)) return;
    const glm::vec3 direction = toCamera / length;

    // In at once, out gently: once the way is free the pull eases off at a steady speed.
    float pull = length - ClearDistance(point, direction, length);
    const float eased = pull_ - std::max(0.0f, clearanceReturnSpeed) * static_cast<float>(Time::deltaTime());
    pull = std::clamp(std::max(pull, eased), 0.0f, length - std::min(length, kClosestToRider));
    pull_ = pull;
    if (pull <= 0.0f) return;
    const glm::vec3 corrected = point + direction * (length - pull);
    clearanceOffset_ = corrected - wanted;
    camera->SetPosition(corrected);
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
    t.Field("keepClear", &CameraControllerStatic::keepClear);
    t.Field("clearanceLayers", &CameraControllerStatic::clearanceLayers);
    t.Field("clearanceMargin", &CameraControllerStatic::clearanceMargin).Range(0.05, 5, "m");
    t.Field("clearanceReturnSpeed", &CameraControllerStatic::clearanceReturnSpeed).Range(0, 100, "m/s");
    t.Field("riderPointHeight", &CameraControllerStatic::riderPointHeight).Range(0, 3, "m");
    t.Operation("Grind", &CameraControllerStatic::Grind);
    t.Operation("ExitGrind", &CameraControllerStatic::ExitGrind);
    t.Operation("CrashShake", &CameraControllerStatic::CrashShake);
}

} // namespace kt
