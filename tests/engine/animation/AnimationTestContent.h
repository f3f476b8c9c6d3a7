// A content folder of its own for each animation test: clips and controllers written by the test
// next to its assertions, an engine reading them, and a small rig ("Actor" with bones Model/Bone and
// Model/Bone/Tip) to animate. Poses are read back as the angle of a bone about its x axis.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/runtime/Engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace kt::test {

class AnimationContent : public ::testing::Test {
protected:
    AnimationContent() {
        static std::atomic<int> counter{0};
        dir = std::filesystem::path(::testing::TempDir()) /
              ("kt-anim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir / "animation" / "clips");
        std::filesystem::create_directories(dir / "animation" / "controllers");
        std::filesystem::copy_file(std::filesystem::path(KICKTURN_TEST_DATA) / "layers.json",
                                   dir / "layers.json");
    }
    ~AnimationContent() override {
        engine.reset();
        std::filesystem::remove_all(dir);
    }

    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(dir / relative) << text;
    }
    // A clip that holds Model/Bone at `degrees` about x.
    void HoldClip(const std::string& name, float degrees) const {
        Write("animation/clips/" + name + ".json",
              R"({"length": 1, "loop": true, "bones": {"Model/Bone": {"rotation": [)" +
                  std::to_string(degrees) + ", 0, 0]}}}");
    }
    void Controller(const std::string& name, const std::string& text) const {
        Write("animation/controllers/" + name + ".json", text);
    }

    Engine& StartEngine() {
        EngineOptions options;
        options.contentDir = dir.string();
        options.inMemorySettings = true;
        engine = std::make_unique<Engine>(options);
        return *engine;
    }

    // The rig, with an animator playing `controllerName`.
    Animator* MakeActor(const std::string& controllerName) {
        if (!engine) StartEngine();
        actor = GameObject::Create("Actor");
        model = GameObject::Create("Model");
        model->transform().SetParent(&actor->transform(), false);
        bone = GameObject::Create("Bone");
        bone->transform().SetParent(&model->transform(), false);
        bone->transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
        Animator* animator = actor->AddComponent<Animator>();
        animator->SetController(controllerName);
        return animator;
    }

    // Angle of a rotation about x, in degrees (-180..180), for rotations about x only.
    static float AngleX(const glm::quat& q) {
        return DeltaAngle(0.0f, 2.0f * std::atan2(q.x, q.w) * kRad2Deg);
    }
    float BoneAngle() const { return AngleX(bone->transform().localRotation()); }
    void Frame(double seconds = 0.05) { engine->Frame(seconds); }

    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    GameObject* actor = nullptr;
    GameObject* model = nullptr;
    GameObject* bone = nullptr;
};

} // namespace kt::test
