// Declared tuning ranges: scene values and ride-script sets outside a field's range are refused with
// the place and the range, the field keeps its value, and every constructor default lies inside.
#include "TestEngine.h"
#include "engine/scene/InlineScene.h"

#include "app/ride/ScriptPlayer.h"
#include "app/ride/SimScript.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/SceneManager.h"
#include "game/presentation/camera/CameraControllerStatic.h"
#include "game/skater/PlayerMainController.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kt {
namespace {

using PMC = PlayerMainController;

// One row of a refusal check: the fixture builds a scene from `component` and `fields`, and the
// test compares the resulting error with `message` as a whole string. An empty `message` means
// that the scene must load without a refusal.
struct Refused {
    const char* component;
    const char* fields; // the component's "fields" object
    const char* message;
};

// Each row expects the place, the value as the error prints it (-1e6 becomes -1000000) and the
// reason. 1e39 is beyond the largest float, about 3.4e38, so it is reported as too large even for
// `maxPumpSpeedMultiplier`, whose range of 0 to 10 it also misses. In a vector the message names
// the element at fault, such as `pumpSpeedRange[1]`.
const Refused kOutOfRange[] = {
    {"PlayerMainController", R"({"pumpMaxSpeed": -1e6})",
     "inline.json:3: object 'Rider' component 'PlayerMainController' field 'pumpMaxSpeed': -1000000 is "
     "outside 0.1 to 100 m/s"},
    {"PlayerMainController", R"({"pumpMaxSpeed": 0.05})",
     "inline.json:3: object 'Rider' component 'PlayerMainController' field 'pumpMaxSpeed': 0.05 is outside "
     "0.1 to 100 m/s"},
    {"PlayerMainController", R"({"dropInPower": 1e39})",
     "inline.json:3: object 'Rider' component 'PlayerMainController' field 'dropInPower': 1e+39 is too "
     "large for a float"},
    {"PlayerMainController", R"({"maxPumpSpeedMultiplier": 1e39})",
     "inline.json:3: object 'Rider' component 'PlayerMainController' field 'maxPumpSpeedMultiplier': 1e+39 "
     "is too large for a float"},
    {"PlayerMainController", R"({"maxPumpSpeedMultiplier": 11})",
     "inline.json:3: object 'Rider' component 'PlayerMainController' field 'maxPumpSpeedMultiplier': 11 is "
     "outside 0 to 10"},
    {"PlayerMainController", R"({"pumpSpeedRange": [0, 500]})",
     "inline.json:3: object 'Rider' component 'PlayerMainController' field 'pumpSpeedRange[1]': 500 is "
     "outside 0 to 100 m/s"},
    {"PlayerMainController", R"({"orientationNormalBufferSize": 0})",
     "inline.json:3: object 'Rider' component 'PlayerMainController' field 'orientationNormalBufferSize': 0 "
     "is outside 1 to 1000"},
    {"PlayerMainController", R"({"maxLandingAngleDifference": 270})",
     "inline.json:3: object 'Rider' component 'PlayerMainController' field 'maxLandingAngleDifference': 270 "
     "is outside 0 to 180 degrees"},
    {"CameraControllerStatic", R"({"maxLandFollow": 2.5})",
     "inline.json:3: object 'Rider' component 'CameraControllerStatic' field 'maxLandFollow': 2.5 is "
     "outside 0 to 2 m"},
    {"RenderSettings", R"({"fogEnd": -1})",
     "inline.json:3: object 'Rider' component 'RenderSettings' field 'fogEnd': -1 is outside 0 to 100000 m"},
    // Without a declared range a float still refuses infinity, and a colour too.
    {"RenderSettings", R"({"ambientColor": [1, 1e39, 1]})",
     "inline.json:3: object 'Rider' component 'RenderSettings' field 'ambientColor[1]': 1e+39 is too large "
     "for a float"},
};

// GoogleTest builds a new fixture for every test, so each test has its own engine and world. The
// scene cases inside one test share that engine.
class TuningRanges : public ::testing::Test {
protected:
    // The refusal of a scene with one object 'Rider' holding `component` with `fields`, or "".
    std::string SceneRefusal(const Refused& c) {
        const std::string text =
            std::string("{\"objects\": [{\"name\": \"Rider\",\n\"components\": [{\"type\": \"") +
            c.component + "\",\n\"fields\": " + c.fields + "}]}]}";
        return test::SceneRefusal(engine, text, "inline.json");
    }

    Engine engine{test::Options()};
};

TEST_F(TuningRanges, SceneValuesOutsideARangeAreRefusedWithThePlaceAndTheRange) {
    for (const Refused& c : kOutOfRange) {
        SCOPED_TRACE(c.fields);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the trace
        // above tells which row it was.
        EXPECT_EQ(SceneRefusal(c), c.message);
    }
    // The bounds themselves are inside, written as data writes them (0.1 meets the float bound 0.1f).
    for (const Refused& c : {Refused{"PlayerMainController", R"({"pumpMaxSpeed": 0.1})", ""},
                             Refused{"PlayerMainController", R"({"pumpMaxSpeed": 100})", ""},
                             Refused{"PlayerMainController", R"({"pumpSpeedRange": [0, 100]})", ""}}) {
        SCOPED_TRACE(c.fields);
        // As a double, 0.1 is slightly below 0.1f (about 0.1000000015), so a comparison in double
        // precision would refuse the lower bound. Rounded to float first, the two are equal.
        EXPECT_EQ(SceneRefusal(c), "");
    }
}

TEST_F(TuningRanges, ScriptSetsOutsideARangeAreRefusedAndTheFieldKeepsItsValue) {
    GameObject* rider = engine.world().CreateObject("Rider");
    rider->SetActive(false); // fields only: the rider never wakes
    PMC* pmc = rider->AddComponent<PMC>();
    // Taken once before the loop, since all cases act on this one component: a value that slipped
    // through in one case would still show in the next.
    const float speedBefore = pmc->pumpMaxSpeed;
    const float powerBefore = pmc->dropInPower;

    struct Case {
        const char* set;
        const char* message;
    };
    for (
        const Case& c : {
            Case{
                R"("Rider/PlayerMainController.pumpMaxSpeed": -1e6)",
                "ride.json:2: object 'Rider' component 'PlayerMainController' field 'pumpMaxSpeed': -1000000 "
                "is outside 0.1 to 100 m/s"},
            Case{R"("Rider/PlayerMainController.dropInPower": 1e39)",
                 "ride.json:2: object 'Rider' component 'PlayerMainController' field 'dropInPower': 1e+39 is "
                 "too large for a float"},
            Case{R"("Rider/PlayerMainController.pumpSpeedRange": [-1, 12])",
                 "ride.json:2: object 'Rider' component 'PlayerMainController' field 'pumpSpeedRange[0]': -1 "
                 "is outside 0 to 100 m/s"},
        }) {
        SCOPED_TRACE(c.set);
        const std::string text = std::string("{\"segments\": [{\"ticks\": 1, \"set\": {\n") + c.set + "}}]}";
        auto script = ParseSimScript(JsonSource::Parse(text, "ride.json").value(),
                                     engine.Service<InputSystem>().actionMap());
        // Parsing has to succeed even with an out-of-range value. The refusal is expected later,
        // when the player reaches the segment that holds the set.
        ASSERT_TRUE(script) << script.error().message;
        ScriptPlayer player(script.value());
        Result<double> next = player.Next(Input::GetScriptedDevice());
        // Must hold before `error()` is read below, hence ASSERT.
        ASSERT_FALSE(next);
        EXPECT_EQ(next.error().message, c.message);
        EXPECT_EQ(pmc->pumpMaxSpeed, speedBefore);
        EXPECT_EQ(pmc->dropInPower, powerBefore);
        // All three fields are checked after each case, whichever one it set. For the last case, a
        // vector stored before its first element was refused would read (-1, 12) here.
        EXPECT_EQ(pmc->pumpSpeedRange, glm::vec2(0.0f, 12.0f));
    }
}

// Reads the numbers a field holds (one, or each component of a vector or element of a list).
std::vector<double> NumbersOf(void* value, const FieldType& type) {
    // `value` carries no type of its own, so the cast rests entirely on `type`: a pointer that
    // doesn't match its kind would be read as the wrong type.
    switch (type.kind) {
    case FieldKind::Float: return {*static_cast<float*>(value)};
    case FieldKind::Double: return {*static_cast<double*>(value)};
    case FieldKind::Integer:
        // Told apart by their stored range; other widths have no ranged field yet.
        if (type.max == std::numeric_limits<int>::max())
            return {static_cast<double>(*static_cast<int*>(value))};
        if (type.max == std::numeric_limits<int64_t>::max())
            return {static_cast<double>(*static_cast<int64_t*>(value))};
        // An empty list means the field could not be read, and the caller turns that into a test
        // failure.
        return {};
    case FieldKind::Vec2: return {static_cast<glm::vec2*>(value)->x, static_cast<glm::vec2*>(value)->y};
    case FieldKind::Vec3: {
        const glm::vec3 v = *static_cast<glm::vec3*>(value);
        return {v.x, v.y, v.z};
    }
    case FieldKind::Vec4: {
        const glm::vec4 v = *static_cast<glm::vec4*>(value);
        return {v.x, v.y, v.z, v.w};
    }
    default: return {};
    }
}

// Walks the type registry instead of a fixed list, so a registered component that gains a ranged
// field is covered without a change here.
TEST_F(TuningRanges, EveryConstructorDefaultLiesInsideItsRange) {
    GameObject* holder = engine.world().CreateObject("Holder");
    holder->SetActive(false);
    for (const TypeInfo* type : TypeRegistry::Global().All()) {
        if (!type->isComponent || !type->add) continue;
        bool ranged = false;
        for (const FieldInfo& field : type->fields)
            ranged = ranged || field.range.has_value();
        // Types without a ranged field are passed over before anything is added to the holder.
        if (!ranged) continue;
        // The components pile up on the one holder, which was made inactive beforehand, and their
        // fields are read straight after they are added.
        Component* component = type->add(*holder);
        ASSERT_NE(component, nullptr) << type->name;
        // `member` below takes the pointer that `fromComponent` returns, not the `Component*`
        // itself.
        void* object = type->fromComponent(component);
        for (const FieldInfo& field : type->fields) {
            if (!field.range) continue;
            SCOPED_TRACE(type->name + "." + field.name);
            const std::vector<double> numbers = NumbersOf(field.member(object), *field.type);
            // Without this check an unreadable field would give the loop below nothing to compare,
            // and the test would pass without having looked at it.
            EXPECT_FALSE(numbers.empty()) << "a ranged field of a kind this test cannot read";
            // As a float field compares them: against its bounds stored as floats.
            for (double v : numbers) {
                // The cast matters for bounds a float can't hold exactly. A default of 0.7f widens
                // to about 0.69999999, which is below a double bound of 0.7 but equal to that
                // bound once it is cast to float.
                EXPECT_GE(v, static_cast<float>(field.range->min));
                EXPECT_LE(v, static_cast<float>(field.range->max));
            }
        }
    }
}

} // namespace
} // namespace kt
