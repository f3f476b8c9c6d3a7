// The controller tutorial in the tutorial scene: which players it runs for, what the welcome panel's
// press does (once, by one route), the sounds and holds of its stages, a rider switched off and on
// again staying bound once, and a whole tutorial ridden by script in the runner.
#include "app/sim/SimRunner.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/input/InputDeviceHandler.h"
#include "game/presentation/crash/Reloader.h"
#include "game/skater/PlayerMainController.h"
#include "game/tutorial/ControllerTutorialManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kt {
namespace {

using Stage = ControllerTutorialManager::TutorialStage;
using PMC = PlayerMainController;

const std::string kContent = KICKTURN_CONTENT_DIR;

class Lines final : public LogSink {
public:
    void Write(LogLevel, std::string_view text) override { lines.emplace_back(text); }
    long Count(std::string_view text) const { return std::count(lines.begin(), lines.end(), text); }
    std::vector<std::string> lines;
};

EngineOptions ContentOptions() {
    EngineOptions options;
    options.contentDir = kContent;
    options.inMemorySettings = true;
    return options;
}

// The tutorial scene with the given settings stored before it loads, and a pad plugged in or not.
struct TutorialScene {
    Engine engine{ContentOptions()};
    std::shared_ptr<Lines> log = std::make_shared<Lines>();

    explicit TutorialScene(const std::map<std::string, int>& settings = {}, bool pad = false) {
        Log::AddSink(log);
        for (const auto& [key, value] : settings)
            engine.settings().SetInt(key, value);
        if (pad) input().InjectPadConnected(1);
        engine.Service<Renderer>().SetDrawableSize({1280, 720});
        const Status loaded = engine.scenes().LoadNow("Tutorial");
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
        Frame();
    }
    ~TutorialScene() { Log::RemoveSink(log.get()); }

    void Frame() { engine.Frame(1.0 / 60.0); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    InputSystem& input() { return engine.Service<InputSystem>(); }
    UiSystem& ui() { return engine.Service<UiSystem>(); }
    GameObject& root() { return *engine.world().Find("Controller Tutorial"); }
    ControllerTutorialManager& manager() { return *root().GetComponent<ControllerTutorialManager>(); }
    PMC& rider() { return *PMC::LatestInstance.Get(); }
    int Setting(const char* key) { return engine.settings().GetInt(key, -1); }
    unsigned confirms() { return manager().confirmationSound.Get()->playCount(); }
    unsigned notices() { return manager().noticeSound.Get()->playCount(); }
};

// Which players the tutorial runs for: the key of the device in use says whether it was finished,
// and only "TutOverride" = 1 forces another run, which then clears it.
TEST(ControllerTutorial, RunsUnlessFinishedWithTheDeviceInUseOrForced) {
    struct Case {
        const char* what;
        bool pad;
        std::map<std::string, int> settings;
        bool runs;
    };
    for (const Case& c : {
             Case{"first start, keyboard", false, {}, true},
             Case{"finished, keyboard", false, {{"TutKeyboard", 1}}, false},
             Case{"finished, keyboard, replay asked", false, {{"TutKeyboard", 1}, {"TutOverride", 1}}, true},
             Case{"finished, keyboard, odd override", false, {{"TutKeyboard", 1}, {"TutOverride", 2}}, false},
             Case{"finished with a pad, now keyboard", false, {{"TutController", 1}}, true},
             Case{"finished with the keyboard, now a pad", true, {{"TutKeyboard", 1}}, true},
             Case{"finished with a pad, pad", true, {{"TutController", 1}}, false},
             Case{"finished with a pad, pad, replay asked",
                  true,
                  {{"TutController", 1}, {"TutOverride", 1}},
                  true},
         }) {
        SCOPED_TRACE(c.what);
        TutorialScene scene(c.settings, c.pad);
        EXPECT_EQ(InputDeviceHandler::ControllerConnected, c.pad);
        EXPECT_EQ(scene.root().activeSelf(), c.runs);
        // A skipped tutorial leaves the rider riding and the override as it was.
        EXPECT_EQ(scene.rider().enabled(), !c.runs);
        const int override = c.settings.contains("TutOverride") ? c.settings.at("TutOverride") : -1;
        EXPECT_EQ(scene.Setting("TutOverride"), c.runs ? 0 : override);
        if (c.runs) {
            EXPECT_EQ(scene.manager().currentStage, Stage::Welcome);
            EXPECT_TRUE(scene.manager().welcome.Get()->activeInHierarchy());
            EXPECT_EQ(scene.log->Count("---- Welcome"), 1);
        }
    }
}

// The welcome panel is left once whichever way the player confirms: a Submit or a click on its button
// (the interface's press, which "Menu Apply" never sees), or "Menu Apply" where no control takes the
// press. The two routes write their own lines.
TEST(ControllerTutorial, OnePressLeavesTheWelcomePanelOnceByOneRoute) {
    const PressSource enter = PressSource::OfKey(Key::Return);
    enum class How { Submit, Click, KeyOnly, SubmitAndPadSouth };
    struct Case {
        const char* what;
        How how;
        long dropInLines; // "---- DropIn"
        long buttonLines; // "Drop In **********"
    };
    for (const Case& c :
         {Case{"Return on the selected button", How::Submit, 1, 1},
          Case{"a click on the button", How::Click, 1, 1},
          Case{"Return with nothing selected", How::KeyOnly, 2, 0},
          Case{"Return on the button and the pad's south together", How::SubmitAndPadSouth, 1, 1}}) {
        SCOPED_TRACE(c.what);
        TutorialScene scene({}, true);
        GameObject* button = scene.engine.world().Find("Controller Tutorial/Panels/Welcome/Card/Start");
        ASSERT_NE(button, nullptr);
        if (c.how == How::KeyOnly) button->SetActive(false); // nothing on the page takes the press
        switch (c.how) {
        case How::Submit:
        case How::SubmitAndPadSouth:
            scene.input().InjectKey(Key::Return, true);
            if (c.how == How::SubmitAndPadSouth) scene.input().InjectPadButton(1, PadButton::A, true);
            scene.ui().Submit(enter);
            break;
        case How::Click: {
            const glm::vec2 at = button->GetComponent<RectTransform>()->screenCenter();
            scene.ui().PointerDown(0, at);
            scene.ui().PointerUp(0, at);
            break;
        }
        case How::KeyOnly: scene.input().InjectKey(Key::Return, true); break;
        }
        scene.Frames(3);
        scene.input().InjectKey(Key::Return, false);
        scene.input().InjectPadButton(1, PadButton::A, false);
        scene.Frames(3);
        EXPECT_EQ(scene.manager().currentStage, Stage::DropIn);
        EXPECT_EQ(scene.log->Count("---- DropIn"), c.dropInLines);
        EXPECT_EQ(scene.log->Count("Drop In **********"), c.buttonLines);
        EXPECT_EQ(scene.manager().StartGame.Get()->activeSelf(), c.buttonLines == 1);
        EXPECT_EQ(scene.confirms(), 1u);
        EXPECT_FALSE(scene.manager().welcome.Get()->activeSelf());
        EXPECT_TRUE(scene.manager().dropInPrompt.Get()->activeSelf());
        // A late call from the panel's controls changes nothing.
        scene.manager().ApplyMenu();
        scene.manager().ToDropIn();
        EXPECT_EQ(scene.log->Count("---- DropIn"), c.dropInLines);
        EXPECT_EQ(scene.confirms(), 1u);
    }
}

// Switched off behind the welcome panel and on again in DropIn, the rider announces itself a second
// time; the scene's components and the trace are still bound to it once.
TEST(ControllerTutorial, TheRiderSwitchedOnAgainIsAnnouncedAndStaysBoundOnce) {
    TutorialScene scene;
    PMC& rider = scene.rider();
    EXPECT_FALSE(rider.enabled());
    auto counts = [&] {
        return std::vector<size_t>{rider.OnStateChange.ListenerCount(), rider.OnLand.ListenerCount(),
                                   rider.OnTakeOff.ListenerCount(),     rider.OnPumpUp.ListenerCount(),
                                   rider.OnPumpDown.ListenerCount(),    rider.OnAirTrick.ListenerCount(),
                                   rider.OnGrindFinish.ListenerCount()};
    };
    const std::vector<size_t> before = counts();
    EXPECT_GT(before[0], 0u);
    int announced = 0;
    PMC::OnNewController().AddListener(GameObject::Create("Listener"), [&](PMC* r) {
        EXPECT_EQ(r, &rider);
        ++announced;
    });
    scene.manager().ToDropIn();
    scene.Frame();
    EXPECT_TRUE(rider.enabled());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(PMC::LatestInstance.Get(), &rider);
    EXPECT_EQ(counts(), before);
}

// Through the stages in their order: the notice sound with each new lesson, the confirmation only on
// leaving the welcome panel and at the end, the rider held in the lessons and let go between them.
// A rider that respawned is the one held. The end waits 1.5 s for "Pump", then lets the rider go.
TEST(ControllerTutorial, StagesSoundAndHoldTheLatestRider) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "keyboard");
        TutorialScene scene({}, pad);
        ControllerTutorialManager& tutorial = scene.manager();
        EXPECT_EQ(scene.notices(), 1u);
        EXPECT_EQ(scene.confirms(), 0u);
        tutorial.ApplyMenu();
        scene.Frame();
        EXPECT_EQ(scene.confirms(), 1u);

        // A respawn while the rider rides: the next lessons hold the new rider.
        const PMC* first = &scene.rider();
        scene.engine.world().Find("Reloader")->GetComponent<Reloader>()->Reset();
        scene.Frames(2);
        ASSERT_NE(PMC::LatestInstance.Get(), nullptr);
        ASSERT_NE(PMC::LatestInstance.Get(), first);
        struct Step {
            Stage stage;
            bool notice;
            bool frozen;
        };
        unsigned notices = scene.notices();
        for (const Step& s :
             {Step{Stage::AssistedPumping, false, false}, Step{Stage::Steering, true, true},
              Step{Stage::BewtweenTricksAndSteering, false, false}, Step{Stage::Tricks, true, true},
              Step{Stage::BetweenTricksAndGrinding, false, false}, Step{Stage::Grinding, true, true},
              Step{Stage::AfterGrinding, false, false}, Step{Stage::Done, true, true}}) {
            SCOPED_TRACE(StageName(s.stage));
            tutorial.SetStage(s.stage);
            notices += s.notice;
            EXPECT_EQ(scene.notices(), notices);
            EXPECT_EQ(scene.confirms(), 1u);
            EXPECT_EQ(scene.rider().frozen, s.frozen);
            EXPECT_EQ(scene.log->Count(std::string("---- ") + StageName(s.stage)), 1);
        }
        EXPECT_EQ(scene.Setting("TutKeyboard"), 1);
        // Finished with a pad, the pad's key is kept too: the next start with a pad skips it.
        EXPECT_EQ(scene.Setting("TutController"), pad ? 1 : -1);
        EXPECT_TRUE(tutorial.done.Get()->activeSelf());

        // "Pump" within the first 1.5 s of the end is ignored.
        auto pressPump = [&] {
            Input::GetScriptedDevice().SetFrame({.pressedAndReleased = {"Pump"}});
            scene.Frame();
            Input::GetScriptedDevice().Clear();
            scene.Frame();
        };
        scene.Frames(80);
        pressPump();
        EXPECT_TRUE(scene.root().activeSelf());
        EXPECT_TRUE(scene.rider().frozen);
        scene.Frames(10);
        pressPump();
        EXPECT_FALSE(scene.root().activeSelf());
        EXPECT_FALSE(scene.rider().frozen);
        EXPECT_EQ(scene.confirms(), 2u);
    }
}

// Free pumping lasts its 30 s of real time also while the pump trainer slows the game to a tenth: the
// rider waiting in the middle of the pipe, the stage ends on the same frame at either time scale.
TEST(ControllerTutorial, AssistedPumpingCountsRealTime) {
    for (const double scale : {1.0, 0.1}) {
        SCOPED_TRACE(scale);
        TutorialScene scene;
        ControllerTutorialManager& tutorial = scene.manager();
        tutorial.ApplyMenu();
        scene.Frame();
        scene.rider().transform().SetPosition({0.0f, 0.0f, 0.0f});
        tutorial.SetStage(Stage::AssistedPumping);
        scene.engine.time().timeScale = scale;
        int frames = 0;
        while (tutorial.currentStage == Stage::AssistedPumping && frames < 4000) {
            scene.Frame();
            ++frames;
        }
        EXPECT_EQ(tutorial.currentStage, Stage::Steering);
        EXPECT_NEAR(frames, 30 * 60, 2); // 1/60 s frames
    }
}

// The whole tutorial ridden with the keyboard in the runner: every stage's line in the order the
// stages run, with the lines written on the way, and the completion stored.
TEST(ControllerTutorial, AScriptedRideGoesThroughEveryStageToTheEnd) {
    namespace fs = std::filesystem;
    const fs::path trace = fs::path(testing::TempDir()) /
                           ("kickturn-tutorial-controller-" + std::to_string(::getpid()) + ".jsonl");
    ASSERT_EQ(
        RunSim(SimOptions{"Tutorial", kContent + "/scripts/tutorial_controller.json", trace.string(), {}}),
        0);
    const std::vector<std::string> wanted = {"---- Welcome",
                                             "---- DropIn",
                                             "Drop In **********",
                                             "---- PreDrop",
                                             "---- AssistedPumping",
                                             "---- AssistedPumping",
                                             "---- Steering",
                                             "---- Steering11111",
                                             "---- BewtweenTricksAndSteering",
                                             "---- BewtweenTricksAndSteering",
                                             "---- Tricks",
                                             "---- Tricks 1111",
                                             "---- BetweenTricksAndGrinding",
                                             "---- Grinding",
                                             "---- AfterGrinding",
                                             "---- Done"};
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, int>> settings;
    int doneFrame = -1, lastFrame = 0, steps = 0;
    std::vector<float> zAfterEnd;
    std::vector<std::string> events;
    std::ifstream in(trace);
    for (std::string text; std::getline(in, text);) {
        const auto j = nlohmann::json::parse(text);
        if (j["kind"] == "log" && std::find(wanted.begin(), wanted.end(), j["text"]) != wanted.end())
            lines.push_back(j["text"]);
        if (j["kind"] == "log" && j["text"] == "---- Steering0000") ++steps;
        if (j["kind"] == "log" && j["text"] == "---- Done") doneFrame = j["frame"];
        if (j["kind"] == "setting") settings.emplace_back(j["key"], j.value("value", -1));
        // The trace follows the rider switched on again once: no event of it is written twice.
        if (j["kind"] == "event" && j["name"] != "OnNewController") events.push_back(text);
        if (j["kind"] == "rider") {
            lastFrame = j["frame"];
            if (doneFrame >= 0 && lastFrame > doneFrame + 180) zAfterEnd.push_back(j["pos"][2]);
        }
    }
    fs::remove(trace);
    EXPECT_EQ(lines, wanted);
    EXPECT_EQ(std::adjacent_find(events.begin(), events.end()), events.end()) << "an event traced twice";
    EXPECT_GE(steps, 90) << "1.5 s of steering at 60 frames a second";
    EXPECT_EQ(settings, (std::vector<std::pair<std::string, int>>{{"TutOverride", 0}, {"TutKeyboard", 1}}));
    // The last "Pump" let the rider go: it rides on.
    ASSERT_GE(zAfterEnd.size(), 2u);
    EXPECT_NE(zAfterEnd.front(), zAfterEnd.back());
}

} // namespace
} // namespace kt
