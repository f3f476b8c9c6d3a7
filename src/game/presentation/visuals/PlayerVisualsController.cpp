#include "game/presentation/visuals/PlayerVisualsController.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "game/presentation/crash/CrashHandler.h"
#include "game/presentation/display/MidAirFXController.h"
#include "game/presentation/display/TrailManager.h"
#include "game/skater/TrickSet.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kt {

namespace {

// World height at and above which "Fakie" keeps its last value (the rider is high in the air, where
// its direction of travel says nothing about its stance).
constexpr float kFakieHeightLimit = 5.0f;
// Landing and takeoff effects sit this far above the rider's root, along its up, so that they do not
// start inside the ground.
constexpr float kEffectLift = 0.05f;
// A pump released with an efficiency at or below this shows no trails.
constexpr float kPumpTrailThreshold = 0.1f;
// How long the pump trails stay on after a release, s.
constexpr float kPumpTrailSeconds = 0.25f;

constexpr const char* kAerialPlaceholders[4] = {"Player Trick A", "Player Trick B", "Player Trick C",
                                                "Player Trick D"};
constexpr const char* kGrindPlaceholders[4] = {"Player Grind A", "Player Grind B", "Player Grind C",
                                               "Player Grind D"};

} // namespace

int PlayerVisualsController::NextSlot(int slot) {
    const int s = slot + 1;
    return s >= 4 || s < 0 ? 0 : s;
}

int PlayerVisualsController::GrindRotation(float distance) {
    if (distance > 20.0f) return 900;
    if (distance > 14.0f) return 720;
    if (distance > 7.0f) return 540;
    if (distance > 1.0f) return 360;
    return 0;
}

int PlayerVisualsController::LandingTier(int rotation) {
    switch (rotation) {
    case 0: return 0;
    case 180: return 1;
    case 360: return 2;
    case 540: return 3;
    case 720: return 4;
    default: return 5; // 900 and above, or anything unexpected
    }
}

int PlayerVisualsController::RoundedAirRotation(float rotationThisAir) {
    // Half turns, kept inside the int range (no flight comes anywhere near it; bad data might).
    const float halfTurns = RoundHalfToEven(rotationThisAir / 180.0f);
    if (!std::isfinite(halfTurns)) return 0;
    const float limited = std::min(std::fabs(halfTurns), 1.0e7f);
    return static_cast<int>(limited) * 180;
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void PlayerVisualsController::Start() {
    input = &Input::GetPlayer("Default");
    steer_ = input->FindAction("Steer");
    PlayerMainController* rider = gameObject().GetComponent<PlayerMainController>();
    controller = Ref<PlayerMainController>(rider);
    if (anim.id().IsEmpty()) anim = Ref<Animator>(gameObject().GetComponent<Animator>());
    compressionValues.reserve(static_cast<size_t>(std::clamp(compressionSmoothingSteps, 1, 1024)) + 1);
    if (!rider) {
        Log::Warning("PlayerVisualsController on '", gameObject().name(),
                     "': no PlayerMainController on its object");
        return;
    }
    rider->OnStateChange.AddListener(this, &PlayerVisualsController::StateChange);
    rider->OnAirTrick.AddListener(this, &PlayerVisualsController::StartAirTrick);
    rider->OnAirTrickRelease.AddListener(this, &PlayerVisualsController::EndAirTrick);
    rider->OnAirTrickSwitch.AddListener(this, &PlayerVisualsController::SwitchAirTrick);
    rider->OnGrindTrick.AddListener(this, &PlayerVisualsController::StartGrindTrick);
    rider->OnGrindTrickRelease.AddListener(this, &PlayerVisualsController::EndGrindTrick);
    rider->OnGrindTrickSwitch.AddListener(this, &PlayerVisualsController::SwitchGrindTrick);
    rider->OnGrindFinish.AddListener(this, &PlayerVisualsController::FinishGrind);
    rider->OnPumpDown.AddListener(this, &PlayerVisualsController::Pump);
    rider->OnPumpUp.AddListener(this, &PlayerVisualsController::ReleasePump);
    rider->OnLand.AddListener(this, &PlayerVisualsController::OnLand);
}

void PlayerVisualsController::Update() {
    const PlayerMainController* rider = controller.Get();
    if (!rider) return;
    const float dt = static_cast<float>(Time::deltaTime());

    CheckLookDirection();

    // No clamp: the lock stops falling once it is at or below zero, and may end a little below it
    // until the next release. A decay time of zero (or bad data) is the limit of a lock that lasts no
    // time at all: it is gone on the first frame, rather than a division by zero.
    if (compressionLock > 0.0f) {
        if (afterPumpCompressionLockDecay > 0.0f)
            compressionLock -= dt / afterPumpCompressionLockDecay;
        else
            compressionLock = 0.0f;
    }

    SetBool("Turn", rider->InKickturn());

    const float steer = input ? input->GetAxisRaw(steer_) : 0.0f;
    turnAnimationBuffer = MoveTowards(turnAnimationBuffer, steer, turnAnimationSpeed * dt);
    SetFloat("Horizontal Axis", turnAnimationBuffer);

    if (rider->State() == PlayerState::Airborne) HandleMidAirFX();
}

void PlayerVisualsController::FixedUpdate() {
    const PlayerMainController* rider = controller.Get();
    if (!rider) return;
    const float x = Clamp01(rider->PerAxleGroundNormalDif01() - compressionLock);
    compressionValues.push_back(compressionBlend.Evaluate(x));
    // A window shorter than one step is one step (no smoothing): a window of 0 would hold nothing and
    // divide by zero. With a constant window this removes at most the one oldest value.
    const size_t window = static_cast<size_t>(std::max(1, compressionSmoothingSteps));
    while (compressionValues.size() > window)
        compressionValues.erase(compressionValues.begin());
    // Divided by the window, not by the values held: the value ramps up over the rider's first steps.
    const float sum = std::accumulate(compressionValues.begin(), compressionValues.end(), 0.0f);
    SetFloat("Compression", sum / static_cast<float>(window));
}

// ---- Per-frame steps ----------------------------------------------------------------------------

void PlayerVisualsController::CheckLookDirection() {
    const PlayerMainController* rider = controller.Get();
    if (!rider) return;
    if (transform().position().y < kFakieHeightLimit && !rider->InKickturn())
        SetBool("Fakie", rider->MovingBackwards());
}

void PlayerVisualsController::HandleMidAirFX() {
    const PlayerMainController* rider = controller.Get();
    if (!rider) return;
    const int r = RoundedAirRotation(rider->RotationThisAir());
    if (r > airRotationBuffer) {
        const Transform& t = transform();
        if (GameObject* fx = Instantiate(midAirFXPrefab, t.position(), t.rotation())) {
            MidAirFXController* mid = fx->GetComponent<MidAirFXController>();
            if (!mid) mid = fx->GetComponentInChildren<MidAirFXController>();
            if (mid) mid->Initialize(r);
        }
    }
    // Also when r is smaller: rocking back and forth across a half turn shows its effect again.
    airRotationBuffer = r;
}

// ---- State changes ------------------------------------------------------------------------------

void PlayerVisualsController::StateChange(PlayerState oldState, PlayerState newState) {
    if (oldState == PlayerState::Grinding) {
        if (ParticleSystem* sparks = grindParticles.Get()) sparks->Stop();
    } else if (oldState == PlayerState::Grounded) {
        // Every exit from the ground, a crash included. Only this one: the drop-in leaves PreDrop
        // straight into the air and shows no takeoff, nor does a grind's exit (it shows its landing).
        OnUnground();
    }

    if (newState == PlayerState::Crashed) {
        // Left empty, the handler is the rider's own, looked up now: a ragdoll may be built after the
        // rider wakes.
        CrashHandler* crash = crashHandler.Get();
        if (!crash && crashHandler.id().IsEmpty()) crash = gameObject().GetComponent<CrashHandler>();
        if (crash)
            if (const PlayerMainController* rider = controller.Get()) crash->Crash(rider->Velocity());
        // Off for good: the ragdoll holds the body from here, and a respawn brings a new rider.
        if (Animator* animator = anim.Get()) animator->SetEnabled(false);
    } else if (newState == PlayerState::Grinding) {
        if (ParticleSystem* sparks = grindParticles.Get()) sparks->Play();
    } else if (newState == PlayerState::Airborne) {
        airRotationBuffer = 0;
    }

    SetInteger("Previous Player State", static_cast<int>(oldState));
    SetInteger("Player State", static_cast<int>(newState));
    // The drop-in changes the integers without the trigger: the animator leaves its PreDrop pose on
    // the state value alone.
    if (oldState != PlayerState::PreDrop) SetTrigger("Player State Modified");
}

void PlayerVisualsController::OnUnground() { SpawnOnBoard(takeoffFXPrefab); }

// ---- Tricks -------------------------------------------------------------------------------------

void PlayerVisualsController::StartAirTrick() {
    ResetTrigger("OnAirborneTrickExit");
    SetTrigger("OnAirborneTrickEnter");
    UpdateAirTrickAnimation();
}

void PlayerVisualsController::EndAirTrick() { SetTrigger("OnAirborneTrickExit"); }

void PlayerVisualsController::SwitchAirTrick() {
    ResetTrigger("OnAirborneTrickExit");
    SetTrigger("OnAirborneTrickSwitch");
    UpdateAirTrickAnimation();
}

void PlayerVisualsController::StartGrindTrick() {
    ResetTrigger("OnGrindTrickExit");
    SetTrigger("OnGrindTrickEnter");
    UpdateGrindTrickAnimation();
}

void PlayerVisualsController::EndGrindTrick() { SetTrigger("OnGrindTrickExit"); }

void PlayerVisualsController::SwitchGrindTrick() {
    ResetTrigger("OnGrindTrickExit");
    SetTrigger("OnGrindTrickSwitch");
    UpdateGrindTrickAnimation();
}

void PlayerVisualsController::UpdateAirTrickAnimation() {
    const PlayerMainController* rider = controller.Get();
    const Aerial* trick = rider ? rider->CurrentAerial() : nullptr;
    const AnimationClipRef* clip = nullptr;
    if (trick) clip = rider->MovingBackwards() ? &trick->fakieAnimation : &trick->regularAnimation;
    UpdateTrickSlot("Active Aerial Slot", kAerialPlaceholders, clip);
}

void PlayerVisualsController::UpdateGrindTrickAnimation() {
    const PlayerMainController* rider = controller.Get();
    const Grind* trick = rider ? rider->CurrentGrind() : nullptr;
    const AnimationClipRef* clip = nullptr;
    if (trick) {
        // The fakie clip when exactly one of the two holds: riding backwards, a reversed alignment.
        const bool reversed =
            rider->CurrentGrindAlignment() == PlayerMainController::GrindAlignment::OrthoReverse;
        clip = rider->MovingBackwards() != reversed ? &trick->fakieAnimation : &trick->regularAnimation;
    }
    UpdateTrickSlot("Active Grind Slot", kGrindPlaceholders, clip);
}

void PlayerVisualsController::UpdateTrickSlot(std::string_view slotParameter,
                                              const char* const (&placeholders)[4],
                                              const AnimationClipRef* clip) {
    Animator* animator = anim.Get();
    if (!animator) return;
    const int s = NextSlot(animator->GetInteger(slotParameter));
    animator->SetInteger(slotParameter, s);
    if (!clip) return;
    // The override set the rider installed on its animator (a copy of its `playerAnimatorOverride`);
    // the shared asset itself is never written.
    Animator* target = nullptr;
    if (const PlayerMainController* rider = controller.Get()) target = rider->playerAnimator.Get();
    if (!target) target = animator;
    target->overrides().Set(placeholders[s], *clip);
}

// ---- Landings, grinds, pumps --------------------------------------------------------------------

void PlayerVisualsController::OnLand(int rotation, float /*height*/) { SpawnLandFX(rotation); }

void PlayerVisualsController::FinishGrind(float distance) { SpawnLandFX(GrindRotation(distance)); }

void PlayerVisualsController::SpawnLandFX(int rotation) {
    const TemplateRef* tier = nullptr;
    switch (LandingTier(rotation)) {
    case 1: tier = &tierOneFX; break;
    case 2: tier = &tierTwoFX; break;
    case 3: tier = &tierThreeFX; break;
    case 4: tier = &tierFourFX; break;
    case 5: tier = &tierFiveFX; break;
    default: break;
    }
    SpawnOnBoard(landFXPrefab);
    if (tier && !tier->IsEmpty()) SpawnOnBoard(*tier);
}

void PlayerVisualsController::Pump() { SetBool("Pump", true); }

void PlayerVisualsController::ReleasePump(float value) {
    compressionLock = 1.0f;
    SetBool("Pump", false);
    if (value > kPumpTrailThreshold)
        if (TrailManager* trails = pumpTrails.Get()) trails->EmitForSeconds(kPumpTrailSeconds);
}

GameObject* PlayerVisualsController::SpawnOnBoard(const TemplateRef& fx) {
    if (fx.IsEmpty()) return nullptr;
    const Transform& t = transform();
    return Instantiate(fx, t.position() + kEffectLift * t.up(), t.rotation());
}

// ---- Animator parameters ------------------------------------------------------------------------

void PlayerVisualsController::SetBool(std::string_view name, bool value) {
    if (Animator* animator = anim.Get()) animator->SetBool(name, value);
}
void PlayerVisualsController::SetInteger(std::string_view name, int value) {
    if (Animator* animator = anim.Get()) animator->SetInteger(name, value);
}
void PlayerVisualsController::SetFloat(std::string_view name, float value) {
    if (Animator* animator = anim.Get()) animator->SetFloat(name, value);
}
void PlayerVisualsController::SetTrigger(std::string_view name) {
    if (Animator* animator = anim.Get()) animator->SetTrigger(name);
}
void PlayerVisualsController::ResetTrigger(std::string_view name) {
    if (Animator* animator = anim.Get()) animator->ResetTrigger(name);
}

KT_COMPONENT(PlayerVisualsController) {
    t.Field("turnAnimationSpeed", &PlayerVisualsController::turnAnimationSpeed);
    t.Field("crashHandler", &PlayerVisualsController::crashHandler);
    t.Field("anim", &PlayerVisualsController::anim);
    t.Field("compressionBlend", &PlayerVisualsController::compressionBlend);
    t.Field("afterPumpCompressionLockDecay", &PlayerVisualsController::afterPumpCompressionLockDecay);
    t.Field("compressionSmoothingSteps", &PlayerVisualsController::compressionSmoothingSteps);
    t.Field("pumpTrails", &PlayerVisualsController::pumpTrails);
    t.Field("grindParticles", &PlayerVisualsController::grindParticles);
    t.Field("landFXPrefab", &PlayerVisualsController::landFXPrefab);
    t.Field("takeoffFXPrefab", &PlayerVisualsController::takeoffFXPrefab);
    t.Field("midAirFXPrefab", &PlayerVisualsController::midAirFXPrefab);
    t.Field("midAirRotationParticleMultiplier", &PlayerVisualsController::midAirRotationParticleMultiplier);
    t.Field("tierOneFX", &PlayerVisualsController::tierOneFX);
    t.Field("tierTwoFX", &PlayerVisualsController::tierTwoFX);
    t.Field("tierThreeFX", &PlayerVisualsController::tierThreeFX);
    t.Field("tierFourFX", &PlayerVisualsController::tierFourFX);
    t.Field("tierFiveFX", &PlayerVisualsController::tierFiveFX);
    t.Operation("CheckLookDirection", &PlayerVisualsController::CheckLookDirection);
    t.Operation("HandleMidAirFX", &PlayerVisualsController::HandleMidAirFX);
    t.Operation("OnUnground", &PlayerVisualsController::OnUnground);
    t.Operation("SpawnLandFX", &PlayerVisualsController::SpawnLandFX);
    t.Operation("StartAirTrick", &PlayerVisualsController::StartAirTrick);
    t.Operation("EndAirTrick", &PlayerVisualsController::EndAirTrick);
    t.Operation("SwitchAirTrick", &PlayerVisualsController::SwitchAirTrick);
    t.Operation("StartGrindTrick", &PlayerVisualsController::StartGrindTrick);
    t.Operation("EndGrindTrick", &PlayerVisualsController::EndGrindTrick);
    t.Operation("SwitchGrindTrick", &PlayerVisualsController::SwitchGrindTrick);
    t.Operation("UpdateAirTrickAnimation", &PlayerVisualsController::UpdateAirTrickAnimation);
    t.Operation("UpdateGrindTrickAnimation", &PlayerVisualsController::UpdateGrindTrickAnimation);
    t.Operation("FinishGrind", &PlayerVisualsController::FinishGrind);
    t.Operation("Pump", &PlayerVisualsController::Pump);
    t.Operation("ReleasePump", &PlayerVisualsController::ReleasePump);
}

} // namespace kt
