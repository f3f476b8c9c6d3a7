// The gameplay camera: a rig that watches the park from a fixed place instead of chasing the rider.
//
// The rig is three transforms: the rig object itself (this component), a pivot under it that carries
// the landing dip and the grind lift, and the camera under the pivot that carries the air lift, the
// forward punch of a landing and the crash shake. Before its first frame the rig records the three rest
// positions and binds to the latest rider; every rider announced later (first spawn, respawn) resets the
// rig to rest and binds again. Each frame it lifts the camera with an airborne rider above its takeoff
// height, or, in follow mode, keeps the whole rig at a fixed offset to the rider. The rider's state
// changes and landings start fire-and-forget tweens (engine/tween/Tweens.h):
//   landing        pivot dips down and back, camera punches forward and back (0.35 s each way),
//                  both scaled by the landing height as a fraction of `maxAirHeight`
//   drop-in, end of a grind   the same bounce at `dropInIntensity`
//   grind          pivot rises by `grindOffset` (0.5 s), and sinks back when the grind ends (1 s)
//   crash          camera position shake (0.4 s)
// Several moves of one transform add up, so a bounce, a lift and a shake can run together.
//
// A rider disabled and enabled again is announced again; the rig subscribes to each rider once
// (RiderBinding) and reacts only to the events of the rider it is bound to now. Units: metres, seconds.
//
// Keeping clear (`keepClear`): after every motion of the frame (LateUpdate), the camera is pulled in
// along the line from the rider's body to the camera until that line is free of geometry and the
// camera is neither inside a collider nor under any surface (a ramp's deck or landing above it).
// Moving along that line keeps the rider where it is in the picture; the rider only grows. Where that
// line cannot be cleared without coming nearer than `kKeptShare` of the distance (an obstacle a step
// from the rider: a rider along the far side of a ramp, with the camera's offset inside the ramp), the
// whole view swings round the rider's point instead (sideways, or up over it), which keeps the rider
// where it is in the picture too. Pull and swing come at once; the way back is eased at
// `clearanceReturnSpeed` and `swingReturnSpeed`. The corrections (a shift and a turn) are taken off
// again before the next frame's motions, so the tweens, the lift and follow mode never see them.
//
// The player's view (`followCameraSettings`, game/flow/CameraSettings.h): a preset and a field of view
// change the camera's rest pose under the pivot, never the rig's own motions. The scene's pose is
// "Standard"; the others turn the line from the rider's point (as it stood at the first binding) to
// the camera up or down about that point and scale its length (kViewPresets), and the camera's rest
// turn goes with it, so the rider keeps its place in the picture. A wider field of view brings the
// camera nearer by the ratio of the half-angles' tangents, so the rider keeps its size in the picture
// and more of the park round it shows. Keeping clear runs on the result as on the scene's own pose.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Layers.h"
#include "game/flow/CameraSettings.h"
#include "game/skater/PlayerMainController.h"
#include "game/skater/RiderBinding.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace kt {

class Transform;

class CameraControllerStatic : public Component {
public:
    using PlayerState = PlayerMainController::PlayerState;

    // Editor fields.
    Ref<Transform> cameraTransform;      // the camera itself (a child of the pivot)
    Ref<Transform> cameraPivotTransform; // carries the landing dip and the grind lift
    float maxLandFollow = 1.0f;          // m, depth of the landing dip at full intensity (0..2)
    float maxAirHeight = 0.0f;           // m, landing height that counts as full intensity; 0: no bounce
    float maxOnLandPunchIn = 8.0f;       // m, forward punch of the camera at full intensity
    float grindOffset = 0.75f;           // m the pivot rises while grinding
    float dropInIntensity = 0.5f;        // fraction of maxAirHeight for the drop-in and grind-exit bounce
    bool zyFollow = false;               // follow mode: the rig keeps a fixed offset to the rider
    bool alsoDoXFollow = false;          // in follow mode, also follow along world x
    bool keepClear = true;               // pull the camera in so that geometry never hides the rider
    LayerMask clearanceLayers;           // what the camera keeps clear of; empty: the park's solid layers
    float clearanceMargin = 0.5f;        // m kept between the camera and any surface (0.3..2)
    float clearanceReturnSpeed = 4.0f;   // m/s the camera eases back out once the way is free (0.5..20)
    float riderPointHeight = 0.9f;       // m along the rider's up: the body point the camera keeps in view
    float swingReturnSpeed = 90.0f;      // degrees/s a swung camera turns back once the rig's view is clear
    float swingPushSpeed = 120.0f;       // degrees/s it turns on to keep its margin from an obstacle
    bool followCameraSettings = true;    // take the stored preset and field of view, and their changes

    // Run-time state.
    Ref<Transform> playerTransform;
    Ref<PlayerMainController> player;
    glm::vec3 cameraTransDefaultPos{0.0f};      // camera local position at rest
    glm::vec3 cameraPivotTransDefaultPos{0.0f}; // pivot local position at rest
    glm::vec3 objTransDefaultPos{0.0f};         // rig world position at rest
    glm::vec3 offsetToPlayer{0.0f};             // rig minus rider, taken when a rider is bound
    float playerTakeoffY = 0.0f;                // rider's world height at the last takeoff
    glm::vec3 nextPosBuffer{0.0f};

    // Resets the rig to rest and binds to `newTarget` (subscribed to PlayerMainController::OnNewController).
    void UpdateTarget(PlayerMainController* newTarget);
    // The bound rider's OnStateChange.
    void StateChange(PlayerState oldState, PlayerState newState);
    // The bound rider's OnLand; `rotation` is not used.
    void LandIn(int rotation, float height);
    void Grind();
    void ExitGrind();
    void CrashShake();

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    // A rig switched off leaves the camera where its own motions put it.
    void OnDisable() override;

    // Puts the camera's rest pose and field of view at `preset` and `fovDegrees` (a scene's own field
    // of view when not finite); with no rider bound yet only the field of view, the pose follows at the
    // first binding. Moves of the rig's motions under way carry on from the new rest pose.
    void ApplyView(CameraSettings::Preset preset, float fovDegrees);
    // ApplyView with the stored settings; subscribed to CameraSettings::OnChange.
    void ApplyStoredView();
    CameraSettings::Preset viewPreset() const { return viewPreset_; }
    // The field of view the scene gave its camera, recorded before the first frame (degrees).
    float sceneFov() const { return sceneFov_; }
    // The length of the view line as a share of the scene pose's (the preset's and the field of view's).
    float viewScale() const { return viewScale_; }

    // A preset's view: the line from the rider's point to the camera scaled by `distanceScale` and
    // turned up over the rider by `rise` degrees (negative: down towards level).
    struct ViewPreset {
        float distanceScale;
        float rise;
    };
    // In CameraSettings::Preset order: Standard, Close, High, Low.
    static constexpr ViewPreset kViewPresets[CameraSettings::kPresetCount] = {
        {1.0f, 0.0f}, {0.72f, 2.0f}, {0.95f, 16.0f}, {0.9f, -8.0f}};
    // A lowered view line keeps at least this elevation over the rider's point (degrees).
    static constexpr float kLowestViewElevation = 3.0f;

    // The point of the rider's body that the camera keeps in view: `riderPointHeight` along its up.
    glm::vec3 RiderPoint(const Transform& rider) const;

    // Tween lengths and the crash shake's shape.
    static constexpr float kBounceSeconds = 0.35f; // each half of the landing bounce
    static constexpr float kGrindRiseSeconds = 0.5f;
    static constexpr float kGrindSinkSeconds = 1.0f;
    static constexpr float kShakeSeconds = 0.4f;
    static constexpr float kShakeStrength = 0.75f; // m
    static constexpr int kShakeVibrato = 15;
    static constexpr float kShakeRandomness = 90.0f; // degrees
    // The camera never comes nearer to the rider's point than this, whatever is in the way (m).
    static constexpr float kClosestToRider = 1.0f;
    // Spacing of the points tried along the view line for a place that is open above (m).
    static constexpr float kClearanceStep = 0.25f;
    // How far above the camera the look for a surface overhead goes (m).
    static constexpr float kOverheadReach = 60.0f;
    // A view pulled in to less than this share of the rig's distance is swung round the rider instead.
    static constexpr float kKeptShare = 0.4f;
    // A swung view turns back only onto a line free for this share of the rig's distance.
    static constexpr float kReturnShare = 0.9f;
    // A new swing is looked for round the rider, nearest to the last first: in steps of kSwingFineStep
    // up to kSwingFineReach from it (a rider moving along a growing wall swings in small steps), then of
    // kSwingStep (degrees); where no turn about the vertical is clear, the same raised by kSwingRise.
    static constexpr float kSwingFineStep = 5.0f;
    static constexpr float kSwingFineReach = 30.0f;
    static constexpr float kSwingStep = 15.0f;
    // A new swing goes this much further round than the nearest clear one, where that is clear too.
    static constexpr float kSwingMargin = 15.0f;
    static constexpr float kSwingRise = 35.0f;
    // The rider's legs, as a share of the way from the board to the body's point: a swung view sees
    // them too.
    static constexpr float kLegsShare = 0.35f;
    // A swing up over the rider stops at this elevation of the view line (degrees above level).
    static constexpr float kSteepest = 70.0f;

    // The turn of a swing: `yaw` degrees about the vertical, after `rise` degrees up over the rider
    // about the level axis across `toCamera` (the line from the rider's point to the camera).
    static glm::quat SwingTurn(float yaw, float rise, glm::vec3 toCamera);

private:
    void ResetToDefaults();
    // The scene's camera pose, and the rider's point seen from the pivot, at the first binding.
    void RecordSceneView(const PlayerMainController& rider);
    // Takes the last frame's clearance correction off the camera (before anything moves it).
    void TakeOffClearance();
    struct Clearance {
        float distance; // m from the rider's point
        bool open;      // false: no open place at `nearest` or beyond; `distance` keeps the line free
    };
    // The farthest distance from `from` along `direction` (at most `length`) with a free line and an
    // open place, looked for no nearer than `nearest`.
    Clearance ClearAlong(glm::vec3 from, glm::vec3 direction, float length, float nearest) const;
    bool IsOpenAt(glm::vec3 point) const;
    LayerMask ClearanceMask() const;
    void Subscribe(PlayerMainController& rider);
    bool IsBound(const Ref<PlayerMainController>& rider) const { return rider.id() == player.id(); }

    RiderBinding binding_;
    bool defaultsRecorded_ = false;
    glm::vec3 clearanceOffset_{0.0f}; // world shift applied to the camera in the last LateUpdate
    float pull_ = 0.0f;               // m the camera was drawn nearer to the rider than wanted, last frame
    float swing_ = 0.0f;              // degrees the view was swung about the vertical, last frame
    float rise_ = 0.0f;               // degrees it was swung up over the rider, last frame
    bool swung_ = false;              // the camera's rotation carries a swing, to be taken off
    glm::quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f}; // the camera's local rotation before the swing
    // The scene's own view, recorded before the first frame and at the first binding.
    glm::vec3 scenePosition_{0.0f};                   // camera local position
    glm::quat sceneRotation_{1.0f, 0.0f, 0.0f, 0.0f}; // camera local rotation
    float sceneFov_ = 60.0f;                          // degrees
    bool sceneTargetKnown_ = false;
    glm::vec3 sceneTarget_{0.0f}; // the rider's point in the pivot's space at the first binding
    CameraSettings::Preset viewPreset_ = CameraSettings::Preset::Standard;
    float viewFov_ = 60.0f;
    float viewScale_ = 1.0f;
};

} // namespace kt
