// Grinding: the request that locks onto a rail or coping, the motion along it, the board's turn into
// the grind alignment (and back onto the ground at the exit), and the speed kept afterwards.
#include "game/skater/GrindSpline.h"
#include "game/skater/PlayerMainController.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/spline/Spline.h"

#include <limits>

namespace kt {

namespace {
// Slower than this along the rail the grind has stalled: it ends as though "Grind" were let go. The
// drag alone (0.35 per second by default) takes about ten seconds to slow a 3 m/s grind this far, so
// only a grind that has really died away, or one begun square-on at no speed at all, stalls.
constexpr float kGrindStallSpeed = 0.1f; // m/s

// Room left between the crash box and the rail's line when the rider steps off a rail: more than a
// post's or a rail's radius, so that a board rolling on beside the rail clears its posts.
constexpr float kRailClearance = 0.1f; // m

// Offsets below this (m, or m/s for a velocity) tell no side of the rail.
constexpr float kNoSide = 1e-3f;

// A rail that turns more than `kBendOff` to one side over the `kBendAhead` ahead of the rider bends:
// a board rolling on straight from its inside would pass back under it.
constexpr float kBendAhead = 2.5f; // m along the rail, about a post's spacing
constexpr float kBendOff = 0.05f;  // m to the side

// Level and square to the spline's tangent `t`: the way off a rail to its side (zero for a vertical
// tangent, which has no sides).
glm::vec3 RailSide(glm::vec3 t) { return Normalize(glm::cross(t, kUp)); }

float SignOf(float v) { return v > 0.0f ? 1.0f : -1.0f; }

// Null both when the reference no longer resolves and when the grind object has no spline; callers
// test only this one result.
const Spline* SplineOf(const Ref<GrindSpline>& grind) {
    const GrindSpline* g = grind.Get();
    return g ? g->Spline() : nullptr;
}
} // namespace

void PlayerMainController::HandleGrindRequest() {
    if (grindCDClock <= 0.0f && IsHeld(actions_.grind)) TryGrind();
}

// A rail alone isn't enough: a grind trick must also be selected, which needs a steady direction.
// Choosing it before the state change also sets the alignment that AlignToRail uses.
void PlayerMainController::TryGrind() {
    if (velocity.y < 0.0f && !allowGrindsWithNegativeYVel) return;
    CheckForGrindSplineInRange();
    if (!RailInReach()) return;
    HandleGrindTrick();
    if (currentGrindTrick) SetState(PlayerState::Grinding, "");
}

void PlayerMainController::InititalizeGrind() {
    const Spline* spline = SplineOf(currentGrindSpline);
    if (!spline) return;
    const glm::vec3 t = spline->GetTangent(currentGrindSplinePos01);
    // Locking on puts the board onto the spline at once. Left where it was (up to `grindLockInRange`
    // away, on the ground beside or under a low rail) until the next tick's grinding motion, the rider's
    // crash box would be checked there first and meet a post the board is about to pass over.
    const glm::vec3 onSpline = spline->GetPosition(currentGrindSplinePos01);
    const glm::vec3 side = RailSide(t);
    const float offset = glm::dot(transform().position() - onSpline, side);
    const float across = glm::dot(velocity, side);
    grindApproachSide = std::abs(offset) >= kNoSide   ? SignOf(offset)
                        : std::abs(across) >= kNoSide ? -SignOf(across)
                                                      : 0.0f;
    transform().SetPosition(onSpline);
    const float a = Angle(t, Normalize(velocity));
    const float speed = glm::length(velocity);
    if (a > 85.0f && a < 95.0f)
        velocity = glm::vec3(0.0f);
    else
        velocity = (a < 90.0f ? Normalize(t) : -Normalize(t)) * speed;
    velocity *= 0.8f;
}

void PlayerMainController::ApplyGrindingVelocity() {
    if (state != PlayerState::Grinding) return;
    const Spline* spline = SplineOf(currentGrindSpline);
    if (!spline) return;
    Transform& tr = transform();
    tr.SetPosition(spline->GetPosition(currentGrindSplinePos01));
    currentGrindSplineUp = spline->GetUp(currentGrindSplinePos01);
    // Along the world tangent: the local one points elsewhere on a rotated spline object.
    const glm::vec3 t = spline->GetTangent(currentGrindSplinePos01);
    const float tt = glm::dot(t, t);
    velocity =
        tt < std::numeric_limits<float>::denorm_min() ? glm::vec3(0.0f) : t * (glm::dot(velocity, t) / tt);
    tr.SetPosition(tr.position() + velocity * dt());
    grindDistance += glm::length(velocity) * dt();
    velocity *= Clamp01(1.0f - grindDrag * dt());
    if (!exitGrind && glm::length(velocity) < kGrindStallSpeed) {
        exitGrind = true;
        if (currentAlignment == GrindAlignment::Tangent) currentAlignment = GrindAlignment::OrthoReverse;
    }
}

namespace {
// True when straight down lies along `up` (to the precision `OrthoNormalize` works at), so that no
// direction perpendicular to `up` is nearer to straight down than another.
bool FacesNoFallLine(glm::vec3 up) {
    const glm::vec3 n = Normalize(up);
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    return Normalize(down - n * glm::dot(down, n)) == glm::vec3(0.0f);
}
} // namespace

void PlayerMainController::AlignToRail() {
    const Spline* spline = SplineOf(currentGrindSpline);
    if (!spline) return;
    Transform& tr = transform();
    const glm::vec3 s = spline->GetUp(currentGrindSplinePos01);
    // At an exit over ground that gave no normal, world up stands in for it.
    const glm::vec3 groundUp =
        glm::dot(currentGroundNormal, currentGroundNormal) > 0.0f ? currentGroundNormal : kUp;
    glm::vec3 u = exitGrind ? groundUp : s;
    glm::vec3 f(0.0f, -1.0f, 0.0f);
    if (currentAlignment == GrindAlignment::Tangent) {
        f = spline->GetTangent(currentGrindSplinePos01);
        const glm::vec3 v = Normalize(velocity);
        if (Angle(v, -f) < Angle(v, f)) f = -f;
        if (movingBackwards) f = -f;
    } else if (const glm::vec3 heading = Normalize(ProjectOnPlane(tr.forward(), u));
               exitGrind && FacesNoFallLine(u) && heading != glm::vec3(0.0f)) {
        // Leaving onto level ground (or where no ground was found) there is no way down to face: the
        // board keeps its heading and only rights itself. The engine's fixed fallback direction would
        // turn it towards world z instead, and a ground normal that changes between that level ground
        // and a slope from tick to tick would swing it between the two for ever.
        f = heading;
    } else {
        OrthoNormalize(u, f);
        if (currentAlignment == GrindAlignment::Ortho) {
            if (!movingBackwards) f = -f;
        } else if (movingBackwards) {
            f = -f;
        }
    }
    if (exitGrind && Angle(tr.forward(), f) > 0.5f) u = s;
    tr.SetRotation(RotateTowards(tr.rotation(), LookRotation(f, u), grindAlignmentRotationSpeed * dt()));
    if (exitGrind && QuatAngle(tr.rotation(), LookRotation(f, groundUp)) < 0.5f) {
        exitGrind = false;
        const GrindSpline* grind = currentGrindSpline.Get();
        if (grind && grind->splineType == GrindSpline::SplineType::Rail) StepClearOfRail(*spline);
        currentGrindSpline.Reset();
        SetState(PlayerState::Grounded, "");
    }
}

// A rail stands over the ground on posts: set down on the rail's line, the rider would stand in it and
// roll along under it into the next post. Leaving a rail onto the ground therefore steps the rider off
// to one side, far enough for its crash box to clear the rail's line: the side the board points to when
// it lies across the rail (it rolls off that way); else the outside of a bend ahead (the board rolls
// on straight); else the side it came from. A coping's exit sets the rider down on its ramp or deck as
// it is.
void PlayerMainController::StepClearOfRail(const Spline& spline) {
    const float at = currentGrindSplinePos01;
    const glm::vec3 tangent = spline.GetTangent(at);
    const glm::vec3 side = RailSide(tangent);
    if (side == glm::vec3(0.0f)) return;
    Transform& tr = transform();
    // The way the re-entry sends the rider, level.
    const glm::vec3 forward = tr.forward();
    const glm::vec3 away =
        Normalize(ProjectOnPlane(Angle(forward, GRAVITY_DIR) > 90.0f ? -forward : forward, kUp));
    const float lean = glm::dot(away, side);
    const float length = spline.length();
    const float ahead =
        length > 0.0f ? Clamp01(at + SignOf(glm::dot(away, tangent)) * kBendAhead / length) : at;
    const float bend = glm::dot(spline.GetPosition(ahead) - spline.GetPosition(at), side);
    float sign = grindApproachSide < 0.0f ? -1.0f : 1.0f;
    // More than 30 degrees off the rail's line the board rolls off to the side it points to.
    if (std::abs(lean) > 0.5f)
        sign = SignOf(lean);
    else if (std::abs(bend) > kBendOff)
        sign = -SignOf(bend);
    // How far the crash box reaches to that side of the rider.
    const glm::quat rotation = tr.rotation();
    const glm::vec3 half = crashCheckBoxExtents * 0.5f;
    float reach = sign * glm::dot(rotation * crashCheckBoxOffset, -side);
    for (int axis = 0; axis < 3; ++axis) {
        glm::vec3 unit(0.0f);
        unit[axis] = 1.0f;
        reach += std::abs(glm::dot(rotation * unit, side)) * std::abs(half[axis]);
    }
    tr.SetPosition(tr.position() + side * sign * std::max(0.0f, reach + kRailClearance));
}

void PlayerMainController::GrindReentry() {
    const glm::vec3 forward = transform().forward();
    glm::vec3 d = Angle(forward, GRAVITY_DIR) > 90.0f ? -forward : forward;
    d = Normalize(ProjectOnPlane(d, currentGroundNormal));
    const float share =
        (grindTimeForMaxSpeedrecoup == 0.0f ? 0.0f : Clamp01(grindTime / grindTimeForMaxSpeedrecoup)) *
        maxGrindReentrySpeedRecoup;
    velocity = d * glm::length(velocity) * share;
    DropInBoost();
}

} // namespace kt
