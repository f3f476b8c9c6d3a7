// The effects system: advances every enabled particle system and trail once per frame and hands what
// they show to the renderer.
//
// An engine service (`EngineContext::Current().Service<EffectsSystem>()`), made when the first particle
// system or trail is enabled; components join it in OnEnable and leave in OnDisable, and are walked
// in the order they joined. It runs in the frame's drawing pass as SystemOrder::Effects: after every Update,
// the delayed work and every LateUpdate (so it sees where the rider, the camera and every object ended
// the frame, and bursts or `emitting` flags that code set this frame), and before the renderer
// (SystemOrder::Render) builds the frame. The step is the engine's scaled frame time, so effects freeze with
// a time scale of 0. The renderer then calls its contributor: one billboard per live particle, and one ribbon
// mesh per trail facing the frame's first camera.
#pragma once

#include "engine/core/EngineContext.h"
#include "engine/render/RenderFrame.h"

#include <vector>

namespace kt {

class ParticleSystem;
class Renderer;
class TrailRenderer;

class EffectsSystem final : public EngineSystem {
public:
    explicit EffectsSystem(EngineContext& engine);
    ~EffectsSystem() override;
    EffectsSystem(const EffectsSystem&) = delete;
    EffectsSystem& operator=(const EffectsSystem&) = delete;

    SystemOrder order() const override { return SystemOrder::Effects; }
    void Render() override;

    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    void Add(TrailRenderer& trail);
    void Remove(TrailRenderer& trail);

    // What the renderer's contributor adds to a frame (billboards, trail draw items).
    void Contribute(RenderFrame& frame);

    int particleSystemCount() const;
    int trailCount() const;

private:
    // Entries leave as nullptr while a pass walks the list (a stop action may disable an object), and
    // the gaps close after the pass.
    void Compact();

    EngineContext& engine_;
    Renderer& renderer_;
    std::vector<ParticleSystem*> systems_;
    std::vector<TrailRenderer*> trails_;
    bool walking_ = false;
};

} // namespace kt
