/*
 * Runs the rider's tick and its state changes. One of the two engine hooks copies the tick's
 * times, then RunStateMachine advances the clocks, refreshes the nearby splines and runs the loop
 * of the current state. The loops read input first, then sense the park, then move, and any step
 * may call SetState on the way. For that reason they test the state again at the points where
 * going on would move the rider by the wrong rules.
 */
#include "game/skater/PlayerMainController.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "game/flow/CheckLC.h"
#include "game/skater/GrindSpline.h"
#include "game/skater/TrickSet.h"

namespace kt {

Ref<PlayerMainController> PlayerMainController::LatestInstance;

// The event is created at the first call, so code may subscribe before any controller exists. It
// is shared by all controllers, and its listeners outlast each of them.
Event<PlayerMainController*>& PlayerMainController::OnNewController() {
    static Event<PlayerMainController*> event;
    return event;
}

float PlayerMainController::HeightRelativeGravity() const {
    return heightRelativeGravity.Evaluate(transform().position().y);
}

void PlayerMainController::OnEnable() {
    // Set before the event is raised, so a listener that reads LatestInstance finds the new
    // controller.
    LatestInstance = Ref<PlayerMainController>(this);
    OnNewController().Invoke(this);
    // The setting only switches the mode on: a stored 0 leaves a HARDCORE that is already true as
    // it is. Listeners of the event above run before this line.
    if (Engine::Current().settings().GetInt("Hardcore", 0) != 0) HARDCORE = true;
}

void PlayerMainController::Start() {
    initRotation = transform().rotation();
    input = &Input::GetPlayer("Default");
    // Filled by position, so the order must match the members of Actions. They all have the same
    // type, and two swapped lookups would still compile.
    actions_ = Actions{input->FindAction("Drop In"),    input->FindAction("Pump"),
                       input->FindAction("Steer"),      input->FindAction("Grind"),
                       input->FindAction("Trick Up"),   input->FindAction("Trick Down"),
                       input->FindAction("Trick Left"), input->FindAction("Trick Right")};
    if (Animator* animator = playerAnimator.Get())
        animator->SetOverrideController(playerAnimatorOverride.get());
}

// Exactly one of the two hooks drives the rider; a change of the switch counts from the next call.
void PlayerMainController::FixedUpdate() {
    if (!runInFixedUpdate) return;
    // The times are copied once, so that every step of the tick works with the same values
    // whichever hook runs it.
    tickDelta_ = static_cast<float>(Time::deltaTime());
    tickUnscaledDelta_ = static_cast<float>(Time::unscaledDeltaTime());
    RunStateMachine();
}

void PlayerMainController::Update() {
    if (runInFixedUpdate) return;
    tickDelta_ = static_cast<float>(Time::deltaTime());
    tickUnscaledDelta_ = static_cast<float>(Time::unscaledDeltaTime());
    RunStateMachine();
}

// The clocks and the spline buffer are brought up to date in every state, also while frozen or
// crashed. The switch looks at the state once: when a loop changes it, the new state's loop first
// runs on the next tick.
void PlayerMainController::RunStateMachine() {
    UpdateTimers();
    BufferGrindSplines();
    switch (state) {
    case PlayerState::PreDrop: PreDropLoop(); break;
    case PlayerState::Grounded: GroundedLoop(); break;
    case PlayerState::Airborne: AirborneLoop(); break;
    case PlayerState::Grinding: GrindingLoop(); break;
    case PlayerState::Crashed: timeSinceCrash += dt(); break;
    }
}

void PlayerMainController::UpdateTimers() {
    // Unscaled time, so that slow motion stretches neither the pump's preload and lock nor the
    // grind cooldown.
    const float u = tickUnscaledDelta_;
    if (inPump) {
        // The load stops exactly at the preload time. With 0.15 s and ticks of 0.02 s it reaches
        // 0.14 after seven ticks, then 0.16, which is cut to 0.15.
        if (currentPumpLoad < pumpPreloadTime) currentPumpLoad += u;
        if (currentPumpLoad > pumpPreloadTime) currentPumpLoad = pumpPreloadTime;
    }
    if (pumpLock) {
        // A lock of 0.15 s with ticks of 0.02 s has 0.01 s left after seven ticks and opens on the
        // eighth.
        pumpLockClock -= u;
        if (pumpLockClock <= 0.0f) pumpLock = false;
    }
    if (grindCDClock > 0.0f) grindCDClock -= u;
}

void PlayerMainController::GroundedLoop() {
    GetTrickInput();
    HandleGroundedRotationInput();
    HandlePump();
    HandleGrindRequest();
    // A frozen rider still has its input read but is not moved. The state test stops the tick when
    // one of the handlers above has taken the rider off the ground, since the steps below would
    // place it as a grounded one.
    if (frozen || state != PlayerState::Grounded) return;
    // From here on every step runs even when one of them changes the state.
    CheckForInstantCrash();
    GroundCheck();
    if (currentAxleGroundingState == AxleGroundingState::None) Log::Info("---- New Can Rotate Now");
    GroundedGrounding();
    ApplyGroundedRotation();
    DetermineMovementDirection();
    RedirectVelocity();
    ApplyGravity();
    ApplyGroundedVelocity();
    EvaluateTraction();
}

void PlayerMainController::AirborneLoop() {
    Log::Info("----- AirborneLoop");
    GetTrickInput();
    HandleAirborneRotationInput();
    HandlePump();
    HandleAirTrick();
    HandleGrindRequest();
    // The same gate as in GroundedLoop, here for a rider that a handler above has taken out of
    // flight, for example onto a rail.
    if (frozen || state != PlayerState::Airborne) return;
    CheckForInstantCrash();
    CheckForUnskatableGround();
    ScanForLanding();
    GroundCheck();
    AirborneGrounding();
    // Not one of the written flight steps: a board that met a skate surface without its probes
    // touching lands on it or crashes (see PlayerMainController_Air.cpp).
    CheckForSurfaceContact();
    // The state is not tested again after the landing checks, so the tick that ends the flight
    // still turns and moves the rider with the flight's steps.
    ApplyAirborneRotation();
    DetermineMovementDirection();
    ApplyGravity();
    ApplyAirborneVelocity();
}

void PlayerMainController::GrindingLoop() {
    CheckForInstantCrash();
    CheckForGrindSplineInRange();
    GroundCheck();
    GetTrickInput();
    HandleGrindTrick();
    // Without a live spline there is nothing to follow, so the tick ends here before the rail
    // steps. If an earlier step has already crashed the rider, SetState refuses the change and it
    // stays crashed.
    if (!RailInReach()) {
        Log::Info("---- Airborne State");
        SetState(PlayerState::Airborne, "");
        return;
    }
    // Letting go of the grind button or having no grind trick starts the exit. The flag then stays
    // set until SetState leaves Grinding, so pressing again does not cancel the exit, and the
    // alignment is changed at most once.
    if ((!IsHeld(actions_.grind) || !currentGrindTrick) && !exitGrind) {
        exitGrind = true;
        // Only a tangent board is given a new alignment for the exit; the two ortho alignments are
        // kept.
        if (currentAlignment == GrindAlignment::Tangent) currentAlignment = GrindAlignment::OrthoReverse;
    }
    ApplyGrindingVelocity();
    AlignToRail();
    // Only while still grinding: a tick whose alignment completed the exit has already left the rail,
    // and its time must not carry into the next grind's share of speed.
    if (!exitGrind && state == PlayerState::Grinding) grindTime += dt();
}

// While the exit and entry actions run, `state` still holds the old state, so they can tell where
// the rider comes from. An entry action may itself call SetState, as a refused landing does, so
// the steps must keep their order.
void PlayerMainController::SetState(PlayerState nextState, const std::string& reason) {
    // 1. Every crash request, accepted or not, schedules the level-failed call.
    if (nextState == PlayerState::Crashed) {
        Log::Info("---- Show LF");
        if (CheckLC* counter = CheckLC::Instance()) counter->Invoke("Call_LF", 1.2);
    }
    // 2, 3. Refusals.
    if (state == PlayerState::Crashed) {
        // Crashed is final: a landing or takeoff requested later in the same tick cannot bring the
        // rider back.
        Log::Info("Player is crashed and will remain so. :)");
        return;
    }
    if (nextState == state) {
        // Going on would repeat the exit and entry actions. A second request for Grinding, for
        // example, would report the grind as finished and zero its distance halfway along the
        // rail.
        Log::Info("Current state is the same as to switch to.");
        return;
    }
    // 4. Exit action of the current state.
    switch (state) {
    case PlayerState::Airborne:
        // Saved before the flag is cleared, because LandAir runs later, in the entry action, and
        // could no longer tell from inAirTrick.
        wasInTrickWhileLanding = inAirTrick;
        currentAerialTrick = nullptr;
        inAirTrick = false;
        break;
    case PlayerState::Grinding:
        // Must run before the resets below, as the share of speed kept after a grind depends on
        // grindTime.
        GrindReentry();
        currentGrindTrick = nullptr;
        inGrindTrick = false;
        // Listeners get the full distance because it is zeroed only afterwards.
        OnGrindFinish.Invoke(grindDistance);
        grindDistance = 0.0f;
        grindTime = 0.0f;
        // Counted down in UpdateTimers, in unscaled time.
        grindCDClock = grindCooldown;
        // A grind left for the air in the middle of its exit turn would otherwise keep the exit flag,
        // and with it every later grind trick refused.
        exitGrind = false;
        break;
    case PlayerState::PreDrop:
    case PlayerState::Grounded:
    case PlayerState::Crashed: break;
    }
    // 5. Entry action of the next state.
    switch (nextState) {
    // Only a rider coming from flight has to pass LandAir; from other states it is grounded
    // without a test. After a refusal the function must return, or the lines below would overwrite
    // Crashed with Grounded and raise a second change.
    case PlayerState::Grounded:
        // A refused landing has already switched the rider to Crashed from inside LandAir.
        if (state == PlayerState::Airborne && !LandAir()) return;
        // Normals gathered on earlier ground would otherwise be averaged into the board's up on
        // the new one.
        ResetOrientationNormalBuffer();
        break;
    case PlayerState::Airborne:
        // Cleared at takeoff and not at landing, so the last trick can still be read on the ground
        // until the next flight.
        lastArialTrick = nullptr;
        Takeoff();
        break;
    case PlayerState::Grinding: InititalizeGrind(); break;
    case PlayerState::Crashed: Vibrate(1.0f, 0.15f); break;
    case PlayerState::PreDrop: break;
    }
    // 6, 7.
    const PlayerState previous = state;
    // Written before the event, so a listener that asks for State() gets the new one. If a
    // listener changes the state again, that change completes before this reason is logged.
    state = nextState;
    OnStateChange.Invoke(previous, nextState);
    if (!reason.empty()) Log::Info(reason);
}

void PlayerMainController::Vibrate(float level, float seconds) {
    // `input` is null until Start has run. The three helpers below guard against the same and then
    // report a centred stick and released buttons.
    if (!enableControllerVibration || !input) return;
    input->SetVibration(0, level, seconds);
    input->SetVibration(1, level, seconds);
}

float PlayerMainController::SteerAxis() const { return input ? input->GetAxis(actions_.steer) : 0.0f; }
float PlayerMainController::SteerAxisRaw() const { return input ? input->GetAxisRaw(actions_.steer) : 0.0f; }
bool PlayerMainController::IsHeld(ActionId action) const { return input && input->GetButton(action); }

} // namespace kt

// Registration: the enumerations by member name, and the editor fields.
namespace kt {

using PMC = PlayerMainController;

// The names and numbers are written out by hand and must follow the enumerations in the header: a
// new or renumbered member needs the same change here.
KT_ENUM(PMC::PlayerState, {"PreDrop", 0}, {"Grounded", 1}, {"Airborne", 2}, {"Grinding", 3}, {"Crashed", 4})
KT_ENUM(PMC::AxleGroundingState, {"None", 0}, {"Both", 1}, {"Rear", 2}, {"Front", 3})
KT_ENUM(PMC::GrindAlignment, {"Ortho", 0}, {"OrthoReverse", 1}, {"Tangent", 2})
KT_FLAGS(PMC::EightAxisDir, {"None", 0}, {"Up", 1}, {"Down", 2}, {"Left", 4}, {"Right", 8})

// The ranges bound what scene data and ride scripts may give each tuning value (units as in the header).
KT_COMPONENT(PlayerMainController) {
    // The quoted names are what data refers to, so renaming a member in C++ alone keeps existing
    // data working, while changing the string does not.
    t.Field("AutoRotate", &PMC::AutoRotate);
    t.Field("autoAlign", &PMC::autoAlign);
    t.Field("frozen", &PMC::frozen);
    t.Field("runInFixedUpdate", &PMC::runInFixedUpdate);
    t.Field("currentCoping", &PMC::currentCoping);
    t.Field("enableControllerVibration", &PMC::enableControllerVibration);
    t.Field("dropInPower", &PMC::dropInPower).Range(0, 50, "m/s");
    t.Field("pumpMaxSpeed", &PMC::pumpMaxSpeed).Range(0.1, 100, "m/s");
    t.Field("minPumpSpeedMultiplier", &PMC::minPumpSpeedMultiplier).Range(0, 10);
    t.Field("maxPumpSpeedMultiplier", &PMC::maxPumpSpeedMultiplier).Range(0, 10);
    // One range bounds both ends of the pair; it does not make the low end stay below the high
    // one.
    t.Field("pumpSpeedRange", &PMC::pumpSpeedRange).Range(0, 100, "m/s");
    t.Field("kickturnGraceTime", &PMC::kickturnGraceTime).Range(0, 10, "s");
    t.Field("maxPumpAxleAngleDifference", &PMC::maxPumpAxleAngleDifference).Range(0, 180, "degrees");
    t.Field("pumpPreloadTime", &PMC::pumpPreloadTime).Range(0, 5, "s");
    t.Field("pumpLockTime", &PMC::pumpLockTime).Range(0, 5, "s");
    t.Field("groundRotationSpeed", &PMC::groundRotationSpeed).Range(0, 3600, "degrees/s");
    t.Field("airborneRotationSpeed", &PMC::airborneRotationSpeed).Range(0, 3600, "degrees/s");
    t.Field("grabbedRotationSpeed", &PMC::grabbedRotationSpeed).Range(0, 3600, "degrees/s");
    t.Field("maxKickturnRotationSpeed", &PMC::maxKickturnRotationSpeed).Range(0, 3600, "degrees/s");
    t.Field("grindAlignmentRotationSpeed", &PMC::grindAlignmentRotationSpeed).Range(0, 3600, "degrees/s");
    t.Field("kickturnSpeedDecay", &PMC::kickturnSpeedDecay);
    t.Field("preloadRotationFactor", &PMC::preloadRotationFactor).Range(0, 5);
    t.Field("preloadTime", &PMC::preloadTime).Range(0, 10, "s");
    t.Field("maxLandingAngleDifference", &PMC::maxLandingAngleDifference).Range(0, 180, "degrees");
    t.Field("frontAxle", &PMC::frontAxle);
    t.Field("rearAxle", &PMC::rearAxle);
    t.Field("groundCheckDistance", &PMC::groundCheckDistance).Range(0, 10, "m");
    t.Field("groundCheckGrace", &PMC::groundCheckGrace).Range(0, 10, "m");
    // At least 1, since an average over no normals has no direction.
    t.Field("orientationNormalBufferSize", &PMC::orientationNormalBufferSize).Range(1, 1000);
    t.Field("crashCheckBoxExtents", &PMC::crashCheckBoxExtents).Range(0, 100, "m");
    // Negative values are allowed because the box's centre may lie on either side of the rider's
    // origin.
    t.Field("crashCheckBoxOffset", &PMC::crashCheckBoxOffset).Range(-100, 100, "m");
    t.Field("skateLayer", &PMC::skateLayer);
    t.Field("unskatableLayer", &PMC::unskatableLayer);
    t.Field("crashLayer", &PMC::crashLayer);
    t.Field("grindSplineBufferRange", &PMC::grindSplineBufferRange).Range(0, 1000, "m");
    t.Field("grindLockInRange", &PMC::grindLockInRange).Range(0, 100, "m");
    t.Field("copingLockInRange", &PMC::copingLockInRange).Range(0, 100, "m");
    t.Field("grindSplineLayer", &PMC::grindSplineLayer);
    // A share of speed: above 1, a grind would hand back more speed than the rider had.
    t.Field("maxGrindReentrySpeedRecoup", &PMC::maxGrindReentrySpeedRecoup).Range(0, 1);
    t.Field("grindTimeForMaxSpeedrecoup", &PMC::grindTimeForMaxSpeedrecoup).Range(0, 60, "s");
    t.Field("grindCooldown", &PMC::grindCooldown).Range(0, 60, "s");
    t.Field("allowGrindsWithNegativeYVel", &PMC::allowGrindsWithNegativeYVel);
    t.Field("doExpectedLandingAlignment", &PMC::doExpectedLandingAlignment);
    t.Field("landingCheckLayers", &PMC::landingCheckLayers);
    t.Field("expectedLandingCheckDistance", &PMC::expectedLandingCheckDistance).Range(0, 1000, "m");
    t.Field("heightRelativeGravity", &PMC::heightRelativeGravity);
    t.Field("groundDrag", &PMC::groundDrag).Range(0, 100, "per second");
    t.Field("airDrag", &PMC::airDrag).Range(0, 100, "per second");
    t.Field("airXZDamper", &PMC::airXZDamper).Range(0, 100, "per second");
    t.Field("grindDrag", &PMC::grindDrag).Range(0, 100, "per second");
    // Bounds the components and not the length: (1, -1, 0) is within range and about 1.41 long.
    t.Field("GRAVITY_DIR", &PMC::GRAVITY_DIR).Range(-1, 1);
    t.Field("playerAnimator", &PMC::playerAnimator);
    t.Field("playerAnimatorOverride", &PMC::playerAnimatorOverride);
    t.Field("tricks", &PMC::tricks);
    t.Field("trickEnterThreshold", &PMC::trickEnterThreshold).Range(0, 10, "s");
    t.Field("trickChangeThreshhold", &PMC::trickChangeThreshhold).Range(0, 10, "s");
    // The spelling is part of the registered name, here as in "trickChangeThreshhold" and
    // "grindTimeForMaxSpeedrecoup", and data must use it letter for letter.
    t.Field("trickEndThreshhold", &PMC::trickEndThreshhold).Range(0, 10, "s");
}

} // namespace kt
