// The replay viewer's cameras: the gameplay rig, a free orbit round the rider, or a fixed tripod.
//
// The component never moves the scene's camera: the rig goes on moving it as in the ride (so nothing
// the ride reads of the camera changes), and in the orbit and tripod modes the component replaces the
// main camera's view in the frame the renderer hands to its back end (a Renderer contributor). It runs
// in the drawing pass only, every frame that is drawn, the viewer's redraws of a paused ride too.
//
//   Rig     the scene's gameplay camera, untouched.
//   Orbit   round the rider's body point at `orbitDistance`, turned by Orbit (yaw about up, pitch
//           above the horizon) and zoomed by Zoom; pulled in where the park is between it and the rider,
//           and, where that would bring it nearer than twice kMinDistance, raised over the obstacle.
//   Tripod  at the camera spot nearest the rider from which the rider's body point is in sight at
//           most 30 degrees up (else in sight at all, else the nearest), looking at the rider. Spots come from TripodSpots: the park's camera spots
//           (their lens positions), or a ring over the ridden area for a park without any.
//
// Units: metres, degrees.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/Layers.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace kt {

struct RenderFrame;

class ReplayCamera : public Component {
public:
    enum class Mode { Rig, Orbit, Tripod };
    static constexpr int kModeCount = 3;

    Mode mode = Mode::Rig;
    float orbitDistance = 6.0f;    // m from the rider's body point (kMinDistance..kMaxDistance)
    float orbitYaw = 0.0f;         // degrees about up; 0 looks along +z
    float orbitPitch = 18.0f;      // degrees above the horizon (kMinPitch..kMaxPitch)
    float riderPointHeight = 0.9f; // m above the rider's feet: the point the cameras look at
    float clearanceMargin = 0.4f;  // m kept from the park's surfaces when the orbit pulls in
    LayerMask clearanceLayers;     // what the cameras keep clear of; empty: the park's solid layers
    static constexpr float kMinDistance = 1.5f, kMaxDistance = 30.0f;
    static constexpr float kMinPitch = -5.0f, kMaxPitch = 85.0f;

    void OnEnable() override;
    void OnDisable() override;

    void NextMode();
    // Turns the orbit by these degrees; the pitch stays in range.
    void Orbit(float yawDegrees, float pitchDegrees);
    // Multiplies the orbit distance (below 1: nearer); it stays in range.
    void Zoom(float factor);
    // The mode's name for the controls ("viewer.camera.rig" ...), a key of the language tables.
    static const char* ModeKey(Mode mode);

    // Where the tripod may stand: the park's camera spots. Until the parks carry their own, a ring of
    // eight round the ridden area of the scene's park, inset a little and raised above its highest
    // surface, so that each looks down into the park rather than at a wall; none without a park.
    static std::vector<glm::vec3> TripodSpots();

    // The view the mode gives, or false in Rig mode or without a rider: eye and target.
    bool ViewPoints(glm::vec3& eye, glm::vec3& target);

private:
    void Apply(RenderFrame& frame);
    LayerMask Solid() const;
    glm::vec3 PullIn(glm::vec3 target, glm::vec3 eye) const;
    bool InSight(glm::vec3 from, glm::vec3 to) const;
};

} // namespace kt
