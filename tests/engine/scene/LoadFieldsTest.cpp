// Reading each kind of field from a scene file, and refusing values that do not fit their field.
#include "TestEngine.h"
#include "engine/scene/InlineScene.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/scene/DataEvent.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kt {
namespace {

// Sets component fields from scene JSON and checks what reaches them, by way of the names
// registered below for two enums, a record and two components. The good path loads the scene
// load_fields and compares the fields one by one, then fires the event it wired up. The bad path
// wraps a piece of JSON in a small scene and compares the refusal word for word. Event targets
// report into one shared list, which has to be cleared before a sequence is compared.
enum class LoadStance { Regular, Goofy, Mongo = 7 };
// Each member but None is a bit of its own, so members can be added up: Nose and Tail give 1 + 2 =
// 3, a value without a name, which is why the test below compares it as an int.
enum class LoadGrip { None = 0, Nose = 1, Tail = 2, Rail = 4 };

// An element with fields of its own, so a refusal has to give the whole path to a value, as in
// 'tricks[1].points'.
struct LoadTrick {
    std::string name;
    int points = 0;
    Ref<GameObject> spot;
};

// A function-local static gives every LoadTarget the same list, so calls on different objects keep
// their order relative to each other. It lives until the process ends, beyond any one engine or
// test.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

// The target of events set in data: notes each call as "Object:Operation(arg)".
class LoadTarget : public Component {
public:
    void Hit(int n) { Note("Hit(" + std::to_string(n) + ")"); }
    // std::to_string prints a float with six decimals, so an argument of 0.5 is noted as
    // Scale(0.500000).
    void Scale(float f) { Note("Scale(" + std::to_string(f) + ")"); }
    void Say(const std::string& s) { Note("Say(" + s + ")"); }
    void Toggle(bool b) { Note(b ? "Toggle(true)" : "Toggle(false)"); }
    void Ping() { Note("Ping()"); }

private:
    // The object's name goes in front because Coping and Rail share this class; without it their
    // calls could not be told apart.
    void Note(const std::string& call) { Heard().push_back(gameObject().name() + ":" + call); }
};

// One field of every kind the loader reads.
class LoadKinds : public Component {
public:
    bool flag = false;
    int count = 0;
    // Narrower than int, so a number that is fine for count can be out of range here: -128 loads
    // and 128 is refused.
    int8_t small = 0;
    int64_t big = 0;
    // Unsigned, so the range moves rather than grows: 4000000000 fits although it is above the int
    // maximum of 2147483647, and -1 does not.
    uint32_t wide = 0;
    float speed = 0.0f;
    std::string label;
    LoadStance stance = LoadStance::Regular;
    // Starts as Regular and has to load as Mongo, whose value 7 differs from its place in the name
    // list, 2. Storing the place instead of the value would fail the test.
    LoadStance fallback = LoadStance::Regular;
    LoadGrip grip = LoadGrip::None;
    glm::vec2 offset2{0.0f};
    glm::vec3 offset3{0.0f};
    glm::vec4 offset4{0.0f};
    // glm takes w first, so this is the identity rotation. The refusal cases write this field as a
    // list of four numbers, and tilt as an object with three Euler angles.
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat tilt{1.0f, 0.0f, 0.0f, 0.0f};
    Color tint;
    Color glow;
    AnimationCurve curve;
    LayerMask mask;
    std::vector<int> numbers;
    std::vector<LoadTrick> tricks;
    Ref<GameObject> object;
    Ref<Transform> anchor;
    Ref<LoadTarget> peer;
    std::vector<Ref<GameObject>> spots;
    DataEvent onHit;
    TemplateRef spawn;
};

// Data writes these names, and a refusal lists them in this order. A KT_ENUM field takes a single
// name, so 'Regular|Goofy' is refused whole.
KT_ENUM(LoadStance, {"Regular", 0}, {"Goofy", 1}, {"Mongo", 7})
KT_FLAGS(LoadGrip, {"None", 0}, {"Nose", 1}, {"Tail", 2}, {"Rail", 4})

KT_RECORD(LoadTrick) {
    // The string is the key used in data, the pointer is the member it sets. A key that is not
    // registered is refused, as 'pts' is further down, so a new member needs its line here.
    t.Field("name", &LoadTrick::name);
    t.Field("points", &LoadTrick::points);
    t.Field("spot", &LoadTrick::spot);
}

KT_COMPONENT(LoadTarget) {
    // The method's parameter decides what 'arg' may hold: Hit takes an int, so 2.5 is refused, and
    // Ping takes nothing, so giving it an argument is refused too.
    t.Operation("Hit", &LoadTarget::Hit);
    t.Operation("Scale", &LoadTarget::Scale);
    t.Operation("Say", &LoadTarget::Say);
    t.Operation("Toggle", &LoadTarget::Toggle);
    t.Operation("Ping", &LoadTarget::Ping);
}

KT_COMPONENT(LoadKinds) {
    // Refusals quote these names and add an index or a member name for the part at fault, as in
    // 'offset3[1]' or 'onHit[0]'. Renaming one changes the expected messages.
    t.Field("flag", &LoadKinds::flag);
    t.Field("count", &LoadKinds::count);
    t.Field("small", &LoadKinds::small);
    t.Field("big", &LoadKinds::big);
    t.Field("wide", &LoadKinds::wide);
    t.Field("speed", &LoadKinds::speed);
    t.Field("label", &LoadKinds::label);
    t.Field("stance", &LoadKinds::stance);
    t.Field("fallback", &LoadKinds::fallback);
    t.Field("grip", &LoadKinds::grip);
    t.Field("offset2", &LoadKinds::offset2);
    t.Field("offset3", &LoadKinds::offset3);
    t.Field("offset4", &LoadKinds::offset4);
    t.Field("turn", &LoadKinds::turn);
    t.Field("tilt", &LoadKinds::tilt);
    t.Field("tint", &LoadKinds::tint);
    t.Field("glow", &LoadKinds::glow);
    t.Field("curve", &LoadKinds::curve);
    t.Field("mask", &LoadKinds::mask);
    t.Field("numbers", &LoadKinds::numbers);
    t.Field("tricks", &LoadKinds::tricks);
    t.Field("object", &LoadKinds::object);
    t.Field("anchor", &LoadKinds::anchor);
    t.Field("peer", &LoadKinds::peer);
    t.Field("spots", &LoadKinds::spots);
    t.Field("onHit", &LoadKinds::onHit);
    t.Field("spawn", &LoadKinds::spawn);
}

class LoadFields : public ::testing::Test {
protected:
    // Calls left by an earlier test in the same process would otherwise stand in front of the ones
    // compared.
    void SetUp() override { Heard().clear(); }

    // gtest's ASSERT macros return without a value and cannot be used in a function that has a
    // result, so the checks here only report. The scene has to hold an object 'Rider' with a
    // LoadKinds; the reference returned is good for as long as that object lives.
    LoadKinds& LoadFixture() {
        const Status loaded = engine.scenes().LoadNow("load_fields");
        // The streamed part runs only when the check fails, so error() is not asked of a status
        // that is ok.
        EXPECT_TRUE(loaded.ok()) << loaded.error().message;
        GameObject* rider = engine.world().Find("Rider");
        EXPECT_NE(rider, nullptr);
        return *rider->GetComponent<LoadKinds>();
    }

    // Builds a LoadKinds with `fields` on an object 'Rider' from text, next to an object 'Ramp' with a
    // child 'Coping' (a LoadTarget); returns the refusal, or "" when the scene builds.
    std::string Refusal(const std::string& fields) {
        const std::string text =
            R"({"objects": [{"name": "Ramp", "children": [{"name": "Coping", "components": [{"type": "LoadTarget"}]}]},)"
            R"( {"name": "Rider", "components": [{"type": "LoadKinds", "fields": )" +
            fields + "}]}]}";
        return test::SceneRefusal(engine, text, "inline.json");
    }

    // gtest makes a new fixture for each test, so each test has its own engine. The many cases of
    // the refusal test share one, which is why that test counts objects after each of them.
    Engine engine{test::Options()};
};

TEST_F(LoadFields, EveryKindReadsFromData) {
    const LoadKinds& k = LoadFixture();
    World& world = engine.world();
    GameObject* ramp = world.Find("Ramp");
    GameObject* coping = world.Find("Ramp/Coping");
    ASSERT_NE(coping, nullptr);

    EXPECT_TRUE(k.flag);
    EXPECT_EQ(k.count, -42);
    EXPECT_EQ(k.small, -128);
    EXPECT_EQ(k.big, 9000000000);
    EXPECT_EQ(k.wide, 4000000000u);
    EXPECT_FLOAT_EQ(k.speed, 2.5f);
    EXPECT_EQ(k.label, "kick \"flip\"");
    EXPECT_EQ(k.stance, LoadStance::Goofy);
    EXPECT_EQ(k.fallback, LoadStance::Mongo);
    EXPECT_EQ(static_cast<int>(k.grip), 3);
    EXPECT_EQ(k.offset2, glm::vec2(1, 2));
    EXPECT_EQ(k.offset3, glm::vec3(1, 2, 3));
    EXPECT_EQ(k.offset4, glm::vec4(1, 2, 3, 4));
    // Compared by angle with a small tolerance, since turning degrees into a quaternion rounds.
    EXPECT_LT(QuatAngle(k.turn, Euler(0, 90, 0)), 0.01f);
    EXPECT_LT(QuatAngle(k.tilt, Euler(30, 0, 0)), 0.01f);
    // The outer parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the macro's arguments at the commas inside them.
    EXPECT_EQ(k.tint, (Color{1.0f, 0.5f, 0.25f, 1.0f}));
    // The fractions are colour bytes over 255. In the form #RRGGBBAA this colour is #FF800040,
    // with hex 80 = 128 and hex 40 = 64.
    EXPECT_EQ(k.glow, (Color{1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f}));
    ASSERT_EQ(k.curve.length(), 2u);
    EXPECT_EQ(k.curve.keys()[0].time, 0.0f);
    EXPECT_EQ(k.curve.keys()[1].time, 1.0f);
    EXPECT_EQ(k.curve.keys()[1].value, 2.0f);
    EXPECT_EQ(k.curve.keys()[1].inTangent, 0.5f);
    EXPECT_EQ(k.curve.keys()[1].outTangent, -0.5f);
    EXPECT_EQ(k.mask, LayerMask::GetMask({"Skate", "GrindSpline"}));
    // The line above goes through the names, this one fixes the bits: 64 + 512 = 576. It holds
    // only while the layer list keeps these two layers at places 6 and 9.
    EXPECT_EQ(k.mask.value, (1u << 6) | (1u << 9));
    EXPECT_EQ(k.numbers, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(k.tricks.size(), 2u);
    EXPECT_EQ(k.tricks[0].name, "ollie");
    EXPECT_EQ(k.tricks[0].points, 10);
    EXPECT_FALSE(k.tricks[0].spot);
    EXPECT_EQ(k.tricks[1].name, "kickflip");
    EXPECT_EQ(k.tricks[1].points, 25);
    EXPECT_EQ(k.tricks[1].spot.Get(), coping);
    EXPECT_EQ(k.object.Get(), ramp);
    // The type of the Ref decides what is taken from the named object: here the Transform of
    // Coping, on the next line its LoadTarget. An object without that component is refused, as
    // 'Ramp' is for peer.
    EXPECT_EQ(k.anchor.Get(), &coping->transform());
    EXPECT_EQ(k.peer.Get(), coping->GetComponent<LoadTarget>());
    ASSERT_EQ(k.spots.size(), 3u);
    EXPECT_EQ(k.spots[0].Get(), world.Find("Rail"));
    EXPECT_EQ(k.spots[1].Get(), ramp);
    // An empty reference keeps its place in the list, so the size is still 3.
    EXPECT_FALSE(k.spots[2]);
    EXPECT_EQ(k.spawn.name, "load_crate");
}

TEST_F(LoadFields, DataEventCallsTargetsInOrderAndSkipsDestroyedOnes) {
    LoadKinds& k = LoadFixture();
    int codeListener = 0;
    // A listener added in code is called along with the calls set in data, once per Invoke.
    k.onHit.AddListener([&] { ++codeListener; });

    k.onHit.Invoke();
    // The targets alternate between Coping and Rail, so calls grouped by target would not match;
    // the order has to be that of the list.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Coping:Hit(3)", "Rail:Say(grind)", "Coping:Scale(0.500000)",
                                                 "Rail:Toggle(true)", "Coping:Ping()"}));
    EXPECT_EQ(codeListener, 1);

    Destroy(engine.world().Find("Rail"));
    // A whole frame passes, so the second Invoke comes after the destruction has had time to
    // finish. Rail's two calls then drop out and the other three keep their order.
    engine.Frame(0.02);
    // The list still holds the five calls of the first Invoke.
    Heard().clear();
    k.onHit.Invoke();
    EXPECT_EQ(Heard(),
              (std::vector<std::string>{"Coping:Hit(3)", "Coping:Scale(0.500000)", "Coping:Ping()"}));
    EXPECT_EQ(codeListener, 2);
}

TEST_F(LoadFields, ValuesThatDoNotFitAreRefusedAndNothingStays) {
    const std::string where = "inline.json:1: object 'Rider' component 'LoadKinds' ";
    struct Case {
        const char* fields;
        std::string refusal; // after `where`
    };
    // Several numbers sit just past a limit. 128 is one above the int8_t maximum, and
    // 9223372036854775808.0 is 2^63, one above the int64_t maximum; it is whole, so it is refused
    // for its range and not for its point. 1e39 is an ordinary double, but the largest float is
    // about 3.4e38.
    const Case cases[] = {
        {R"({"count": 2.5})", "field 'count': expected a whole number, got 2.5"},
        {R"({"count": "3"})", "field 'count': expected a whole number, got a string"},
        {R"({"count": 3000000000})", "field 'count': 3000000000 is outside -2147483648 to 2147483647"},
        {R"({"count": -3000000000})", "field 'count': -3000000000 is outside -2147483648 to 2147483647"},
        {R"({"small": 128})", "field 'small': 128 is outside -128 to 127"},
        {R"({"wide": -1})", "field 'wide': -1 is outside 0 to 4294967295"},
        {R"({"big": 9223372036854775808.0})", "field 'big': 9.223372036854776e+18 is outside "
                                              "-9223372036854775808 to 9223372036854775807"},
        {R"({"flag": 1})", "field 'flag': expected a bool, got a number"},
        {R"({"speed": "fast"})", "field 'speed': expected a number, got a string"},
        {R"({"stance": "Sideways"})",
         "field 'stance': 'Sideways' is not a member of LoadStance (Regular, Goofy, Mongo)"},
        {R"({"stance": "Regular|Goofy"})",
         "field 'stance': 'Regular|Goofy' is not a member of LoadStance (Regular, Goofy, Mongo)"},
        {R"({"grip": "Nose|Wheel"})",
         "field 'grip': 'Nose|Wheel' is not a member of LoadGrip (None, Nose, Tail, Rail)"},
        {R"({"offset3": [1, 2]})", "field 'offset3': expected a list of 3 numbers, got a list of 2"},
        {R"({"offset3": [1, "2", 3]})", "field 'offset3[1]': expected a number, got a string"},
        {R"({"turn": [0, 0, 0, 0]})", "field 'turn': a rotation must not be zero"},
        // A value a float would store as infinity, in every kind made of floats.
        {R"({"speed": 1e39})", "field 'speed': 1e+39 is too large for a float"},
        {R"({"offset2": [0, -1e39]})", "field 'offset2[1]': -1e+39 is too large for a float"},
        {R"({"turn": [0, 0, 1e39, 1]})", "field 'turn[2]': 1e+39 is too large for a float"},
        {R"({"tilt": {"euler": [1e39, 0, 0]}})", "field 'tilt[0]': 1e+39 is too large for a float"},
        {R"({"tint": [1, 1e39, 1]})", "field 'tint[1]': 1e+39 is too large for a float"},
        {R"({"curve": [[0, 1], [1, 1e39]]})", "field 'curve[1][1]': 1e+39 is too large for a float"},
        {R"({"tilt": {"euler": [0, 90]}})", "field 'tilt': expected a list of 3 numbers, got a list of 2"},
        {R"({"tint": "#GG0000"})",
         "field 'tint': expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"#GG0000\""},
        {R"({"curve": [[0, 1], [2]]})", "field 'curve[1]': expected a key [time, value] or [time, value, "
                                        "inTangent, outTangent], got a list"},
        {R"({"mask": ["Skate", "Lava"]})", "field 'mask': unknown layer 'Lava'"},
        {R"({"numbers": [1, 2.5]})", "field 'numbers[1]': expected a whole number, got 2.5"},
        {R"({"tricks": [{"name": "ollie"}, {"points": "many"}]})",
         "field 'tricks[1].points': expected a whole number, got a string"},
        {R"({"tricks": [{"pts": 1}]})", "field 'tricks[0].pts': unknown field 'pts' of LoadTrick"},
        {R"({"object": "Ramp/Deck"})", "field 'object': no object 'Ramp/Deck' in inline.json"},
        {R"({"anchor": "#nowhere"})", "field 'anchor': no object '#nowhere' in inline.json"},
        {R"({"peer": "Ramp"})", "field 'peer': object 'Ramp' has no component 'LoadTarget'"},
        {R"({"tricks": [{"spot": "Rider/Hand"}]})",
         "field 'tricks[0].spot': no object 'Rider/Hand' in inline.json"},
        {R"({"spawn": "load_nowhere"})", "field 'spawn': template 'load_nowhere' does not load: "
                                         "data/templates/load_nowhere.json: cannot open the file"},
        {R"({"onHit": [{"target": "Ramp/Coping", "component": "LoadTarget", "operation": "Jump"}]})",
         "field 'onHit[0]': component 'LoadTarget' has no operation 'Jump'"},
        {R"({"onHit": [{"target": "Ramp/Coping", "component": "LoadTarget", "operation": "Hit", "arg": 2.5}]})",
         "field 'onHit[0]': expected a whole number, got 2.5"},
        {R"({"onHit": [{"target": "Ramp/Coping", "component": "LoadTarget", "operation": "Ping", "arg": 1}]})",
         "field 'onHit[0]': operation 'Ping' takes no argument"},
        {R"({"onHit": [{"target": "Ramp", "component": "LoadTarget", "operation": "Ping"}]})",
         "field 'onHit[0]': object 'Ramp' has no component 'LoadTarget'"},
    };
    // Taken once, before the first case, and compared after each one, so objects left by a refused
    // scene are reported with the case that left them.
    const size_t before = engine.world().objects().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(Refusal(c.fields), where + c.refusal);
        EXPECT_EQ(engine.world().objects().size(), before);
    }
    // 2.0 has a point but no fraction, so the rule looks at the value and not at how it is
    // written. 4294967295 is the uint32_t maximum, so the upper limit itself is allowed.
    EXPECT_EQ(Refusal(R"({"count": 2.0, "wide": 4294967295})"), "")
        << "whole numbers written with a point fit";
}

} // namespace
} // namespace kt
