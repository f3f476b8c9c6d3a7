// Scene files the loader refuses: one message naming the place and the problem, and no trace in the world.
#include "TestEngine.h"

#include "engine/core/World.h"
#include "engine/scene/JsonSource.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace kt {
namespace {

// Feeds the loader broken scenes and checks the exact error text and that the world stays
// untouched. SetUp loads a good base scene and records its object count, and ExpectBaseSceneIntact
// compares the world with that after each refusal. The table of bad scenes runs twice: through
// LoadNow, which returns the error, and through LoadScene, which only logs it once a frame has
// run. LoadThing gives the scenes a component with a number, an enum and a reference to get wrong.
enum class LoadThingStance { Regular, Goofy };

class LoadThing : public Component {
public:
    float speed = 0.0f;
    LoadThingStance stance = LoadThingStance::Regular;
    Ref<GameObject> target;
};

// The refusal of an unknown member lists these names in this order, as in "(Regular, Goofy)", so a
// change here also changes the bad_enum message.
KT_ENUM(LoadThingStance, {"Regular", 0}, {"Goofy", 1})

KT_COMPONENT(LoadThing) {
    // These strings are the keys a scene file may use; 'sped' is not among them, so bad_field is
    // refused.
    t.Field("speed", &LoadThing::speed);
    t.Field("stance", &LoadThing::stance);
    t.Field("target", &LoadThing::target);
}

class LoadErrors : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the count below, which is the baseline for every later check. A failed
        // ASSERT here also keeps the test body from running.
        const Status loaded = engine.scenes().LoadNow("load_base");
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        objectsBefore = engine.world().objects().size();
    }

    // The base scene is still the whole world.
    void ExpectBaseSceneIntact() {
        // An equal count catches objects left over from a refused scene; the lookups below catch a
        // base scene that was replaced.
        EXPECT_EQ(engine.world().objects().size(), objectsBefore);
        EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_base");
        EXPECT_NE(engine.world().Find("Ground/Curb"), nullptr);
        EXPECT_NE(engine.world().Find("Sign"), nullptr);
    }

    Engine engine{test::Options()};
    size_t objectsBefore = 0;
};

struct BadScene {
    const char* scene;
    const char* message;
};

// Messages are compared whole, so moving a line in a data file changes the expected number. A
// fault inside a template is placed in the template's file, as in bad_template_loop, and a file
// that cannot be opened has no line number.
const BadScene kBadScenes[] = {
    {"bad_syntax",
     "data/scenes/bad_syntax.json:5: syntax error while parsing array - unexpected '{'; expected ']'"},
    {"bad_component",
     "data/scenes/bad_component.json:6: object 'Rider' component 'LoadNope': unknown component type"},
    {"bad_field",
     "data/scenes/bad_field.json:8: object 'Rider' component 'LoadThing' field 'sped': unknown field"},
    {"bad_type", "data/scenes/bad_type.json:8: object 'Rider' component 'LoadThing' field 'speed': expected "
                 "a number, got a string"},
    {"bad_reference",
     "data/scenes/bad_reference.json:7: object 'Rider' component 'LoadThing' field 'target': no "
     "object 'Ramp/Coping' in data/scenes/bad_reference.json"},
    {"bad_enum",
     "data/scenes/bad_enum.json:8: object 'Rider' component 'LoadThing' field 'stance': 'Sideways' is not "
     "a member of LoadThingStance (Regular, Goofy)"},
    {"bad_layer", "data/scenes/bad_layer.json:5: object 'Rider': unknown layer 'Lava'"},
    {"bad_template",
     "data/scenes/bad_template.json:5: object 'Rider': template 'load_nowhere' does not load: "
     "data/templates/load_nowhere.json: cannot open the file"},
    {"bad_template_loop", "data/templates/load_loop.json:5: object 'Again': template 'load_loop' contains "
                          "itself (load_loop > load_loop)"},
    {"bad_instance_layer", "data/scenes/bad_instance_layer.json:5: object 'Thing': unknown layer 'Lava'"},
    {"bad_override_twice",
     "data/scenes/bad_override_twice.json:8: object 'Thing' component 'LoadThing' field "
     "'target': set twice in this file"},
    {"load_nowhere", "data/scenes/load_nowhere.json: cannot open the file"},
    {"bad_number", "data/scenes/bad_number.json:4: number overflow parsing '1e400'"},
};

TEST_F(LoadErrors, BadScenesAreRefusedWithPlaceAndProblemAndLeaveTheWorldAsItWas) {
    for (const BadScene& c : kBadScenes) {
        SCOPED_TRACE(c.scene);
        const Status loaded = engine.scenes().LoadNow(c.scene);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error().message, c.message);
        ExpectBaseSceneIntact();
    }
    // Frames run after the last refusal to show that no refused scene turns up later through
    // deferred work.
    engine.RunFrames(3, 0.02);
    ExpectBaseSceneIntact();
}

TEST_F(LoadErrors, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const size_t depth = 200000;
    const std::string text =
        "{\"objects\": [{\"name\": \"Rider\",\n\"position\": " + std::string(depth, '[') +
        std::string(depth, ']') + "}]}";
    auto source = JsonSource::Parse(text, "deep.json");
    ASSERT_FALSE(source.ok());
    EXPECT_EQ(source.error().message, "deep.json:2: nested deeper than 256 levels");
}

TEST_F(LoadErrors, LoadSceneOfABadSceneLogsOnceAndKeepsTheCurrentScene) {
    for (const BadScene& c : kBadScenes) {
        SCOPED_TRACE(c.scene);
        // A new capture for each scene, so the count of one entry below covers this scene alone.
        ScopedLogCapture log;
        SceneManager::LoadScene(c.scene);
        // LoadScene only asks for the switch; the load and its error come with this frame.
        engine.Frame(0.02);
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].text, c.message);
        EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
        ExpectBaseSceneIntact();
    }
}

} // namespace
} // namespace kt
