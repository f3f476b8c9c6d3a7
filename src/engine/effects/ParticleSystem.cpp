#include "engine/effects/ParticleSystem.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/effects/EffectsSystem.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace kt {

namespace {

// How close the run's clock must come to a time of the data (a burst, the end of a cycle or of the
// delay) to have reached it: 1e-9 s, as for delayed work, plus the rounding of a float (2^-23 of the
// value), since data times are floats. Without the second term a cycle of 0.3f (0.300000012) would not
// end on the frame at 0.1 + 0.1 + 0.1 s (0.30000000000000004) but one frame later.
double Slack(double time) { return 1e-9 + std::abs(time) * 1.2e-7; }
// A particle whose age is within this of its lifetime is dead: float ages summed over many frames
// must not keep a particle one frame longer than its lifetime.
constexpr float kLifeEpsilon = 1e-5f;
// Cycles one frame may pass through (a huge time scale on a short loop); the rest of the frame's
// time is dropped.
constexpr int kMaxCyclesPerFrame = 64;

float Draw(const MinMaxFloat& value, EffectRandom& random) {
    return value.min == value.max ? value.min : random.Range(value.min, value.max);
}

Color Draw(const MinMaxColor& value, EffectRandom& random) {
    return value.min == value.max ? value.min : Color::Lerp(value.min, value.max, random.Value());
}

// A start point and a unit direction in the object's local frame.
void ShapePoint(const ParticleShape& shape, float coneSpread, EffectRandom& random, glm::vec3& position,
                glm::vec3& direction) {
    const float radius = std::max(shape.radius, 0.0f);
    switch (shape.type) {
    case ParticleShapeType::Sphere: {
        position = random.InsideUnitSphere() * radius;
        const float length = glm::length(position);
        direction = length > 1e-6f ? position / length : random.OnUnitSphere();
        return;
    }
    case ParticleShapeType::Cone: {
        const glm::vec2 disc = random.InsideUnitCircle();
        position = {disc.x * radius, disc.y * radius, 0.0f};
        direction = glm::normalize(glm::vec3(disc.x * coneSpread, disc.y * coneSpread, 1.0f));
        return;
    }
    case ParticleShapeType::Box: {
        const float x = random.Value() - 0.5f, y = random.Value() - 0.5f, z = random.Value() - 0.5f;
        position = glm::vec3(x, y, z) * shape.box;
        direction = kForward;
        return;
    }
    }
    position = glm::vec3(0.0f);
    direction = kForward;
}

} // namespace

void ParticleSystem::OnEnable() {
    system_ = &EngineContext::Current().Service<EffectsSystem>();
    system_->Add(*this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    if (system_) system_->Remove(*this);
}

void ParticleSystem::Play() {
    if (emitting_) return;
    playing_ = emitting_ = true;
    fresh_ = cycleStart_ = true;
    cycleTime_ = 0.0;
    cycle_ = 0;
    delayLeft_ = std::max(0.0, static_cast<double>(startDelay));
    emitAccumulator_ = 0.0;
    random_.Seed(randomSeed != 0 ? randomSeed : Random::NextU64());
    RefreshGravity();
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
    emitting_ = false;
    fresh_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
    localToWorld_ = transform().localToWorldMatrix();
    RefreshGravity();
    Spawn(count, 0.0, 0.0);
}

void ParticleSystem::SetBurst(int index, const ParticleBurst& burst) {
    if (index < 0) {
        Log::Warning("ParticleSystem '", gameObject().name(), "': burst index ", index, " refused");
        return;
    }
    const auto at = static_cast<size_t>(index);
    if (at >= bursts.size()) bursts.resize(at + 1, ParticleBurst{.time = 0.0f, .count = 0});
    bursts[at] = burst;
}

ParticleBurst ParticleSystem::GetBurst(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= bursts.size())
        return ParticleBurst{.time = 0.0f, .count = 0};
    return bursts[static_cast<size_t>(index)];
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& particle) const {
    if (simulationSpace == ParticleSimulationSpace::World) return particle.position;
    return transform().TransformPoint(particle.position);
}

void ParticleSystem::RefreshGravity() {
    // Only a system that falls asks the physics for its gravity (which makes the physics world).
    if (gravityModifier != 0.0f) worldGravity_ = Physics::gravity();
}

glm::vec3 ParticleSystem::GravityInSpace() const {
    const glm::vec3 g = worldGravity_ * gravityModifier;
    if (gravityModifier == 0.0f || simulationSpace == ParticleSimulationSpace::World) return g;
    return glm::inverse(transform().rotation()) * g;
}

bool ParticleSystem::full() const {
    return particles_.size() >= static_cast<size_t>(std::max(maxParticles, 0));
}

void ParticleSystem::Simulate(double deltaTime) {
    const double step = deltaTime > 0.0 ? deltaTime : 0.0; // also refuses NaN
    const auto dt = static_cast<float>(step);
    localToWorld_ = transform().localToWorldMatrix();
    const glm::vec3 g = GravityInSpace();

    // Live particles: age, move (exact for a constant acceleration), drop the dead; order is kept.
    size_t kept = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        if (p.age >= p.lifetime - kLifeEpsilon) continue;
        p.position += p.velocity * dt + g * (0.5f * dt * dt);
        p.velocity += g * dt;
        p.rotation += p.angularVelocity * dt;
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    if (emitting_) AdvanceEmission(step);
    if (playing_ && !emitting_ && particles_.empty()) Finish();
}

// The run's clock moves through windows of the current cycle; each window fires the burst times it
// passes and the rate's share, then either the frame's time is used up or the cycle has ended.
void ParticleSystem::AdvanceEmission(double deltaTime) {
    double remaining = fresh_ ? 0.0 : deltaTime; // the first frame after Play is the run's time 0
    fresh_ = false;
    if (delayLeft_ > 0.0) {
        const double used = std::min(delayLeft_, remaining);
        delayLeft_ -= used;
        remaining -= used;
        if (delayLeft_ > Slack(startDelay)) return;
        delayLeft_ = 0.0;
    }
    const double length = looping
                              ? std::max(static_cast<double>(duration), static_cast<double>(kMinLoopDuration))
                              : std::max(static_cast<double>(duration), 0.0);
    for (int pass = 0; pass < kMaxCyclesPerFrame; ++pass) {
        const double from = cycleTime_;
        const double to = std::min(from + remaining, length);
        // How old a particle born at `to` is at the end of the frame.
        const double ageAfter = remaining - (to - from);
        FireBursts(from, to, ageAfter);
        EmitOverTime(to - from, ageAfter);
        cycleStart_ = false;
        cycleTime_ = to;
        remaining = ageAfter;
        if (to < length - Slack(length)) return;
        if (!looping) {
            emitting_ = false;
            return;
        }
        cycleTime_ = 0.0;
        cycleStart_ = true;
        ++cycle_;
    }
}

// Burst times in (from, to] of the cycle, or [from, to] when the window opens the cycle.
void ParticleSystem::FireBursts(double from, double to, double ageAfter) {
    for (const ParticleBurst& burst : bursts) {
        if (burst.count <= 0) continue;
        const double start = std::max(0.0, static_cast<double>(burst.time));
        const double interval =
            std::max(static_cast<double>(burst.interval), static_cast<double>(kMinBurstInterval));
        const double repetitions = burst.cycles > 0 ? static_cast<double>(burst.cycles) : 1e300;
        // Skip the repetitions that earlier windows fired.
        double k = (!cycleStart_ && from > start) ? std::floor((from - start) / interval) : 0.0;
        for (; k < repetitions; k += 1.0) {
            const double at = start + k * interval;
            if (at > to + Slack(at)) break;
            if (!cycleStart_ && at <= from + Slack(at)) continue;
            if (full()) return;
            Spawn(burst.count, std::max(0.0, to - at) + ageAfter, 0.0);
        }
    }
}

void ParticleSystem::EmitOverTime(double window, double ageAfter) {
    if (!(rateOverTime > 0.0f) || window <= 0.0) return;
    const double rate = rateOverTime;
    emitAccumulator_ += rate * window;
    // A millionth of a particle of slack: a second of frames whose sum rounds just below 1 s still
    // emits the full second's particles.
    const double whole = std::floor(emitAccumulator_ + 1e-6);
    emitAccumulator_ = std::max(0.0, emitAccumulator_ - whole);
    if (whole < 1.0) return;
    // Spread evenly over the window, not bunched at frames: the k-th of n (oldest first) passed its
    // threshold (accumulator + n - 1 - k) / rate seconds before the window's end.
    const double cap = static_cast<double>(std::max(maxParticles, 0));
    Spawn(static_cast<int>(std::min(whole, cap)), ageAfter + (emitAccumulator_ + whole - 1.0) / rate,
          1.0 / rate);
}

void ParticleSystem::Spawn(int count, double age, double younger) {
    if (count <= 0) return;
    const glm::quat rotation = transform().rotation();
    const bool world = simulationSpace == ParticleSimulationSpace::World;
    const glm::vec3 g = GravityInSpace();
    const float spread = std::tan(Clamp(shape.angle, 0.0f, 89.0f) * kDeg2Rad);
    for (int i = 0; i < count && !full(); ++i) {
        const auto a = static_cast<float>(std::max(0.0, age - younger * i));
        glm::vec3 position, direction;
        ShapePoint(shape, spread, random_, position, direction);
        Particle p;
        const float speed = Draw(startSpeed, random_);
        p.lifetime = Draw(startLifetime, random_);
        p.size = std::max(Draw(startSize, random_), 0.0f);
        p.rotation = Draw(startRotation, random_);
        p.angularVelocity = Draw(angularVelocity, random_);
        p.color = Draw(startColor, random_);
        if (!(a < p.lifetime - kLifeEpsilon)) continue; // born dead (a zero lifetime, or past it already)
        glm::vec3 velocity = direction * speed;
        if (world) {
            position = glm::vec3(localToWorld_ * glm::vec4(position, 1.0f));
            velocity = rotation * velocity;
        }
        p.position = position + velocity * a + g * (0.5f * a * a);
        p.velocity = velocity + g * a;
        p.rotation += p.angularVelocity * a;
        p.age = a;
        particles_.push_back(p);
    }
}

void ParticleSystem::Finish() {
    playing_ = false;
    switch (stopAction) {
    case ParticleStopAction::None: break;
    case ParticleStopAction::Disable: gameObject().SetActive(false); break;
    case ParticleStopAction::Destroy: Destroy(&gameObject()); break;
    }
}

void ParticleSystem::AppendBillboards(std::vector<Billboard>& out) const {
    const bool local = simulationSpace == ParticleSimulationSpace::Local;
    const glm::mat4 toWorld = local ? transform().localToWorldMatrix() : glm::mat4(1.0f);
    const glm::vec3 ax(toWorld[0]), ay(toWorld[1]), az(toWorld[2]), origin(toWorld[3]);
    const bool sizeCurve = sizeOverLifetime.length() > 0;
    // No reserve: the frame's list keeps its capacity from frame to frame, and an exact reserve per
    // system would copy the list once per system.
    for (const Particle& p : particles_) {
        const float life = Clamp01(p.age / p.lifetime); // lifetime > 0 for every live particle
        Billboard b;
        b.position = local ? origin + ax * p.position.x + ay * p.position.y + az * p.position.z : p.position;
        const float size = p.size * (sizeCurve ? std::max(sizeOverLifetime.Evaluate(life), 0.0f) : 1.0f);
        b.size = glm::vec2(size);
        b.rotation = p.rotation;
        b.color = colorOverLifetime.empty() ? p.color : Multiply(p.color, colorOverLifetime.Evaluate(life));
        b.texture = texture.get();
        b.additive = additive;
        out.push_back(b);
    }
}

KT_ENUM(ParticleSimulationSpace, {"Local", 0}, {"World", 1})
KT_ENUM(ParticleStopAction, {"None", 0}, {"Disable", 1}, {"Destroy", 2})
KT_ENUM(ParticleShapeType, {"Sphere", 0}, {"Cone", 1}, {"Box", 2})

KT_RECORD(MinMaxFloat) {
    t.Field("min", &MinMaxFloat::min);
    t.Field("max", &MinMaxFloat::max);
}

KT_RECORD(MinMaxColor) {
    t.Field("min", &MinMaxColor::min);
    t.Field("max", &MinMaxColor::max);
}

KT_RECORD(ParticleBurst) {
    t.Field("time", &ParticleBurst::time);
    t.Field("count", &ParticleBurst::count);
    t.Field("cycles", &ParticleBurst::cycles);
    t.Field("interval", &ParticleBurst::interval);
}

KT_RECORD(ParticleShape) {
    t.Field("type", &ParticleShape::type);
    t.Field("radius", &ParticleShape::radius);
    t.Field("angle", &ParticleShape::angle);
    t.Field("box", &ParticleShape::box);
}

KT_COMPONENT(ParticleSystem) {
    t.Field("duration", &ParticleSystem::duration);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("startDelay", &ParticleSystem::startDelay);
    t.Field("stopAction", &ParticleSystem::stopAction);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startRotation", &ParticleSystem::startRotation);
    t.Field("angularVelocity", &ParticleSystem::angularVelocity);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("simulationSpace", &ParticleSystem::simulationSpace);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("randomSeed", &ParticleSystem::randomSeed);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    t.Field("additive", &ParticleSystem::additive);
    t.Operation("Play", &ParticleSystem::Play);
    t.Operation("Stop", &ParticleSystem::Stop);
    t.Operation("Clear", &ParticleSystem::Clear);
    t.Operation("Emit", &ParticleSystem::Emit);
}

} // namespace kt
