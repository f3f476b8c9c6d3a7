// The touch canvas as shipped (content/templates/touch_canvas.json) on a touch platform, over a rider on
// a flat ground: fingers go down through the interface system at 1920 x 1080, where a canvas unit is a
// pixel. The pump button and the trick stick sit at the lower right, the steering stick at the lower left.
#include "game/input/OnScreenStickAxis.h"
#include "game/input/TouchCanvasManager.h"

#include "game/skater/RiderTestWorld.h"

#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/ui/UiSystem.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <unistd.h>

namespace kt::ridertest {
namespace {

// Screen pixels (top-left origin) of the controls' centres.
constexpr glm::vec2 kPump{1640, 820};
constexpr glm::vec2 kTrickStick = kPump;
constexpr glm::vec2 kSteerStick{280, 820};
constexpr float kStickRange = 120.0f; // the template's movementRange, canvas units

class TouchControlsTest : public RiderWorld {
protected:
    void SetUp() override { NewTouchWorld(); }

    void NewTouchWorld() {
        NewWorld();
        engine().Service<Renderer>().SetDrawableSize({1920, 1080});
        engine().Service<Platform>().touchInput = true;
        canvas = Instantiate(TemplateRef{"touch_canvas"});
        ASSERT_NE(canvas, nullptr);
        manager = canvas->GetComponent<TouchCanvasManager>();
        ASSERT_NE(manager, nullptr);
    }

    UiSystem& ui() { return engine().Service<UiSystem>(); }
    static Player& player() { return Input::GetPlayer("Default"); }
    bool PumpShown() const { return Shown("Pump Button"); }
    bool TrickStickShown() const { return Shown("Trick Stick"); }
    bool Shown(const char* child) const {
        const GameObject* o = canvas->FindChild(child);
        return o && o->activeInHierarchy();
    }

    GameObject* canvas = nullptr;
    TouchCanvasManager* manager = nullptr;
};

// The layout follows the rider's state changes into and out of the air, as they come.
TEST_F(TouchControlsTest, LayoutSwapsOnAirborneEnterAndExit) {
    PMC* rider = Spawn({0, 20, 0});
    Step();
    EXPECT_TRUE(PumpShown());
    EXPECT_FALSE(TrickStickShown()) << "the trick stick, shown in the template, is hidden at start";

    struct Case {
        State next;
        bool pump;
    };
    for (const Case& c :
         {Case{State::Airborne, false}, Case{State::Grinding, true}, Case{State::Airborne, false},
          Case{State::Grounded, true}, Case{State::Airborne, false}, Case{State::Crashed, true}}) {
        SCOPED_TRACE(Name(c.next));
        rider->SetState(c.next, "");
        ASSERT_EQ(rider->State(), c.next);
        EXPECT_EQ(PumpShown(), c.pump);
        EXPECT_EQ(TrickStickShown(), !c.pump);
    }
}

// Riders announced later are followed, each once however often it is enabled; the destroyed one is left
// alone. A canvas that starts before any rider exists waits for the first announcement.
TEST_F(TouchControlsTest, FollowsEveryNewRiderOnce) {
    Step(); // the canvas starts with no rider in the scene
    PMC* first = Spawn({0, 20, 0});
    const size_t listeners = first->OnStateChange.ListenerCount();
    first->gameObject().SetActive(false);
    first->gameObject().SetActive(true);
    EXPECT_EQ(first->OnStateChange.ListenerCount(), listeners) << "a re-enabled rider is not bound twice";
    first->SetState(State::Airborne, "");
    EXPECT_TRUE(TrickStickShown());

    Destroy(&first->gameObject());
    PMC* second = Spawn({5, 20, 0});
    Step();
    EXPECT_EQ(PMC::LatestInstance.Get(), second);
    second->SetState(State::Airborne, "");
    second->SetState(State::Grounded, "");
    EXPECT_TRUE(PumpShown());
    second->SetState(State::Airborne, "");
    EXPECT_TRUE(TrickStickShown());
}

// A short bank falling towards -x: a rider put on its top in PreDrop drops in, lands on the bank,
// rolls down it and takes off at its low edge.
struct DropInAndTakeoff {
    static constexpr float kBankHalf = 4.0f;
    static constexpr float kDeg = 15.0f;
    static glm::vec3 Start() {
        const float x = kBankHalf - 1.0f;
        return {x, x * std::tan(kDeg * kDeg2Rad) + 0.5f, 0.0f};
    }
    static glm::quat Facing() { return glm::angleAxis(-90.0f * kDeg2Rad, glm::vec3(0, 1, 0)); } // -x
};

// The finger on the pump button alone drives "A": held down through the drop-in's flight, the landing,
// the roll and a takeoff (each flight hides the button under it), "Pump" is held on every step; the
// finger lifting while the button is hidden releases it at once.
TEST_F(TouchControlsTest, PumpHeldThroughDropInAndTakeoffUntilTheFingerLifts) {
    Bank(DropInAndTakeoff::kDeg, DropInAndTakeoff::kBankHalf);
    PMC* rider = Spawn(DropInAndTakeoff::Start(), DropInAndTakeoff::Facing());
    Step(); // the first PreDrop tick ignores a drop-in

    ui().PointerDown(7, kPump);
    std::vector<State> states{rider->State()};
    int flights = 0;
    for (int tick = 0; tick < 400 && flights < 2; ++tick) {
        Step();
        if (rider->State() != states.back()) {
            states.push_back(rider->State());
            if (rider->State() == State::Airborne) ++flights;
        }
        ASSERT_TRUE(player().GetButton("Pump")) << "tick " << tick << " in " << Name(rider->State());
    }
    std::string path;
    for (State s : states)
        path += std::string(Name(s)) + " ";
    ASSERT_EQ(flights, 2) << path;
    EXPECT_EQ(states, (std::vector<State>{State::PreDrop, State::Airborne, State::Grounded, State::Airborne}))
        << path;
    EXPECT_FALSE(PumpShown()) << "the button is hidden under the finger";

    ui().PointerUp(7, kPump);
    Step();
    EXPECT_EQ(rider->State(), State::Airborne);
    EXPECT_FALSE(player().GetButton("Pump")) << "the lift off the hidden button released it";
    EXPECT_TRUE(player().GetButtonUp("Pump"));
    Steps(5);
    EXPECT_FALSE(player().GetButton("Pump"));
}

// Whatever one rendered frame holds (a frame of 0.1 s runs five fixed steps), the finger's lift is the
// release: a drop-in and its landing in one frame leave "Pump" held while the finger stays and release
// it when it lifts; a lift handled in the frame that holds the landing releases it in that frame; a tap
// that goes down and up in the frame of the drop-in drops in and holds nothing after.
TEST_F(TouchControlsTest, ReleaseIsNeverLostInAFrameThatHoldsALanding) {
    constexpr double kLongFrame = 0.1;
    const auto dropIn = [&](float height) {
        NewTouchWorld();
        Plane();
        PMC* rider = Spawn({0, height, 0});
        Step(); // the first PreDrop tick ignores a drop-in
        return rider;
    };
    const auto landed = [&] { return events.Count("StateChange Airborne>Grounded") == 1; };

    {
        SCOPED_TRACE("drop-in and landing in one frame, then the lift");
        PMC* rider = dropIn(0.35f);
        ui().PointerDown(7, kPump);
        engine().Frame(kLongFrame);
        ASSERT_TRUE(landed()) << "the flight fits in one frame";
        EXPECT_EQ(rider->State(), State::Grounded);
        EXPECT_TRUE(PumpShown());
        EXPECT_TRUE(player().GetButton("Pump")) << "the finger is still down";
        ui().PointerUp(7, kPump);
        Step();
        EXPECT_FALSE(player().GetButton("Pump"));
        EXPECT_TRUE(player().GetButtonUp("Pump"));
        Steps(3);
        EXPECT_FALSE(player().GetButton("Pump"));
    }

    // A higher drop-in, timed once with the finger held: the lift then comes in the frame that lands.
    int flightTicks = 0;
    {
        dropIn(1.0f);
        ui().PointerDown(7, kPump);
        while (!landed() && flightTicks < 200) {
            Step();
            ++flightTicks;
        }
        ASSERT_TRUE(landed());
        ASSERT_GT(flightTicks, 5);
    }
    {
        SCOPED_TRACE("the lift in the frame of the landing");
        PMC* rider = dropIn(1.0f);
        ui().PointerDown(7, kPump);
        Steps(flightTicks - 3);
        ASSERT_EQ(rider->State(), State::Airborne);
        ASSERT_FALSE(PumpShown());
        ASSERT_TRUE(player().GetButton("Pump"));
        ui().PointerUp(7, kPump);
        engine().Frame(kLongFrame);
        ASSERT_TRUE(landed()) << "this frame holds the landing";
        EXPECT_FALSE(player().GetButton("Pump"));
        EXPECT_TRUE(player().GetButtonUp("Pump")) << "released in this frame";
        Steps(3);
        EXPECT_FALSE(player().GetButton("Pump"));
    }
    {
        SCOPED_TRACE("a tap within the frame of the drop-in");
        PMC* rider = dropIn(0.35f);
        ui().PointerDown(7, kPump);
        ui().PointerUp(7, kPump);
        engine().Frame(kLongFrame);
        EXPECT_TRUE(landed()) << "the tap dropped in";
        EXPECT_EQ(rider->State(), State::Grounded);
        EXPECT_FALSE(player().GetButton("Pump"));
        Steps(3);
        EXPECT_FALSE(player().GetButton("Pump"));
    }
}

// The steering stick's sideways offset is the touch controller's "Steer" axis, read through the action
// map's dead zone; its up and down offset does not steer.
TEST_F(TouchControlsTest, SteeringStickDrivesSteer) {
    Step();
    const float deadZone = 0.15f; // the action map's, for "Steer"
    const auto raw = [&](float stick) {
        return std::abs(stick) <= deadZone
                   ? 0.0f
                   : std::copysign((std::abs(stick) - deadZone) / (1 - deadZone), stick);
    };
    struct Case {
        glm::vec2 offset; // screen pixels, y down
        float stickX;
    };
    for (const Case& c : {Case{{60, 0}, 0.5f}, Case{{-120, 0}, -1.0f}, Case{{400, 0}, 1.0f},
                          Case{{0, -100}, 0.0f}, Case{{12, 0}, 0.1f}}) {
        SCOPED_TRACE(c.offset.x);
        ui().PointerDown(3, kSteerStick);
        ui().PointerMove(3, kSteerStick + c.offset); // dragged, so it may go past the stick's edge
        Step();
        EXPECT_NEAR(player().GetAxisRaw("Steer"), raw(c.stickX), 1e-4f);
        ui().PointerUp(3, kSteerStick + c.offset);
        Step();
        EXPECT_EQ(player().GetAxisRaw("Steer"), 0.0f) << "the stick recentres when the finger lifts";
    }
    // A finger held on the stick is read by the smoothed axis too.
    ui().PointerDown(3, kSteerStick + glm::vec2(-kStickRange, 0));
    Steps(5);
    EXPECT_LT(SteerNow(), 0.0f);
    // Hiding the stick (a tutorial does) lets go of the axis.
    canvas->FindChild("Steer Stick")->SetActive(false);
    Step();
    EXPECT_EQ(player().GetAxisRaw("Steer"), 0.0f);
}

// In the air the trick stick holds the trick actions its direction points to, beyond half its range;
// the rider reads them as its eight-way trick input. Landing hides the stick and lets go of them.
TEST_F(TouchControlsTest, TrickStickDrivesTheTrickActions) {
    PMC* rider = RiderIn(State::Airborne, {0, 30, 0});
    ASSERT_TRUE(TrickStickShown());
    const float half = kStickRange * 0.5f;
    struct Case {
        glm::vec2 offset; // screen pixels, y down
        int dir;          // EightAxisDir
    };
    for (const Case& c :
         {Case{{0, -100}, 1}, Case{{0, 100}, 2}, Case{{-100, 0}, 4}, Case{{100, 0}, 8},
          Case{{70, -70}, 1 + 8}, Case{{-70, 70}, 2 + 4}, Case{{half - 5, 0}, 0}, Case{{100, -30}, 8}}) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        ui().PointerDown(4, kTrickStick + c.offset);
        Step();
        EXPECT_EQ(player().GetButton("Trick Up"), (c.dir & 1) != 0);
        EXPECT_EQ(player().GetButton("Trick Down"), (c.dir & 2) != 0);
        EXPECT_EQ(player().GetButton("Trick Left"), (c.dir & 4) != 0);
        EXPECT_EQ(player().GetButton("Trick Right"), (c.dir & 8) != 0);
        EXPECT_EQ(static_cast<int>(rider->currentTrickInput), c.dir);
        ui().PointerUp(4, kTrickStick + c.offset);
        Step();
        EXPECT_EQ(static_cast<int>(rider->currentTrickInput), 0);
    }

    ui().PointerDown(4, kTrickStick + glm::vec2(0, -100));
    Step();
    ASSERT_TRUE(player().GetButton("Trick Up"));
    rider->SetState(State::Grounded, "");
    EXPECT_FALSE(TrickStickShown());
    Step();
    EXPECT_FALSE(player().GetButton("Trick Up")) << "the hidden stick lets go of its trick";
}

// The objects the Park scene takes, as given in the hand-over notes, load next to the Park's own
// and come up in the grounded layout with the device handler live.
TEST_F(TouchControlsTest, ParkSnippetsLoadFromSceneJson) {
    using Json = nlohmann::ordered_json;
    const std::string content = GameContent().contentDir;
    Json park = Json::parse(std::ifstream(content + "/scenes/Park.json"));
    for (const char* snippet : {
             R"({"name": "Input Device Handler", "components": [{"type": "InputDeviceHandler"}]})",
             R"({"template": "touch_canvas", "name": "Touch Canvas"})",
             R"({"template": "input_hints", "name": "Input Hints"})",
         })
        park["objects"].push_back(Json::parse(snippet));
    const std::string file =
        testing::TempDir() + "/kickturn-touch-park-" + std::to_string(::getpid()) + ".json";
    std::ofstream(file) << park.dump(2);

    for (const bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "touch" : "desktop");
        NewWorld();
        engine().Service<Platform>().touchInput = touch;
        ScopedLogCapture log;
        ASSERT_TRUE(engine().scenes().LoadNow(file).ok());
        Step();
        for (const auto& entry : log.entries())
            EXPECT_NE(entry.level, LogLevel::Error) << entry.text;
        World& world = engine().world();
        ASSERT_NE(world.Find("Input Device Handler"), nullptr);
        ASSERT_NE(world.Find("Touch Canvas"), nullptr);
        EXPECT_EQ(world.Find("Touch Canvas")->activeInHierarchy(), touch);
        EXPECT_EQ(world.Find("Input Hints")->activeInHierarchy(), !touch);
        if (touch) {
            EXPECT_TRUE(world.Find("Touch Canvas/Pump Button")->activeInHierarchy());
            EXPECT_FALSE(world.Find("Touch Canvas/Trick Stick")->activeInHierarchy());
            EXPECT_TRUE(world.Find("Touch Canvas/Steer Stick")->activeInHierarchy());
        } else {
            EXPECT_TRUE(world.Find("Input Hints/Keyboard Hint")->activeInHierarchy());
        }
    }
    std::remove(file.c_str());
}

} // namespace
} // namespace kt::ridertest
