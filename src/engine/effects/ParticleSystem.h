// Particle systems: sparks, dust and puffs, drawn as camera-facing quads.
//
// A system emits particles from a shape around its object, at a steady rate per second and in bursts
// at set times of its cycle. Each particle flies off at its start speed under a share of the physics
// gravity, changes colour and size over its life and dies when its lifetime is over. Every value is
// data of the scene or template; code may rewrite the burst list by index (`SetBurst` grows the list
// when the index lies beyond it) and start, stop or clear the system. The effects system
// (EffectsSystem.h) advances every enabled system once per frame, after the late updates and before
// the renderer builds its frame, and hands each live particle to the renderer as a `Billboard`.
//
// Timing. A run begins with `Play`, which `playOnAwake` calls whenever the system is enabled (so a
// spawned effect starts by itself, and one with `playOnAwake` off waits until code has set its bursts
// and calls `Play`). The first frame simulated after `Play` is the run's time 0: bursts at time 0
// fire on it, before it is drawn. Each later frame advances the run by the engine's scaled frame time,
// and a burst at time t fires on the first frame whose run time reaches t (less 1e-9 s, the rule of
// delayed work, and less the rounding of t as a float), its particles aged by how far that frame went
// past t; particles of the rate are spread the same way over the frame's time. After `startDelay` a cycle
// lasts `duration`: a looping system starts its next cycle at once, a one-shot system stops emitting.
// When a system is no longer emitting (its cycle ended, or `Stop`) and its last particle has died,
// the run is over: `isPlaying` turns false and `stopAction` applies (Destroy: effects that clean up
// after themselves).
#pragma once

#include "engine/core/Component.h"
#include "engine/effects/EffectRandom.h"
#include "engine/effects/Gradient.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace kt {

class EffectsSystem;

enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopAction { None, Disable, Destroy };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleShapeType { Sphere, Cone, Box };

// A value drawn for each new particle, uniformly between min and max; a constant when they are equal.
// In data: {"min": 0.5, "max": 1.5}, or {"min": 2, "max": 2} for a constant.
struct MinMaxFloat {
    float min = 0.0f;
    float max = 0.0f;
    constexpr MinMaxFloat() = default;
    // Implicit, so that code sets a constant as a plain number: `startSpeed = 2.0f`.
    constexpr MinMaxFloat(float constant) : min(constant), max(constant) {}
    constexpr MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
};

// A colour drawn for each new particle: a random blend of min and max (one draw for all channels).
struct MinMaxColor {
    Color min = Color::White;
    Color max = Color::White;
    constexpr MinMaxColor() = default;
    constexpr MinMaxColor(Color constant) : min(constant), max(constant) {} // implicit, as above
    constexpr MinMaxColor(Color lo, Color hi) : min(lo), max(hi) {}
};

// One burst entry of the emission: `count` particles at `time` seconds into each cycle, repeated
// `cycles` times `interval` seconds apart. In data: {"time": 0, "count": 12, "cycles": 2, "interval": 0.1}.
struct ParticleBurst {
    float time = 0.0f;      // s into the cycle, >= 0; a burst after the cycle's end never fires
    int count = 30;         // particles each time, >= 0
    int cycles = 1;         // repetitions; 0: every `interval` until the cycle ends
    float interval = 0.01f; // s between repetitions (at least kMinBurstInterval)
};

// Where particles start and which way they fly, in the object's local frame (+Z is forward).
//   Sphere  anywhere inside `radius`, flying outwards from the centre
//   Cone    on a disc of `radius` across +Z, flying forward and spread outwards up to `angle` at the rim
//           (a disc of radius 0 sprays the whole cone from one point)
//   Box     anywhere inside a box of full size `box`, flying forward
struct ParticleShape {
    ParticleShapeType type = ParticleShapeType::Cone;
    float radius = 1.0f;             // m, >= 0
    float angle = 25.0f;             // degrees from the axis, 0..89
    glm::vec3 box{1.0f, 1.0f, 1.0f}; // m
};

// A live particle. Position and velocity are in the system's simulation space.
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};     // m/s
    Color color = Color::White;   // the start colour
    float size = 1.0f;            // m, the start size
    float rotation = 0.0f;        // degrees about the view axis
    float angularVelocity = 0.0f; // degrees per second
    float age = 0.0f;             // s
    float lifetime = 1.0f;        // s, > 0
};

class ParticleSystem : public Component {
public:
    // Looping cycles are never shorter than this, so that a zero duration in data cannot make a frame
    // run cycles without end.
    static constexpr float kMinLoopDuration = 0.05f;
    // Burst repetitions are never closer than this (one per frame at 100 frames a second).
    static constexpr float kMinBurstInterval = 0.01f;

    // ---- The run ----
    float duration = 5.0f; // s, length of a cycle, >= 0
    bool looping = true;
    bool playOnAwake = true;                                  // play whenever enabled; off: wait for Play
    float startDelay = 0.0f;                                  // s from Play to the first cycle, >= 0
    ParticleStopAction stopAction = ParticleStopAction::None; // when a run is over

    // ---- Each new particle ----
    MinMaxFloat startLifetime{5.0f};   // s; a particle with no lifetime left is never born
    MinMaxFloat startSpeed{5.0f};      // m/s along the shape's direction
    MinMaxFloat startSize{1.0f};       // m, full width of the quad, >= 0
    MinMaxFloat startRotation{0.0f};   // degrees
    MinMaxFloat angularVelocity{0.0f}; // degrees per second
    MinMaxColor startColor;
    float gravityModifier = 0.0f; // share of the physics gravity: 0 none, 1 all of it
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    int maxParticles = 1000; // live particles at most; emission beyond it is dropped
    // 0: every run draws a new seed from the engine's Random; otherwise each run replays this seed.
    uint32_t randomSeed = 0;

    // ---- Emission ----
    float rateOverTime = 10.0f; // particles per second while a cycle runs, >= 0
    std::vector<ParticleBurst> bursts;
    ParticleShape shape;

    // ---- Over a particle's life (0 at birth, 1 at death) ----
    Gradient colorOverLifetime;      // tints the start colour; no keys: unchanged
    AnimationCurve sizeOverLifetime; // scales the start size; no keys: unchanged

    // ---- Drawing ----
    bool additive = false; // additive blending (sparks, glows); off: alpha blending
    TexturePtr texture;    // set by code; none: the back end's soft round dot

    // Starts a run: time 0, bursts from the beginning, a fresh random stream. Particles of an earlier
    // run live on. Does nothing while the system is emitting.
    void Play();
    // Stops emitting; the live particles run out (or go at once, with StopEmittingAndClear).
    void Stop(ParticleStopBehavior behavior);
    void Stop() { Stop(ParticleStopBehavior::StopEmitting); }
    // Removes every live particle.
    void Clear();
    // Emits `count` particles now, at age 0, whether or not the system is playing.
    void Emit(int count);

    // The burst list by index. Writing at an index beyond the list grows it (the entries in between
    // are empty bursts of count 0); a negative index is refused with a warning. Reading beyond it gives
    // an empty burst.
    void SetBurst(int index, const ParticleBurst& burst);
    ParticleBurst GetBurst(int index) const;
    int burstCount() const { return static_cast<int>(bursts.size()); }

    // A run is under way: emitting, or particles of it still alive.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isStopped() const { return !playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle (0 during the start delay).
    double time() const { return cycleTime_; }
    // Completed cycles of the current run.
    int cycle() const { return cycle_; }

    const std::vector<Particle>& particles() const { return particles_; }
    glm::vec3 WorldPosition(const Particle& particle) const;

    // Advances the system by `deltaTime` seconds: ages and moves the live particles, removes the dead,
    // emits what the run's clock passes, and ends the run when it is over. The effects system calls it
    // once per frame with the scaled frame time.
    void Simulate(double deltaTime);
    // One billboard per live particle, in birth order.
    void AppendBillboards(std::vector<Billboard>& out) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void AdvanceEmission(double deltaTime);
    void FireBursts(double from, double to, double ageAfter);
    void EmitOverTime(double window, double ageAfter);
    // `count` particles, the first `age` seconds old and each next one `younger` seconds younger.
    void Spawn(int count, double age, double younger);
    bool full() const;
    void Finish();
    void RefreshGravity();
    glm::vec3 GravityInSpace() const;

    EffectsSystem* system_ = nullptr;
    std::vector<Particle> particles_;
    EffectRandom random_;
    glm::mat4 localToWorld_{1.0f}; // the object's pose during a Simulate
    glm::vec3 worldGravity_{0.0f, -9.81f, 0.0f};
    double cycleTime_ = 0.0;
    double delayLeft_ = 0.0;
    double emitAccumulator_ = 0.0; // fraction of a particle owed by the rate
    int cycle_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool fresh_ = false;      // played, not yet simulated: the next simulation is the run's time 0
    bool cycleStart_ = false; // the next emission window opens a cycle (and includes its time 0)
};

} // namespace kt
