// A headless engine for the effects tests, and particle systems set up quietly: no rate, no speed,
// long lives, one shot, so that each case shows only what it sets.
#pragma once

#include "TestEngine.h"

#include "engine/core/Transform.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/TrailRenderer.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <functional>

namespace kt::test {

class EffectsTest : public ::testing::Test {
protected:
    Engine engine{Options()};

    // Built on an inactive object, so that OnEnable (and playOnAwake) sees the configured fields.
    ParticleSystem* MakeSystem(const std::function<void(ParticleSystem&)>& configure,
                               glm::vec3 position = {}) {
        GameObject* object = GameObject::Create("Effect");
        object->SetActive(false);
        object->transform().SetPosition(position);
        auto* system = object->AddComponent<ParticleSystem>();
        system->rateOverTime = 0.0f;
        system->startSpeed = 0.0f;
        system->startLifetime = 100.0f;
        system->looping = false;
        system->duration = 1.0f;
        system->shape.radius = 0.0f;
        configure(*system);
        object->SetActive(true);
        return system;
    }

    TrailRenderer* MakeTrail(const std::function<void(TrailRenderer&)>& configure, glm::vec3 position = {}) {
        GameObject* object = GameObject::Create("Trail");
        object->SetActive(false);
        object->transform().SetPosition(position);
        auto* trail = object->AddComponent<TrailRenderer>();
        configure(*trail);
        object->SetActive(true);
        return trail;
    }

    const RenderFrame& frame() { return engine.Service<Renderer>().lastFrame(); }
};

} // namespace kt::test
