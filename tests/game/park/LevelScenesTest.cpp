// The tutorial's and the levels' scenes hold what a ridden scene of the game needs, as "Park" does:
// the rider on the park's start and turned as it, the follow rig, the music that rotates its
// playlist on its own source, the respawner and the interface objects the game looks up by name.
#include "game/park/ParkTestWorld.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "game/flow/MusicManager.h"
#include "game/presentation/camera/CameraControllerStatic.h"
#include "game/skater/PlayerMainController.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace kt {
namespace {

TEST(LevelScenes, HoldTheRiderOnTheStartTheRigTheMusicAndTheGameObjects) {
    for (const char* scene : {"Park", "Tutorial", "BowlPark", "Plaza", "VertPark"}) {
        SCOPED_TRACE(scene);
        Engine engine(parktest::ContentOptions());
        Park* park = parktest::LoadPark(engine, scene);
        ASSERT_NE(park, nullptr);
        World& world = engine.world();
        for (const char* name :
             {"Camera Rig", "Sun", "Render Settings", "Music", "Hardcore Overlay", "Reloader",
              "Landing Display", "Input Device Handler", "Touch Canvas", "Input Hints", "Screenshots"})
            EXPECT_NE(world.Find(name), nullptr) << name;
        EXPECT_NE(world.FindObjectOfType<CameraControllerStatic>(), nullptr);

        // The rider stands where the park's start is, facing the same way.
        const PlayerMainController* rider = PlayerMainController::LatestInstance.Get();
        ASSERT_NE(rider, nullptr);
        const Transform* start = park->riderStart();
        ASSERT_NE(start, nullptr);
        EXPECT_LT(glm::distance(rider->transform().position(), start->position()), 0.01f);
        EXPECT_LT(Angle(rider->transform().forward(), start->forward()), 1.0f);

        GameObject* music = world.Find("Music");
        ASSERT_NE(music, nullptr);
        const auto* manager = music->GetComponent<MusicManager>();
        ASSERT_NE(manager, nullptr);
        const auto* source = music->GetComponent<AudioSource>();
        EXPECT_EQ(manager->target.Get(), source);
        EXPECT_EQ(manager->music.Get(), source);
        ASSERT_EQ(manager->clips.size(), 2u);
        EXPECT_EQ(manager->clips[0].name, "Music1");
        EXPECT_EQ(manager->clips[1].name, "Music2");
    }
}

} // namespace
} // namespace kt
