#include "game/replay/ReplayCamera.h"

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "game/park/CameraSpots.h"
#include "game/park/Park.h"
#include "game/skater/PlayerMainController.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kt {

namespace {
// Spots of the default ring: how many, how far in from the ridden area's edge (a share of its half
// size) and how far above its highest surface. High enough to look over a quarter pipe's deck.
constexpr int kRingSpots = 8;
constexpr float kRingInset = 0.85f;
constexpr float kRingRise = 4.0f;
constexpr float kTripodMaxElevation = 30.0f; // degrees above the lens
// Degrees the orbit's view rises at a time over something close behind it.
constexpr float kRiseStep = 10.0f;
} // namespace

void ReplayCamera::OnEnable() {
    Engine::Current().Service<Renderer>().AddContributor(this, [this](RenderFrame& frame) { Apply(frame); });
}

void ReplayCamera::OnDisable() { Engine::Current().Service<Renderer>().RemoveContributor(this); }

void ReplayCamera::NextMode() { mode = static_cast<Mode>((static_cast<int>(mode) + 1) % kModeCount); }

void ReplayCamera::Orbit(float yawDegrees, float pitchDegrees) {
    orbitYaw = std::fmod(orbitYaw + yawDegrees, 360.0f);
    orbitPitch = std::clamp(orbitPitch + pitchDegrees, kMinPitch, kMaxPitch);
}

void ReplayCamera::Zoom(float factor) {
    if (factor > 0.0f) orbitDistance = std::clamp(orbitDistance * factor, kMinDistance, kMaxDistance);
}

const char* ReplayCamera::ModeKey(Mode mode) {
    switch (mode) {
    case Mode::Orbit: return "viewer.camera.orbit";
    case Mode::Tripod: return "viewer.camera.tripod";
    case Mode::Rig: break;
    }
    return "viewer.camera.rig";
}

std::vector<glm::vec3> ReplayCamera::TripodSpots() {
    std::vector<glm::vec3> spots;
    // The park's own camera spots, where it has them; else a ring over its ridden area.
    for (const ParkCameraSpot& spot : CameraSpots::OfCurrentScene())
        spots.push_back(spot.position);
    if (!spots.empty()) return spots;
    const Park* park = FindObjectOfType<Park>();
    if (!park || !park->isBuilt()) return spots;
    const ParkGeometry& g = park->geometry();
    const glm::vec3 centre = (g.riddenMin + g.riddenMax) * 0.5f;
    const glm::vec3 half = (g.riddenMax - g.riddenMin) * 0.5f * kRingInset;
    const Transform& t = park->transform();
    for (int i = 0; i < kRingSpots; ++i) {
        const float a = glm::radians(360.0f * static_cast<float>(i) / kRingSpots);
        const glm::vec3 local{centre.x + half.x * std::sin(a), g.riddenMax.y + kRingRise,
                              centre.z + half.z * std::cos(a)};
        spots.push_back(t.TransformPoint(local));
    }
    return spots;
}

LayerMask ReplayCamera::Solid() const {
    return clearanceLayers.value != 0 ? clearanceLayers
                                      : LayerMask::GetMask({"Skate", "Unskatable", "Crash"});
}

bool ReplayCamera::InSight(glm::vec3 from, glm::vec3 to) const {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    RaycastHit hit;
    return length < 1e-3f || !Physics::Raycast(from, d / length, hit, length, Solid());
}

glm::vec3 ReplayCamera::PullIn(glm::vec3 target, glm::vec3 eye) const {
    const glm::vec3 d = eye - target;
    const float length = glm::length(d);
    if (length < 1e-3f) return eye;
    RaycastHit hit;
    if (!Physics::Raycast(target, d / length, hit, length + clearanceMargin, Solid())) return eye;
    return target + d / length * std::max(0.3f, hit.distance - clearanceMargin);
}

bool ReplayCamera::ViewPoints(glm::vec3& eye, glm::vec3& target) {
    if (mode == Mode::Rig) return false;
    const PlayerMainController* rider = PlayerMainController::LatestInstance.Get();
    if (!rider) return false;
    target = rider->transform().position() + glm::vec3(0.0f, riderPointHeight, 0.0f);
    if (mode == Mode::Orbit) {
        // Where the park is too near behind the camera (a railing at the rider's back), the view rises
        // over it rather than closing in on the rider; the orbit's own pitch stays as set.
        const float yaw = glm::radians(orbitYaw);
        const float wanted = std::min(orbitDistance, kMinDistance * 2.0f);
        float farthest = -1.0f;
        for (float pitchDegrees = orbitPitch;; pitchDegrees = std::min(kMaxPitch, pitchDegrees + kRiseStep)) {
            const float pitch = glm::radians(pitchDegrees);
            const glm::vec3 back{-std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                                 -std::cos(yaw) * std::cos(pitch)};
            const glm::vec3 candidate = PullIn(target, target + back * orbitDistance);
            const float distance = glm::length(candidate - target);
            if (distance > farthest) farthest = distance, eye = candidate;
            if (distance >= wanted - 1e-3f || pitchDegrees >= kMaxPitch) break;
        }
        return true;
    }
    const std::vector<glm::vec3> spots = TripodSpots();
    if (spots.empty()) return false;
    // The nearest spot that sees the rider no steeper than kTripodMaxElevation (so an air is framed
    // with the ramp under it, not against the sky); else the nearest that sees the rider; else the
    // nearest.
    int bestTier = 3;
    float best = std::numeric_limits<float>::max();
    for (const glm::vec3& spot : spots) {
        const glm::vec3 d = target - spot;
        const float distance = glm::length(d);
        const float elevation = glm::degrees(std::atan2(d.y, glm::length(glm::vec2(d.x, d.z))));
        const int tier = !InSight(spot, target) ? 2 : elevation > kTripodMaxElevation ? 1 : 0;
        if (tier < bestTier || (tier == bestTier && distance < best))
            bestTier = tier, best = distance, eye = spot;
    }
    return true;
}

void ReplayCamera::Apply(RenderFrame& frame) {
    glm::vec3 eye, target;
    if (!ViewPoints(eye, target)) return;
    for (CameraView& view : frame.cameras) {
        if (!view.isMain) continue;
        glm::vec3 forward = target - eye;
        if (glm::length(forward) < 1e-4f) forward = {0.0f, 0.0f, 1.0f};
        forward = glm::normalize(forward);
        const glm::vec3 up =
            std::abs(forward.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
        view.position = eye;
        view.view = glm::lookAtLH(eye, target, up);
    }
}

KT_COMPONENT(ReplayCamera) {
    t.Field("orbitDistance", &ReplayCamera::orbitDistance);
    t.Field("orbitYaw", &ReplayCamera::orbitYaw);
    t.Field("orbitPitch", &ReplayCamera::orbitPitch);
    t.Field("riderPointHeight", &ReplayCamera::riderPointHeight);
    t.Field("clearanceMargin", &ReplayCamera::clearanceMargin);
    t.Field("clearanceLayers", &ReplayCamera::clearanceLayers);
}

} // namespace kt
