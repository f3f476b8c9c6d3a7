// The puppet plays a track by the level's game time, drawn translucent, and is no rider.
#include "game/presentation/ghost/GhostPuppet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Template.h"
#include "game/presentation/ghost/GhostTrack.h"
#include "game/skater/PlayerMainController.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

EngineOptions GameContent() {
    EngineOptions options;
    options.contentDir = KICKTURN_CONTENT_DIR;
    options.inMemorySettings = true;
    return options;
}

// Frames are "drawn" (and nothing is), so the puppet keeps its mesh posed as in a window.
class DrawingBackend final : public RenderBackend {
public:
    std::string name() const override { return "test"; }
    void Draw(const RenderFrame&) override {}
};

class GhostPuppetTest : public ::testing::Test {
public:
    GhostPuppetTest() { engine_.Service<Renderer>().SetBackend(std::make_unique<DrawingBackend>()); }

    // Frames at 0.02, 0.04, 0.06 (part p of frame i at (i, p, 0)), then one without a rider.
    std::shared_ptr<GhostTrack> Track() {
        auto track = std::make_shared<GhostTrack>();
        track->bodyTemplate = "rider_body_0";
        GameObject* body = Instantiate(TemplateRef{"rider_body_0"});
        for (const MeshRenderer* part : body->GetComponentsInChildren<MeshRenderer>(true))
            track->partNames.push_back(part->gameObject().name());
        Destroy(body); // gone at the end of the next frame
        track->stateNames = {"Grounded"};
        track->groundingNames = {"BothAxlesGrounded"};
        for (int i = 0; i < 4; ++i) {
            GhostFrame f;
            f.time = 0.02 * (i + 1);
            f.present = i < 3;
            track->frames.push_back(f);
            for (size_t p = 0; p < track->partCount(); ++p)
                track->poses.push_back({{static_cast<float>(i), static_cast<float>(p), 0.0f}, {}});
        }
        return track;
    }

    Engine engine_{GameContent()};
};

TEST_F(GhostPuppetTest, PlaysItsTrackByLevelTimeAndHidesWhenOver) {
    auto track = Track();
    ASSERT_GT(track->partCount(), 10u);
    engine_.Frame(0.5); // the level's clock starts at the puppet, not at the engine's start
    auto* puppet = GameObject::Create("Ghost")->AddComponent<GhostPuppet>();
    ASSERT_TRUE(puppet->SetTrack(track));
    const size_t parts = track->partCount();
    const auto partAt = [&](size_t p) { return puppet->poses().at(p).position; };

    const struct {
        double dt;
        double timeScale;
        float x; // every part's x: the frame, blended
        bool shown;
    } steps[] = {
        {0.02, 1.0, 0.0f, true},  // level time 0.02: frame 0
        {0.01, 1.0, 0.5f, true},  // 0.03: halfway to frame 1
        {0.02, 0.0, 0.5f, true},  // paused: the ghost waits too
        {0.02, 0.5, 1.0f, true},  // slowed: 0.04
        {0.02, 1.0, 2.0f, true},  // 0.06: the last frame with a rider (blending stops there)
        {0.02, 1.0, 2.0f, false}, // 0.08: no rider in the ghost's ride
        {0.10, 1.0, 2.0f, false}, // over
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(puppet->LevelTime());
        Time::SetTimeScale(s.timeScale);
        engine_.Frame(s.dt);
        EXPECT_EQ(puppet->showing(), s.shown);
        if (!s.shown) continue;
        EXPECT_NEAR(partAt(0).x, s.x, 1e-4f);
        EXPECT_NEAR(partAt(parts - 1).y, static_cast<float>(parts - 1), 1e-4f);
    }
    // One translucent draw without shadows for the whole ghost, its vertices where the parts are.
    const std::vector<MeshRenderer*> drawn = puppet->gameObject().GetComponentsInChildren<MeshRenderer>(true);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_TRUE(drawn[0]->material && drawn[0]->mesh);
    EXPECT_EQ(drawn[0]->material->shader, "Transparent");
    EXPECT_FALSE(drawn[0]->castShadows);
    EXPECT_NEAR(drawn[0]->mesh->bounds().center().x, 2.0f, 0.5f);
    // Nothing of a rider: no controller, never the latest rider.
    EXPECT_EQ(puppet->gameObject().GetComponentInChildren<PlayerMainController>(true), nullptr);
    EXPECT_EQ(PlayerMainController::LatestInstance.Get(), nullptr);
}

TEST_F(GhostPuppetTest, ATrackOfAnotherBodyIsRefused) {
    auto track = Track();
    track->partNames.back() = "Tentacle";
    auto* puppet = GameObject::Create("Ghost")->AddComponent<GhostPuppet>();
    EXPECT_FALSE(puppet->SetTrack(track));
    engine_.Frame(0.02);
    EXPECT_FALSE(puppet->showing());
    EXPECT_EQ(puppet->gameObject().GetComponentInChildren<MeshRenderer>(true), nullptr);
}

} // namespace
} // namespace kt
