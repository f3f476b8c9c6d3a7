#include "game/presentation/camera/CameraControllerStatic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Tweens.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace kt {

namespace {
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The turn of the view line `toCamera` up over the rider by `rise` degrees (down for a negative one),
// about the level axis across it. A raised line stops at CameraControllerStatic::kSteepest and a
// lowered one at kLowestViewElevation, unless it stood beyond them already.
glm::quat RiseTurn(float rise, glm::vec3 toCamera) {
    const glm::vec3 level(toCamera.x, 0.0f, toCamera.z);
    const float across = glm::length(level);
    if (rise == 0.0f || !(across > 1e-4f)) return {1.0f, 0.0f, 0.0f, 0.0f};
    const float elevation = std::atan2(toCamera.y, across) * kRad2Deg;
    float target = elevation + rise;
    if (rise > 0.0f)
        target = std::min(target, std::max(elevation, CameraControllerStatic::kSteepest));
    else
        target = std::max(target, std::min(elevation, CameraControllerStatic::kLowestViewElevation));
    return AngleAxis(target - elevation, glm::cross(level / across, kUp));
}
} // namespace

void CameraControllerStatic::Start() {
    if (const Transform* camera = cameraTransform.Get()) cameraTransDefaultPos = camera->localPosition();
    if (const Transform* pivot = cameraPivotTransform.Get())
        cameraPivotTransDefaultPos = pivot->localPosition();
    objTransDefaultPos = transform().position();
    defaultsRecorded_ = true;
    if (const Transform* camera = cameraTransform.Get()) {
        scenePosition_ = camera->localPosition();
        sceneRotation_ = camera->localRotation();
        if (const Camera* lens = camera->gameObject().GetComponent<Camera>()) sceneFov_ = lens->fieldOfView;
    }
    viewFov_ = sceneFov_;
    PlayerMainController::OnNewController().AddListener(this, &CameraControllerStatic::UpdateTarget);
    // Absent when no rider has been enabled yet: the first one to come is announced.
    UpdateTarget(PlayerMainController::LatestInstance.Get());
    if (followCameraSettings) {
        CameraSettings::OnChange().AddListener(this, &CameraControllerStatic::ApplyStoredView);
        ApplyStoredView();
    }
}

void CameraControllerStatic::RecordSceneView(const PlayerMainController& rider) {
    const Transform* pivot = cameraPivotTransform.Get();
    const Transform* camera = cameraTransform.Get();
    if (!camera) return;
    // The camera's own parent is the space its rest pose is kept in (the pivot in every scene).
    const Transform* space = camera->parent() ? camera->parent() : pivot;
    const glm::vec3 point = RiderPoint(rider.transform());
    if (!Finite(point)) return;
    sceneTarget_ = space ? space->InverseTransformPoint(point) : point;
    sceneTargetKnown_ = Finite(sceneTarget_);
}

void CameraControllerStatic::ApplyStoredView() {
    ApplyView(CameraSettings::StoredPreset(), CameraSettings::StoredFov(sceneFov_));
}

void CameraControllerStatic::ApplyView(CameraSettings::Preset preset, float fovDegrees) {
    const int index = std::clamp(static_cast<int>(preset), 0, CameraSettings::kPresetCount - 1);
    viewPreset_ = static_cast<CameraSettings::Preset>(index);
    viewFov_ = std::isfinite(fovDegrees) ? std::clamp(fovDegrees, 1.0f, 179.0f) : sceneFov_;
    Transform* camera = cameraTransform.Get();
    if (!camera) return;
    if (Camera* lens = camera->gameObject().GetComponent<Camera>()) lens->fieldOfView = viewFov_;
    if (!sceneTargetKnown_) return;
    // The correction of the last frame comes off first: the rest pose moves under the rig's own motions.
    TakeOffClearance();
    const ViewPreset& view = kViewPresets[index];
    const float halfScene = std::tan(sceneFov_ * 0.5f / kRad2Deg);
    const float halfView = std::tan(viewFov_ * 0.5f / kRad2Deg);
    const glm::vec3 toCamera = scenePosition_ - sceneTarget_;
    const glm::quat turn = RiseTurn(view.rise, toCamera);
    viewScale_ = view.distanceScale * (halfView > 0.0f ? halfScene / halfView : 1.0f);
    const glm::vec3 rest = sceneTarget_ + turn * toCamera * viewScale_;
    // Moves under way (a bounce, the lift) are relative: they carry on from the new rest.
    camera->SetLocalPosition(camera->localPosition() + rest - cameraTransDefaultPos);
    cameraTransDefaultPos = rest;
    camera->SetLocalRotation(turn * sceneRotation_);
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
    // The first rider, at rest at its start, fixes the point the presets turn the view about.
    if (!sceneTargetKnown_ && defaultsRecorded_) {
        RecordSceneView(*newTarget);
        if (sceneTargetKnown_) ApplyView(viewPreset_, viewFov_);
    }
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
        // A nearer view (a preset, a wider field of view) punches in by the same share of its distance.
        const glm::vec3 punch = camera->forward() * (intensity * maxOnLandPunchIn * viewScale_);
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
    Transform* camera = cameraTransform.Get();
    if (camera && swung_) camera->SetLocalRotation(restRotation_);
    swung_ = false;
    if (clearanceOffset_ == glm::vec3(0.0f)) return;
    if (camera) camera->SetPosition(camera->position() - clearanceOffset_);
    clearanceOffset_ = glm::vec3(0.0f);
}

void CameraControllerStatic::OnDisable() {
    TakeOffClearance();
    pull_ = 0.0f;
    swing_ = rise_ = 0.0f;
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

// Open: nothing solid within the margin, and no surface anywhere straight above. A place inside a
// ramp's closed body is not open either: the ray up meets the underside of its riding surface.
bool CameraControllerStatic::IsOpenAt(glm::vec3 point) const {
    const LayerMask mask = ClearanceMask();
    std::array<Collider*, 1> near{};
    if (Physics::OverlapSphereNonAlloc(point, clearanceMargin, near, mask) > 0) return false;
    RaycastHit hit;
    return !Physics::Raycast(point, kUp, hit, kOverheadReach, mask);
}

CameraControllerStatic::Clearance CameraControllerStatic::ClearAlong(glm::vec3 from, glm::vec3 direction,
                                                                     float length, float nearest) const {
    // The ray starts at the rider, outside the solids, so it meets the outer face of whatever stands
    // between the rider and the camera, even where the camera itself would be inside a closed body.
    float reach = length;
    RaycastHit hit;
    if (Physics::Raycast(from, direction, hit, length + clearanceMargin, ClearanceMask()))
        reach = std::min(length, hit.distance - clearanceMargin);
    // Nearer to the rider step by step until the place is open: out of walls, from under decks.
    for (float d = reach; d >= nearest; d -= kClearanceStep)
        if (IsOpenAt(from + direction * d)) return {d, true};
    return {std::clamp(reach, std::min(length, kClosestToRider), length), false};
}

glm::quat CameraControllerStatic::SwingTurn(float yaw, float rise, glm::vec3 toCamera) {
    glm::quat turn = AngleAxis(yaw, kUp);
    if (rise != 0.0f) {
        // Up over the rider: about the level axis across the view line, no further than kSteepest.
        glm::vec3 level(toCamera.x, 0.0f, toCamera.z);
        const float across = glm::length(level);
        if (across > 1e-4f) {
            const float elevation = std::atan2(toCamera.y, across) * kRad2Deg;
            const float by = std::max(0.0f, std::min(rise, kSteepest - elevation));
            const glm::vec3 axis = glm::cross(level / across, kUp);
            turn = AngleAxis(yaw, kUp) * AngleAxis(by, axis);
        }
    }
    return turn;
}

void CameraControllerStatic::LateUpdate() {
    TakeOffClearance();
    Transform* camera = cameraTransform.Get();
    const Transform* riderTransform = playerTransform.Get();
    if (!keepClear || !camera || !riderTransform || !player.Get()) {
        pull_ = 0.0f;
        swing_ = rise_ = 0.0f;
        return;
    }
    const glm::vec3 wanted = camera->position();
    const glm::vec3 point = RiderPoint(*riderTransform);
    if (!Finite(wanted) || !Finite(point)) return;
    const glm::vec3 toCamera = wanted - point;
    const float length = glm::length(toCamera);
    if (!(length > 1e-4f)) return;
    const float dt = static_cast<float>(Time::deltaTime());
    // A view good enough to keep: open, and no nearer than kKeptShare of the wanted distance, so the
    // rider keeps its size in the picture give or take; a nearer pull is left for the line the rig wants.
    const float kept = std::max(std::min(length, kClosestToRider), kKeptShare * length);
    // A swung view turns back only onto a line that is free nearly all the way (kReturnShare), so that
    // it does not edge back into the obstacle and have to jump out again a moment later.
    const float free = std::max(kept, kReturnShare * length);

    const glm::vec3 low = riderTransform->position() + (point - riderTransform->position()) * kLegsShare;
    float swing = swing_;
    float rise = rise_;
    glm::vec3 direction = toCamera / length;
    Clearance clear{0.0f, false};
    const auto tryView = [&](float yaw, float up, float nearest) {
        const glm::vec3 d = SwingTurn(yaw, up, toCamera) * (toCamera / length);
        const Clearance c = ClearAlong(point, d, length, nearest);
        if (!c.open) return false;
        // A swung view looks past the edge of what blocked the rig's own: the rider's legs must be in
        // sight from it too, not only the body's point.
        RaycastHit hit;
        const glm::vec3 eye = point + d * c.distance;
        if ((yaw != 0.0f || up != 0.0f) &&
            Physics::Raycast(low, eye - low, hit, glm::length(eye - low), ClearanceMask()))
            return false;
        swing = yaw;
        rise = up;
        direction = d;
        clear = c;
        return true;
    };
    const float back = std::max(0.0f, swingReturnSpeed) * dt;
    const float easedYaw = swing_ > 0.0f ? std::max(0.0f, swing_ - back) : std::min(0.0f, swing_ + back);
    const float easedRise = std::max(0.0f, rise_ - back);
    bool found = false;
    if (swing_ == 0.0f && rise_ == 0.0f) {
        found = tryView(0.0f, 0.0f, kept);
    } else {
        // The swing of the last frame eases back towards the rig's own view while the way is free, and
        // holds while it is not. Held, it keeps kSwingMargin from the angle where the view would graze
        // the obstacle: a rider moving along a wall that grows makes it turn on, steadily.
        // The view `by` nearer to the rig's than `yaw` (not past it) is open too. Turning back asks for a
        // wider margin than holding, so that a held view does not jitter between the two.
        const float away = swing_ >= 0.0f ? 1.0f : -1.0f;
        const auto margin = [&](float yaw, float up, float by) {
            const float nearer = away > 0.0f ? std::max(0.0f, yaw - by) : std::min(0.0f, yaw + by);
            return nearer == yaw ||
                   ClearAlong(point, SwingTurn(nearer, up, toCamera) * (toCamera / length), length, kept)
                       .open;
        };
        found =
            margin(easedYaw, easedRise, kSwingMargin + kSwingFineStep) && tryView(easedYaw, easedRise, free);
        const auto clamped = [](float yaw) { return std::clamp(yaw, -180.0f, 180.0f); };
        if (!found && margin(swing_, rise_, kSwingMargin)) found = tryView(swing_, rise_, kept);
        if (!found)
            found = tryView(clamped(swing_ + away * std::max(0.0f, swingPushSpeed) * dt), rise_, kept) ||
                    tryView(swing_, rise_, kept);
    }
    // A new swing: the nearest to the last one that is clear, round to either side in fine steps near
    // it and coarser ones beyond, then the same with the view raised over the rider.
    for (const float up : {rise_, rise_ > 0.0f ? 0.0f : kSwingRise}) {
        for (float by = kSwingFineStep; !found && by <= 180.0f;
             by += by < kSwingFineReach ? kSwingFineStep : kSwingStep)
            for (const float side : {1.0f, -1.0f}) {
                float yaw = swing_ + side * by;
                if (yaw > 180.0f) yaw -= 360.0f;
                if (yaw < -180.0f) yaw += 360.0f;
                if (!(found = tryView(yaw, up, kept))) continue;
                // The nearest clear swing only just grazes the obstacle's edge, with the rider's body
                // half behind it: a little further round, where that is clear too.
                const float further = std::clamp(yaw + side * kSwingMargin, -180.0f, 180.0f);
                tryView(further, up, kept);
                break;
            }
        if (!found && up != rise_) found = tryView(swing_, up, kept);
        if (found) break;
    }
    if (!found) {
        // Nowhere clear at a good distance: the rig's own line, pulled in as far as it must be.
        swing = 0.0f;
        rise = 0.0f;
        direction = toCamera / length;
        clear = ClearAlong(point, direction, length, std::min(length, kClosestToRider));
    }
    // A swing that jumps (to a new side, or back to the rig's line when nothing is clear) is a cut.
    const bool cut = (swing != swing_ || rise != rise_) && (swing != easedYaw || rise != easedRise);
    swing_ = swing;
    rise_ = rise;

    // In at once, out gently: once the way is free the pull eases off at a steady speed. A cut starts
    // the new view where it must be.
    float pull = length - clear.distance;
    if (!cut) pull = std::max(pull, pull_ - std::max(0.0f, clearanceReturnSpeed) * dt);
    pull = std::clamp(pull, 0.0f, length - std::min(length, kClosestToRider));
    pull_ = pull;

    if (swing != 0.0f || rise != 0.0f) {
        restRotation_ = camera->localRotation();
        camera->SetRotation(SwingTurn(swing, rise, toCamera) * camera->rotation());
        swung_ = true;
    }
    if (pull <= 0.0f && !swung_) return;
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
    t.Field("swingReturnSpeed", &CameraControllerStatic::swingReturnSpeed).Range(0, 1000, "deg/s");
    t.Field("swingPushSpeed", &CameraControllerStatic::swingPushSpeed).Range(0, 1000, "deg/s");
    t.Field("followCameraSettings", &CameraControllerStatic::followCameraSettings);
    t.Operation("Grind", &CameraControllerStatic::Grind);
    t.Operation("ExitGrind", &CameraControllerStatic::ExitGrind);
    t.Operation("CrashShake", &CameraControllerStatic::CrashShake);
}

} // namespace kt
