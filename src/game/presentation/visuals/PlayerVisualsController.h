// The rider's looks: animator parameters, trick clips, particle effects and trails, from the rider's
// state and events. Nothing in the simulation reads anything back from it.
//
// Sits on the rider's object beside its `PlayerMainController` and lives and dies with it (a respawn
// brings a fresh one bound to the fresh rider). Before its first frame it takes the input player
// "Default", finds the rider on its own object and subscribes to the rider's events. Then:
//
//   every frame         "Fakie" (below world height 5, not in a kickturn), the compression lock's
//                       decay, "Turn", "Horizontal Axis" (the raw "Steer" axis, smoothed), and the
//                       mid-air effect of each new half turn while airborne
//   every fixed step    "Compression": the moving average of `compressionBlend` over the axle-normal
//                       difference less the pump's compression lock
//   each state change   takeoff puff on leaving the ground (and on the drop-in from the deck), grind
//                       sparks on and off, the ragdoll and the animator's switch-off on a crash, then
//                       "Previous Player State", "Player State" and, unless the rider left PreDrop,
//                       the trigger "Player State Modified"
//   tricks              the enter / switch / exit triggers, and the trick's clip written into the
//                       next of the four slots A..D (so never over the clip that was just playing)
//   landings, grinds    the base landing effect plus the effect of the rotation tier; a grind's exit
//                       is graded by its length
//   pumps               "Pump", the compression lock, and the pump trails for a release above 0.1
//
// Spawned effects are not tracked: their templates clean up after themselves. A reference the data
// leaves empty (or whose object is gone) is skipped.
#pragma once

#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/Player.h"
#include "engine/math/AnimationCurve.h"
#include "engine/scene/Template.h"
#include "game/skater/PlayerMainController.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string_view>
#include <vector>

namespace kt {

class Animator;
class CrashHandler;
class ParticleSystem;
class TrailManager;

class PlayerVisualsController : public Component {
public:
    using PlayerState = PlayerMainController::PlayerState;

    // ---- Editor fields, in declaration order ----
    float turnAnimationSpeed = 2.0f; // largest change per second of the smoothed steering value, > 0
    Ref<CrashHandler> crashHandler;  // this rider's ragdoll switch; empty: the one on this object
    Ref<Animator> anim;              // the rider's animator (set by name); empty: the one on this object
    AnimationCurve compressionBlend; // clamped axle-normal difference 0..1 -> compression (about 0..1)
    float afterPumpCompressionLockDecay = 0.25f; // s in which the compression lock falls from 1 to 0
    int compressionSmoothingSteps = 10;          // moving-average window, fixed steps (1..50 sensible)
    Ref<TrailManager> pumpTrails;                // shown briefly after a pump
    Ref<ParticleSystem> grindParticles;          // run while grinding
    TemplateRef landFXPrefab;                    // every landing and every grind exit
    TemplateRef takeoffFXPrefab;                 // every time the rider leaves the ground
    TemplateRef midAirFXPrefab;                  // a MidAirFXController effect, each new half turn
    int midAirRotationParticleMultiplier = 3;    // not read here: the mid-air effect carries its own
    TemplateRef tierOneFX;                       // extra landing effects by rotation tier:
    TemplateRef tierTwoFX;                       //   180, 360, 540, 720, and 900 or more
    TemplateRef tierThreeFX;
    TemplateRef tierFourFX;
    TemplateRef tierFiveFX;

    // ---- Run-time state ----
    std::vector<float> compressionValues; // the moving-average window, oldest first
    Ref<PlayerMainController> controller; // the rider on this object, found before the first frame
    float compressionLock = 0.0f;         // subtracted from the compression input after a pump
    Player* input = nullptr;              // the input player "Default"
    int airRotationBuffer = 0;            // last rounded rotation of this air, degrees
    float turnAnimationBuffer = 0.0f;     // the smoothed steering value

    // Event handlers (subscribed to the rider's events before the first frame).
    void StateChange(PlayerState oldState, PlayerState newState);
    void StartAirTrick();
    void EndAirTrick();
    void SwitchAirTrick();
    void StartGrindTrick();
    void EndGrindTrick();
    void SwitchGrindTrick();
    void FinishGrind(float distance);
    void Pump();
    void ReleasePump(float value);
    void OnLand(int rotation, float height);

    // Steps, public for editor-bound events.
    void CheckLookDirection();
    void HandleMidAirFX();
    void OnUnground();
    void SpawnLandFX(int rotation);
    void UpdateAirTrickAnimation();
    void UpdateGrindTrickAnimation();

    // The trick slot after `slot` (0..3, A..D), wrapping D to A; a value out of range starts at A.
    static int NextSlot(int slot);
    // The rotation (degrees) that a grind of `distance` metres is graded as: above 20 -> 900, above
    // 14 -> 720, above 7 -> 540, above 1 -> 360, else 0.
    static int GrindRotation(float distance);
    // The landing tier for a landed rotation: 0 none, 1..5 tierOneFX..tierFiveFX.
    static int LandingTier(int rotation);
    // |round(rotationThisAir / 180) * 180|, rounding halves to even (90 -> 0, 270 -> 360, 450 -> 360).
    static int RoundedAirRotation(float rotationThisAir);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    // Advances the slot parameter and writes `clip` into the override of that slot's placeholder.
    void UpdateTrickSlot(std::string_view slotParameter, const char* const (&placeholders)[4],
                         const AnimationClipRef* clip);
    // Spawns `fx` at the rider's position plus 0.05 along its up, with its rotation.
    GameObject* SpawnOnBoard(const TemplateRef& fx);

    ActionId steer_;
};

} // namespace kt
