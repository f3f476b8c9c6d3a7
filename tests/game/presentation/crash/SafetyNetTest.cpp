// The net under every park, in the shipped scenes with the game's rider: a rider who falls out of the
// world, or whose crashed body does, comes back at the start; a rider or a body that stays in the park
// does not set it off.
#include "game/park/ParkTestWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedDevice.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/presentation/crash/Reloader.h"
#include "game/presentation/crash/SafetyNet.h"
#include "game/skater/PlayerMainController.h"

#include <gtest/gtest.h>

#include <string>

namespace kt {
namespace {

using State = PlayerMainController::PlayerState;
using PMC = PlayerMainController;

PMC* Rider() { return PMC::LatestInstance.Get(); }

void Ride(Engine& engine, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        Input::GetScriptedDevice().SetFrame({});
        engine.Frame(0.02);
    }
}

struct Scene {
    PMC* first = nullptr;
    glm::vec3 start{0.0f};
};

Scene Load(Engine& engine, const std::string& name) {
    Scene s;
    EXPECT_TRUE(parktest::LoadPark(engine, name));
    s.first = Rider();
    EXPECT_TRUE(s.first);
    if (s.first) s.start = s.first->transform().position();
    return s;
}

// Where the rider goes before the ride goes on, and what it does there.
enum class Fall {
    BelowThePark,      // put far below every surface
    OffTheWorldsEdge,  // in the air beyond every surface, falling
    CrashedOffTheEdge, // crashed there: the rider stays put, its ragdoll falls
};

// The scenes' own respawners bring the rider back: "Park" and the practice parks alike.
TEST(SafetyNet, ARiderWhoLeavesTheWorldComesBackAtTheStart) {
    struct Case {
        const char* scene;
        Fall fall;
    };
    for (const Case& c : {Case{"Park", Fall::BelowThePark}, Case{"halfpipe", Fall::BelowThePark},
                          Case{"Park", Fall::OffTheWorldsEdge}, Case{"bowl", Fall::OffTheWorldsEdge},
                          Case{"Park", Fall::CrashedOffTheEdge}, Case{"halfpipe", Fall::CrashedOffTheEdge}}) {
        SCOPED_TRACE(testing::Message() << c.scene << " case " << static_cast<int>(c.fall));
        Engine engine(parktest::ContentOptions());
        const Scene s = Load(engine, c.scene);
        ASSERT_TRUE(s.first);
        PMC* rider = s.first;
        // Far beyond everything drawn round the park, too.
        const glm::vec3 away =
            c.fall == Fall::BelowThePark ? glm::vec3(3.0f, -40.0f, 2.0f) : glm::vec3(600.0f, 1.0f, -450.0f);
        rider->transform().SetPosition(away);
        rider->SetState(State::Airborne, "");
        if (c.fall == Fall::CrashedOffTheEdge) rider->SetState(State::Crashed, "");
        int ticks = 0;
        while (Rider() == s.first && ticks < 250) {
            Ride(engine, 1);
            ++ticks;
        }
        ASSERT_NE(Rider(), s.first) << "not respawned after " << ticks << " ticks";
        EXPECT_NEAR(glm::distance(Rider()->transform().position(), s.start), 0.0f, 1e-3f);
        EXPECT_EQ(Rider()->State(), State::PreDrop);
        // The fallen rider is gone, and the new one is left alone.
        Ride(engine, 30);
        EXPECT_FALSE(PMC::LatestInstance.Get() == nullptr);
        EXPECT_NEAR(glm::distance(Rider()->transform().position(), s.start), 0.0f, 1e-3f);
        EXPECT_EQ(FindObjectsOfType<PMC>().size(), 1u);
    }
}

TEST(SafetyNet, WhatStaysInTheParkOrIsNoRidersLeavesTheRiderAlone) {
    struct Case {
        const char* name;
        bool crash;     // the rider crashes on the deck where it starts
        bool looseBody; // a body of nobody's is dropped far below the park
    };
    for (const Case& c :
         {Case{"a crash on the deck", true, false}, Case{"a stray body below", false, true}}) {
        SCOPED_TRACE(c.name);
        Engine engine(parktest::ContentOptions());
        const Scene s = Load(engine, "halfpipe");
        ASSERT_TRUE(s.first);
        if (c.crash) s.first->SetState(State::Crashed, "");
        if (c.looseBody) {
            GameObject* ball = GameObject::Create("Ball");
            ball->transform().SetPosition({0.0f, -30.0f, 0.0f});
            ball->AddComponent<SphereCollider>();
            ball->AddComponent<Rigidbody>();
        }
        Ride(engine, 200);
        EXPECT_EQ(Rider(), s.first);
    }
}

} // namespace
} // namespace kt
