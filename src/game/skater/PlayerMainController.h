// The rider: its state machine, its kinematic motion over the park, and the events through which the
// rest of the game learns what it does.
//
// One `PlayerMainController` sits on the skater's object. It moves its own transform (it is not a
// physics body) and senses the park only through ray casts, box and sphere overlaps and spline queries.
// Each tick (one fixed step, or one frame while `runInFixedUpdate` is off) it updates its clocks,
// refreshes the grind splines near it and runs the loop of its state. Every state change goes through
// `SetState`, which runs the exit action of the old state and the entry action of the new one before it
// raises `OnStateChange`. The steps of the loops live in files by concern:
//   PlayerMainController.cpp          lifecycle, SetState, the loops, the clocks
//   PlayerMainController_Ground.cpp   probes, grounded placement, steering, gravity, crash box
//   PlayerMainController_Pump.cpp     drop-in, pump, kickturn
//   PlayerMainController_Air.cpp      takeoff, spin, alignment, flight, landing
//   PlayerMainController_Tricks.cpp   trick input, air and grind tricks
//   PlayerMainController_Grind.cpp    grind request, grinding motion, rail alignment, re-entry
//   PlayerMainController_Splines.cpp  the search for grind splines and copings
// Units: metres, seconds, degrees.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/input/Player.h"
#include "engine/math/AnimationCurve.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Layers.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace kt {

class Animator;
class AnimatorOverrideController;
class GrindSpline;
class Spline;
class Transform;
struct Aerial;
struct Grind;
struct TrickSet;

class PlayerMainController : public Component {
public:
    enum class PlayerState : int32_t { PreDrop = 0, Grounded = 1, Airborne = 2, Grinding = 3, Crashed = 4 };
    enum class AxleGroundingState : int32_t { None = 0, Both = 1, Rear = 2, Front = 3 };
    enum class GrindAlignment : int32_t { Ortho = 0, OrthoReverse = 1, Tangent = 2 };
    // Flags: the held trick directions summed.
    enum class EightAxisDir : int32_t { None = 0, Up = 1, Down = 2, Left = 4, Right = 8 };

    // The controller enabled most recently; never cleared (reads empty once that rider is destroyed).
    static Ref<PlayerMainController> LatestInstance;
    // Raised when a controller is enabled, with that controller.
    static Event<PlayerMainController*>& OnNewController();

    // Events, in declaration order.
    Event<PlayerState, PlayerState> OnStateChange; // previous, next
    Event<int, float> OnLand;                      // rotation (multiple of 180, >= 0), air height
    Event<> OnTakeOff;
    Event<float> OnPumpUp; // efficiency 0..1
    Event<> OnPumpDown;
    Event<> OnAirTrick;
    Event<> OnAirTrickRelease;
    Event<> OnAirTrickSwitch;
    Event<> OnGrindTrick;
    Event<> OnGrindTrickSwitch;
    Event<> OnGrindTrickRelease;
    Event<float> OnGrindFinish; // distance ground in that grind

    // Public fields that other components write.
    bool AutoRotate = false;
    bool autoAlign = true;
    bool frozen = false;
    bool runInFixedUpdate = true;
    Ref<GrindSpline> currentCoping;

    // Tuning (defaults here; scenes give the level's values).
    bool enableControllerVibration = false;
    float dropInPower = 2.0f;                   // m/s added straight down by a drop-in boost
    float pumpMaxSpeed = 12.0f;                 // m/s cap of boosts and pumps
    float minPumpSpeedMultiplier = 2.0f;        // pump gain at the top of pumpSpeedRange
    float maxPumpSpeedMultiplier = 1.0f;        // pump gain at the bottom of pumpSpeedRange
    glm::vec2 pumpSpeedRange{0.0f, 12.0f};      // m/s, low and high
    float kickturnGraceTime = 0.5f;             // s a kickturn may last before a crash
    float maxPumpAxleAngleDifference = 10.0f;   // degrees between axle normals for full pump efficiency
    float pumpPreloadTime = 0.15f;              // s a pump must be held before its release counts
    float pumpLockTime = 0.15f;                 // s after a release during which presses are ignored
    float groundRotationSpeed = 30.0f;          // degrees/s at full steer on the ground
    float airborneRotationSpeed = 360.0f;       // degrees/s at full steer in the air
    float grabbedRotationSpeed = 420.0f;        // degrees/s in the air with a trick held
    float maxKickturnRotationSpeed = 520.0f;    // degrees/s during a kickturn at full curve value
    float grindAlignmentRotationSpeed = 400.0f; // degrees/s turning into the grind alignment
    AnimationCurve kickturnSpeedDecay;          // angle fraction 0..1 -> blend 0..1 to the kickturn rate
    float preloadRotationFactor = 0.3f;         // share of the steering preload added to the takeoff spin
    float preloadTime = 0.5f;                   // s of hard steering for a full preload
    float maxLandingAngleDifference = 30.0f;    // degrees between travel and board axis at touchdown
    Ref<Transform> frontAxle;
    Ref<Transform> rearAxle;
    float groundCheckDistance = 0.25f;                // m probe reach below an axle
    float groundCheckGrace = 0.4f;                    // m probe start above an axle (added to the reach)
    int orientationNormalBufferSize = 30;             // ground normals averaged into the board's up
    glm::vec3 crashCheckBoxExtents{1.0f, 1.0f, 1.0f}; // m, full size of the crash box
    glm::vec3 crashCheckBoxOffset{0.0f};              // m, its centre in the rider's frame
    LayerMask skateLayer;
    LayerMask unskatableLayer;
    LayerMask crashLayer;
    float grindSplineBufferRange = 10.0f; // m radius of the per-tick spline search
    float grindLockInRange = 0.25f;       // m at which a grind locks on
    float copingLockInRange = 1.0f;       // m at which a coping guides the flight
    LayerMask grindSplineLayer;
    float maxGrindReentrySpeedRecoup = 0.7f; // share of the speed kept after a full-length grind
    float grindTimeForMaxSpeedrecoup = 1.5f; // s of grinding for the full share
    float grindCooldown = 0.5f;              // s after a grind before a new request counts
    bool allowGrindsWithNegativeYVel = false;
    bool doExpectedLandingAlignment = false;
    LayerMask landingCheckLayers;
    float expectedLandingCheckDistance = 3.0f; // m
    AnimationCurve heightRelativeGravity;      // world height y -> ground gravity strength, m/s^2
    float groundDrag = 0.15f;                  // per second, on the ground
    float airDrag = 0.05f;                     // per second, in the air
    float airXZDamper = 0.3f;                  // per second, horizontal, in the air
    float grindDrag = 0.35f;                   // per second, grinding
    glm::vec3 GRAVITY_DIR{0.0f, -1.0f, 0.0f};
    Ref<Animator> playerAnimator;
    AssetRef<AnimatorOverrideController> playerAnimatorOverride;
    AssetRef<TrickSet> tricks;
    float trickEnterThreshold = 0.1f;   // s of steady input before a trick starts
    float trickChangeThreshhold = 0.2f; // s of steady changed input before a trick switches
    float trickEndThreshhold = 0.05f;   // s of steady released input before a trick ends

    // Read-only properties.
    AxleGroundingState CurrentAxleGroundingState() const { return currentAxleGroundingState; }
    glm::vec3 Velocity() const { return velocity; }
    PlayerState State() const { return state; }
    float RotationPreload() const { return currentRotationPreload; }
    bool MovingBackwards() const { return movingBackwards; }
    float MaxSpeed() const { return pumpMaxSpeed; }
    float PerAxleGroundNormalDif() const { return perAxleGroundNormalDif; }
    float PerAxleGroundNormalDif01() const { return perAxleGroundNormalDif01; }
    float PumpPreload() const { return currentPumpLoad; }
    bool InKickturn() const { return kickturnPossible; }
    float AirPeak() const { return highestPointThisAir - takeOffHeight; }
    glm::vec3 GroundNormal() const { return currentGroundNormal; }
    float HeightRelativeGravity() const;
    float RotationThisAir() const { return rotationThisAir; }
    const Aerial* CurrentAerial() const { return currentAerialTrick; }
    const Aerial* LastAerial() const { return lastArialTrick; }
    const Grind* CurrentGrind() const { return currentGrindTrick; }
    glm::vec3 GrindSplineUp() const { return currentGrindSplineUp; }
    bool RailInReach() const { return currentGrindSpline.IsAlive(); }
    GrindAlignment CurrentGrindAlignment() const { return currentAlignment; }
    float TimeSinceCrash() const { return timeSinceCrash; }

    // The only way the state changes; `reason` is logged after the change when not empty.
    void SetState(PlayerState nextState, const std::string& reason);
    void RunStateMachine();
    void UpdateTimers();

    // Engine hooks.
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    // Run-time state (public for the presentation and the tests; not set from data).
    PlayerState state = PlayerState::PreDrop;
    bool firstFrameSkipped = false;
    float timeSinceCrash = 0.0f;
    bool HARDCORE = false;
    Player* input = nullptr;
    glm::quat initRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool rotationInit = false;
    std::vector<Collider*> instantCrashCheckBuffer;

    glm::vec3 velocity{0.0f};
    bool movingBackwards = false;
    glm::vec3 relativeForward{0.0f};
    glm::vec3 relativeGravityDirection{0.0f};
    float gravityAngle = 0.0f;
    float gravityAngle01 = 0.0f;
    glm::vec3 currentGravity{0.0f};

    AxleGroundingState currentAxleGroundingState = AxleGroundingState::None;
    RaycastHit rearGDInfo;
    RaycastHit frontGDInfo;
    glm::vec3 currentGroundNormal{0.0f};
    float perAxleGroundNormalDif = 0.0f;
    float perAxleGroundNormalDif01 = 0.0f;
    std::vector<glm::vec3> orientationNormalBuffer;
    glm::vec3 orientationNormal{0.0f};

    float currentPumpLoad = 0.0f;
    bool inPump = false;
    bool pumpLock = false;
    float pumpLockClock = 0.0f;

    glm::quat rotationInput{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat nextRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float currentRotationSpeed = 0.0f;
    float currentRotationPreload = 0.0f;
    float initialRotationImpulse = 0.0f;
    float rotationThisAir = 0.0f;

    bool kickturnPossible = false;
    float kickturnTimer = 0.0f;
    Ref<Transform> turningAxle;
    glm::vec3 kickturnPositionBuffer{0.0f};
    float projectedGravityToForwardAngle = 0.0f;
    float projectedGravityToForwardAngle01 = 0.0f;

    float takeOffHeight = 0.0f;
    float highestPointThisAir = 0.0f;
    bool landingSpotted = false;
    glm::vec3 expectedGroundNormal{0.0f};
    RaycastHit landingScanInfo;
    // Where the last flight step was stopped by a skate surface in its way (see SweepFlight), for the
    // next tick's contact check; cleared at every flight step that meets nothing.
    bool surfaceContact = false;
    RaycastHit surfaceContactInfo;
    // The wall that stopped the last grounded sweep (see SweepGroundedMove), cleared at every sweep that
    // meets none.
    bool wallContact = false;
    RaycastHit wallContactInfo;

    std::vector<Ref<GrindSpline>> bufferedGrindSplines;
    Ref<GrindSpline> currentGrindSpline;
    float currentGrindSplinePos01 = 0.0f;
    glm::vec3 currentGrindSplineUp{0.0f};
    float currentCopingPos01 = 0.0f;
    glm::vec3 closestPosOnCoping{0.0f};
    glm::vec3 copingToSurfaceDir{0.0f};
    // The coping the flight has been within `copingLockInRange` of since it was set: once the rider has
    // reached a coping's line, drifting out of range lets go of it (a coping set from afar, by a
    // transfer, first draws the rider in).
    Ref<GrindSpline> copingReached;
    float grindDistance = 0.0f;
    float grindTime = 0.0f;
    float grindCDClock = 0.0f;
    bool exitGrind = false;
    GrindAlignment currentAlignment = GrindAlignment::Ortho;
    // The side of the rail the rider locked on from: +1 or -1 along `RailSide` at the lock-on point (0
    // when no side can be told, then +1 is taken). Leaving a rail onto the ground steps the rider off on
    // that side unless the board points off the other way or the rail bends away from it ahead.
    float grindApproachSide = 0.0f;

    bool trickUp = false, trickDown = false, trickLeft = false, trickRight = false;
    EightAxisDir currentTrickInput = EightAxisDir::None;
    EightAxisDir lastTrickInput = EightAxisDir::None;
    float timeSinceTrickinputChange = 0.0f;
    bool inAirTrick = false;
    const Aerial* currentAerialTrick = nullptr;
    const Aerial* lastArialTrick = nullptr;
    bool inGrindTrick = false;
    const Grind* currentGrindTrick = nullptr;
    bool wasInTrickWhileLanding = false;

private:
    // The tick's time: the fixed step or the frame time (scaled).
    float dt() const { return tickDelta_; }

    // Loops.
    void PreDropLoop();
    void GroundedLoop();
    void AirborneLoop();
    void GrindingLoop();

    // Ground contact and grounded riding.
    void GroundCheck();
    void DiscardProbeFromBehind(const Transform* axle, RaycastHit& hit) const;
    void DiscardSurfaceLeft(RaycastHit& hit) const;
    void GroundedGrounding();
    void ResetOrientationNormalBuffer();
    void HandleGroundedRotationInput();
    void ApplyGroundedRotation();
    void DetermineMovementDirection();
    void RedirectVelocity();
    void ApplyGravity();
    void ApplyGroundedVelocity();
    void CheckForInstantCrash();

    // Pump, drop-in and kickturn.
    void DropInBoost();
    void HandlePump();
    void PumpDown();
    void PumpUp();
    void EvaluateTraction();

    // Walls: the grounded move stops at a wall in the board's way, and the rider slides along it,
    // stops or crashes.
    glm::vec3 SweepGroundedMove(glm::vec3 motion);
    void MeetWall();

    // Flight and landing.
    void Takeoff();
    void HandleAirborneRotationInput();
    void CheckForUnskatableGround();
    void ScanForLanding();
    void AirborneGrounding();
    void ApplyAirborneRotation();
    void ApplyAirborneVelocity();
    bool LandAir();
    // Flight contact: the flight's move stops at a skate surface in the board's way, and a board that
    // touches one without its probes ending the flight crashes.
    glm::vec3 SweepFlight(glm::vec3 motion);
    void CheckForSurfaceContact();
    bool BoardTouchesSkateSurface() const;
    // Whether `currentCoping` still holds the flight at parameter `pos01`; lets go of it when not.
    bool KeepCoping(const Spline& coping, float pos01);

    // Tricks.
    void GetTrickInput();
    void HandleAirTrick();
    void TryStartAirTrick();
    void TrySwitchAirTrick();
    void EndAirTrick();
    void HandleGrindTrick();
    void TryStartGrindTrick();
    void TrySwitchGrindTrick();
    void EndGrindTrick();
    void SetGrindAlignment();
    // The steady time is a float sum of ticks and falls a hair short of the exact value (five ticks of
    // 0.02 s add up to 0.099999994), so the test allows for that rounding: without it every threshold
    // would be met one tick late. The allowance is far below any tick.
    static constexpr float kSteadyRounding = 1e-5f;
    bool IsSteady(float threshold) const { return timeSinceTrickinputChange + kSteadyRounding >= threshold; }

    // Grinding.
    void HandleGrindRequest();
    void TryGrind();
    void InititalizeGrind();
    void ApplyGrindingVelocity();
    void AlignToRail();
    void StepClearOfRail(const Spline& spline);
    void GrindReentry();

    // Spline search.
    void BufferGrindSplines();
    void CheckForGrindSplineInRange();
    void CheckForCopingInRange();

    // The board as the flight's contact sees it (m). The swept rays start at the axles and the centre,
    // lifted along the board's up to the deck's underside: a board sliding down a wall with its wheel line
    // on the coping line must not catch the edge of the lip, which lies exactly below it. The deck is a box
    // from there up, reaching past the axles to nose and tail.
    static constexpr float kDeckLift = 0.05f;
    static constexpr float kDeckThickness = 0.1f;
    static constexpr float kDeckHalfWidth = 0.1f;
    static constexpr float kDeckOverhang = 0.1f;
    // A flight stopped by a surface stays this far short of it (m), so that the next step's rays start
    // outside it.
    static constexpr float kContactSkin = 0.01f;
    // A grounded rider meeting a wall at this angle or less (degrees, between its way and the wall)
    // slides along it; more squarely it stops, and above this speed into the wall (m/s) it crashes.
    static constexpr float kWallGlanceAngle = 45.0f;
    static constexpr float kWallCrashSpeed = 2.0f;
    // A rising rider's probe ground counts only while the rider moves along it or towards it: a surface
    // its velocity leaves at more than this angle (degrees, between the velocity and the surface) is no
    // ground. The velocity rises when its direction's cosine with world up exceeds kRisingCosine (a
    // tenth of a degree: a level board's rounding does not rise).
    static constexpr float kLeavingAngle = 45.0f;
    static constexpr float kRisingCosine = 0.002f;

    void Vibrate(float level, float seconds);
    float SteerAxis() const;
    float SteerAxisRaw() const;
    bool IsHeld(ActionId action) const;

    // The input actions, looked up once when the input player is taken.
    struct Actions {
        ActionId dropIn, pump, steer, grind, trickUp, trickDown, trickLeft, trickRight;
    };
    Actions actions_;

    float tickDelta_ = 0.0f;
    float tickUnscaledDelta_ = 0.0f;
};

} // namespace kt
