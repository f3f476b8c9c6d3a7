// The landing display with the game's panel template and a real rider: the verdicts of landings and
// grinds (texts, reward sounds, the trick counted on the level's counter), the skipped call without a
// counter, one binding per rider however often it is announced, and the panel loading from scene data
// and drawing headless.
#include "game/presentation/display/AirRotationDisplay.h"

#include "ScratchFile.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Find.h"
#include "engine/render/Renderer.h"
#include "engine/scene/JsonSource.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/CheckLC.h"

#include "TestEngine.h"
#include "game/skater/RiderTestWorld.h"

#include <unistd.h>

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

namespace kt::ridertest {
namespace {

using Json = nlohmann::ordered_json;

const std::string kDeg = "\u00B0";
constexpr const char* kPanelTemplate = "ui_landing_display";

class LandingDisplay : public RiderWorld {
protected:
    LandingDisplay() { test::Calls().clear(); }

    struct Panel {
        AirRotationDisplay* display = nullptr;
        GameObject* panel = nullptr;
        Text* value = nullptr;
        Text* name = nullptr;
        AudioSource* audio = nullptr;

        std::string Value() const { return value->text; }
        std::string Name() const { return name->text; }
        std::string Clip() const { return audio->clip.name; }
        unsigned Plays() const { return audio->playCount(); }
    };

    // The panel as the game ships it, wired from the display's own fields; a recorder on the panel
    // counts how often it is switched on. Its Start runs with the next frame.
    static Panel PanelOf(AirRotationDisplay* display) {
        Panel p;
        p.display = display;
        EXPECT_NE(display, nullptr);
        if (!display) return p;
        p.panel = display->target.Get();
        p.value = display->display.Get();
        p.name = display->trickname.Get();
        p.audio = display->gameObject().GetComponent<AudioSource>();
        EXPECT_TRUE(p.panel && p.value && p.name && p.audio) << "the template wires the panel";
        if (p.panel) test::MakeRecorder("PanelProbe", p.panel);
        return p;
    }
    static Panel MakePanel() {
        GameObject* object = Instantiate(TemplateRef{kPanelTemplate});
        return PanelOf(object ? object->GetComponent<AirRotationDisplay>() : nullptr);
    }
    static int PanelShown() {
        int n = 0;
        for (const std::string& hook : test::CallsOf("PanelProbe"))
            n += hook == "OnEnable" ? 1 : 0;
        return n;
    }
    // A counter whose target is never reached here, so that it counts every trick.
    static CheckLC* MakeCounter() {
        CheckLC* counter = GameObject::Create("Level")->AddComponent<CheckLC>();
        counter->TargetCount = 1000;
        return counter;
    }

    // Flies a level board down onto level ground with `spin` degrees spun this flight, holding the
    // nosegrab from its takeoff when `grab`; returns what the rider reported on landing.
    int LandWith(PMC* rider, float spin, bool grab) {
        rider->autoAlign = false;
        rider->rotationThisAir = spin;
        reported_ = -1;
        rider->OnLand.AddListener([this](int r, float) { reported_ = r; });
        const FrameInput input = grab ? FrameInput{.held = {"Trick Up"}} : FrameInput{};
        for (int tick = 0; tick < 100 && rider->state == State::Airborne; ++tick)
            Step(input);
        EXPECT_EQ(rider->state, State::Grounded);
        return reported_;
    }
    // An airborne rider above level ground, high enough for a grab when `grab`.
    PMC* Flying(bool grab) {
        Plane();
        return RiderIn(State::Airborne, {0, grab ? 1.5f : 0.3f, 0}, kIdentityRotation, {0, -4, 3});
    }

    int reported_ = -1; // the rotation of the last landing flown by LandWith
};

TEST_F(LandingDisplay, LandingsShowTheSpinAndTrickCountAndRewardByHalfTurns) {
    struct Case {
        float spin;
        bool grab;
        const char* value; // nullptr: nothing shown, counted or heard
        const char* name;
        const char* clip; // "": no sound
    };
    for (const Case& c :
         {Case{0, false, nullptr, "", ""}, Case{0, true, "\u2013", "Nosegrab", ""},
          Case{180, false, "180\u00B0", "Air", "Reward1"}, Case{360, false, "360\u00B0", "Air", "Reward2"},
          Case{540, true, "540\u00B0", "Nosegrab", "Reward3"},
          Case{720, false, "720\u00B0", "Air", "Reward4"}, Case{900, false, "900\u00B0", "Air", "Reward5"},
          Case{1080, true, "1080\u00B0", "Nosegrab", "Reward5"}}) {
        SCOPED_TRACE(testing::Message() << c.spin << (c.grab ? " grab" : ""));
        NewWorld();
        test::Calls().clear();
        CheckLC* counter = MakeCounter();
        const Panel p = MakePanel();
        PMC* rider = Flying(c.grab);
        EXPECT_EQ(LandWith(rider, c.spin, c.grab), static_cast<int>(c.spin));
        if (!c.value) {
            EXPECT_FALSE(p.panel->activeSelf());
            EXPECT_EQ(counter->PerformedCount, 0);
            EXPECT_EQ(p.Plays(), 0u);
            continue;
        }
        EXPECT_TRUE(p.panel->activeSelf());
        EXPECT_EQ(PanelShown(), 1);
        EXPECT_EQ(p.Value(), c.value);
        EXPECT_EQ(p.Name(), c.name);
        EXPECT_EQ(counter->PerformedCount, 1);
        EXPECT_EQ(p.Plays(), std::string(c.clip).empty() ? 0u : 1u);
        EXPECT_EQ(p.Clip(), c.clip);
    }
}

// Values between half turns, negative ones and the extremes, as a rider's OnLand might carry them.
TEST_F(LandingDisplay, ReportedRotationsBetweenHalfTurnsShowButStaySilent) {
    CheckLC* counter = MakeCounter();
    const Panel p = MakePanel();
    PMC* rider = RiderIn(State::Grounded, {0, 0, 0});
    Step();
    struct Case {
        int rotation;
        const char* value; // nullptr: nothing shown or counted
        const char* clip;  // "": no new sound
    };
    int counted = 0;
    for (const Case& c : {Case{90, nullptr, ""}, Case{-90, nullptr, ""}, Case{91, "91\u00B0", ""},
                          Case{-180, "180\u00B0", "Reward1"}, Case{200, "200\u00B0", ""},
                          Case{719, "719\u00B0", ""}, Case{721, "721\u00B0", "Reward5"},
                          Case{std::numeric_limits<int>::min(), "2147483648\u00B0", "Reward5"}}) {
        SCOPED_TRACE(c.rotation);
        const std::string valueBefore = p.Value();
        const unsigned playsBefore = p.Plays();
        rider->OnLand.Invoke(c.rotation, 2.0f);
        counted += c.value ? 1 : 0;
        EXPECT_EQ(counter->PerformedCount, counted);
        EXPECT_EQ(p.Value(), c.value ? c.value : valueBefore);
        EXPECT_EQ(p.Plays(), playsBefore + (std::string(c.clip).empty() ? 0u : 1u));
        if (!std::string(c.clip).empty()) {
            EXPECT_EQ(p.Clip(), c.clip);
        }
    }
    EXPECT_EQ(p.Name(), "Air");
}

TEST_F(LandingDisplay, GrindsShowTheirLengthAndRewardByLengthWithoutCounting) {
    CheckLC* counter = MakeCounter();
    const Panel p = MakePanel();
    // A real grind first: along a rail at 5 m/s for half a second, then let go.
    Rail({-5, 1, 0}, {5, 1, 0});
    PMC* rider = RiderIn(State::Airborne, {-3, 31, 0});
    rider->autoAlign = false;
    Steps(6);
    rider->transform().SetPosition({-3, 1, 0});
    rider->velocity = {5, 0, 0};
    float ground = -1.0f;
    rider->OnGrindFinish.AddListener([&](float d) { ground = d; });
    Steps(25, {.held = {"Grind"}});
    ASSERT_EQ(rider->state, State::Grinding);
    Steps(30);
    ASSERT_GT(ground, 1.0f);
    EXPECT_EQ(p.Value(), AirRotationDisplay::MetresText(ground));
    EXPECT_EQ(p.Name(), "Boardslide");
    EXPECT_EQ(p.Clip(), "Reward1");

    struct Case {
        float distance;
        const char* value;
        const char* clip; // "": no new sound
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c :
         {Case{0.0f, "\u2013", ""}, Case{0.005f, "\u2013", ""}, Case{0.01f, "\u2013", ""},
          Case{0.02f, "0.0m", ""}, Case{1.0f, "1.0m", ""}, Case{1.5f, "1.5m", "Reward1"},
          Case{7.0f, "7.0m", "Reward1"}, Case{7.01f, "7.0m", "Reward3"}, Case{12.34f, "12.3m", "Reward3"},
          Case{14.0f, "14.0m", "Reward3"}, Case{14.01f, "14.0m", "Reward4"}, Case{20.0f, "20.0m", "Reward4"},
          Case{20.1f, "20.1m", "Reward5"}, Case{nan, "\u2013", ""}, Case{inf, "\u2013", ""},
          Case{-3.0f, "\u2013", ""}}) {
        SCOPED_TRACE(c.distance);
        const unsigned playsBefore = p.Plays();
        const int shownBefore = PanelShown();
        rider->OnGrindFinish.Invoke(c.distance);
        EXPECT_EQ(p.Value(), c.value);
        EXPECT_EQ(p.Name(), "Boardslide");
        EXPECT_EQ(PanelShown(), shownBefore + 1) << "every grind switches the panel off and on";
        EXPECT_EQ(p.Plays(), playsBefore + (std::string(c.clip).empty() ? 0u : 1u));
        if (!std::string(c.clip).empty()) {
            EXPECT_EQ(p.Clip(), c.clip);
        }
    }
    EXPECT_EQ(counter->PerformedCount, 0);
}

TEST_F(LandingDisplay, ALevelWithoutItsCounterStillShowsTheVerdict) {
    enum class Counter { None, Live, DestroyedThisFrame, Destroyed };
    for (Counter counter : {Counter::None, Counter::Live, Counter::DestroyedThisFrame, Counter::Destroyed}) {
        SCOPED_TRACE(static_cast<int>(counter));
        NewWorld();
        CheckLC* lc = counter == Counter::None ? nullptr : MakeCounter();
        const Panel p = MakePanel();
        // A display without a panel, labels or audio source skips what is missing.
        auto* bare = GameObject::Create("Bare Display")->AddComponent<AirRotationDisplay>();
        bare->lvlThree = AudioClipRef{"Reward3"};
        PMC* rider = RiderIn(State::Grounded, {0, 0, 0});
        Step();
        if (counter == Counter::Destroyed) {
            Destroy(&lc->gameObject());
            Step();
            EXPECT_EQ(CheckLC::Instance(), nullptr);
        }
        if (counter == Counter::DestroyedThisFrame) Destroy(&lc->gameObject());
        rider->OnLand.Invoke(540, 1.0f);
        EXPECT_EQ(p.Value(), "540" + kDeg);
        EXPECT_EQ(p.Clip(), "Reward3");
        // Both displays count on a live counter, neither on a missing or dying one.
        if (lc && counter != Counter::Destroyed) {
            EXPECT_EQ(lc->PerformedCount, counter == Counter::Live ? 2 : 0);
        }
        Step();
    }
}

// A rider disabled and enabled again announces itself a second time; a respawned rider is new.
TEST_F(LandingDisplay, EachRiderIsBoundOnceHoweverOftenItIsAnnounced) {
    CheckLC* counter = MakeCounter();
    const Panel p = MakePanel();
    Step(); // the display starts with no rider in the scene
    PMC* first = Spawn({0, 0, 0});
    Step();
    first->gameObject().SetActive(false);
    first->gameObject().SetActive(true);
    Step();
    ASSERT_EQ(PMC::LatestInstance.Get(), first);
    EXPECT_EQ(p.display->player.Get(), first);

    first->OnLand.Invoke(180, 1.0f);
    first->OnGrindFinish.Invoke(8.0f);
    EXPECT_EQ(counter->PerformedCount, 1);
    EXPECT_EQ(p.Plays(), 2u);
    EXPECT_EQ(PanelShown(), 2);

    Destroy(&first->gameObject());
    PMC* second = Spawn({0, 0, 0});
    Step();
    EXPECT_EQ(p.display->player.Get(), second);
    second->OnLand.Invoke(360, 1.0f);
    second->OnGrindFinish.Invoke(15.0f);
    EXPECT_EQ(counter->PerformedCount, 2);
    EXPECT_EQ(p.Plays(), 4u);
    EXPECT_EQ(p.Clip(), "Reward4");
    EXPECT_EQ(PanelShown(), 4);
}

// The panel as a scene carries it: the template's root object written into the scene (the snippet
// for a level), or the template named; a real landing then shows, counts and draws.
// The template's root object: what a level scene pastes into its "objects".
Json PanelSnippet() {
    const std::string path = GameContent().contentDir + "/templates/" + kPanelTemplate + ".json";
    return Json::parse(std::ifstream(path))["objects"][0];
}

TEST_F(LandingDisplay, PanelLoadsFromSceneDataAndDrawsItsVerdict) {
    const Json snippet = PanelSnippet();
    ASSERT_EQ(snippet["name"], "Landing Display");
    for (const bool inline_ : {true, false}) {
        SCOPED_TRACE(inline_ ? "inline" : "template");
        NewWorld();
        test::Calls().clear();
        Json scene;
        scene["objects"] =
            Json::array({Json{{"name", "Level"}, {"components", {{{"type", "CheckLC"}}}}},
                         Json{{"template", "rider"}, {"name", "Rider"}, {"position", {0, 1, 0}}},
                         inline_ ? snippet : Json{{"template", kPanelTemplate}}});
        const test::ScratchFile file(
            std::string("kickturn-landing-display-") + (inline_ ? "inline" : "template"), scene.dump(2));
        const Status loaded = engine().scenes().LoadNow(file.path());
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        Plane();
        engine().Service<Renderer>().SetDrawableSize({1920, 1080});
        Step();
        auto* display = FindObjectOfType<AirRotationDisplay>();
        const Panel p = PanelOf(display);
        EXPECT_TRUE(engine().Service<Renderer>().lastFrame().ui.empty()) << "no verdict yet";

        PMC* rider = PMC::LatestInstance.Get();
        ASSERT_NE(rider, nullptr);
        rider->SetState(State::Airborne, "");
        rider->velocity = {0, -4, 3};
        EXPECT_EQ(LandWith(rider, 540, false), 540);
        EXPECT_EQ(p.Value(), "540" + kDeg);
        EXPECT_EQ(p.Name(), "Air");
        EXPECT_EQ(p.Clip(), "Reward3");
        ASSERT_NE(CheckLC::Instance(), nullptr);
        EXPECT_EQ(CheckLC::Instance()->PerformedCount, 1);

        // Headless drawing: the two labels' quads, the value in white above the name in gold, both
        // inside the panel's rectangle at the top of the screen.
        Step();
        const UiQuad* value = nullptr;
        const UiQuad* name = nullptr;
        for (const UiQuad& q : engine().Service<Renderer>().lastFrame().ui) {
            if (q.texture && q.texture == p.value->renderedTexture()) value = &q;
            if (q.texture && q.texture == p.name->renderedTexture()) name = &q;
        }
        ASSERT_TRUE(value && name) << "both labels drawn (DejaVu Sans found)";
        EXPECT_EQ(value->color, Color::White);
        ExpectNear(glm::vec3(name->color.r, name->color.g, name->color.b),
                   glm::vec3(1.0f, 0xD9 / 255.0f, 0x66 / 255.0f), 1e-6f);
        EXPECT_EQ(name->color.a, 1.0f);
        const auto& box = p.panel->GetComponent<RectTransform>()->screenCorners(); // top-left origin
        for (const UiQuad* q : {value, name})
            for (const glm::vec2& corner : q->corners) {
                EXPECT_GE(corner.x, box[1].x);
                EXPECT_LE(corner.x, box[2].x);
                EXPECT_GE(corner.y, box[1].y);
                EXPECT_LE(corner.y, box[0].y);
            }
        EXPECT_LT(value->corners[0].y, name->corners[1].y) << "the value sits above the name";
        EXPECT_LT(box[0].y, 1080.0f / 2) << "in the upper half of the screen";
    }
}

// The game's Park holds the panel; next to a challenge counter it follows the Park's rider and counts
// one trick per landing.
TEST_F(LandingDisplay, PanelSnippetLoadsIntoThePark) {
    Json park = Json::parse(std::ifstream(GameContent().contentDir + "/scenes/Park.json"));
    park["objects"].push_back(Json{{"name", "Level"}, {"components", {{{"type", "CheckLC"}}}}});
    const test::ScratchFile file("kickturn-landing-display-park", park.dump(2));
    const Status loaded = engine().scenes().LoadNow(file.path());
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    Step();
    const Panel p = PanelOf(FindObjectOfType<AirRotationDisplay>());
    PMC* rider = PMC::LatestInstance.Get();
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(p.display->player.Get(), rider);
    rider->OnLand.Invoke(360, 1.0f);
    EXPECT_EQ(p.Value(), "360" + kDeg);
    EXPECT_EQ(p.Clip(), "Reward2");
    EXPECT_EQ(CheckLC::Instance()->PerformedCount, 1);
}

} // namespace
} // namespace kt::ridertest
