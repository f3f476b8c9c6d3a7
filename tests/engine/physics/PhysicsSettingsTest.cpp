// physics.json: the layer matrices and gravity, and the messages for a file that is refused.
#include "TestEngine.h"

#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/JsonSource.h"
#include "engine/scene/Layers.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kt {
namespace {

// Runs physics settings text through the parser and the loader, checking the resulting values and
// the exact error messages. The first test parses strings in memory in two stages, JsonSource and
// then PhysicsSettings, with the engine's layers passed in to resolve names. The second inspects
// the settings held by the engine's PhysicsWorld, then calls LoadOrDefault on a bad file and again
// once that file is deleted.
TEST(PhysicsSettings, BadFilesAreRefusedNamingTheLineAndTheEntry) {
    Engine engine(test::Options());
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"[1, 2]", "data/physics.json:1: expected an object, got a list"},
        {"{\n  \"gravity\": [0, \"down\", 0]\n}",
         "data/physics.json:2: field 'gravity[1]': expected a number, got a string"},
        {"{\n  \"ignoreTriggers\": [\n    [\"Ragdoll\", \"Trigger\"],\n    [\"Ragdol\", \"Trigger\"]\n  ]\n}",
         "data/physics.json:4: field 'ignoreTriggers[1]': unknown layer 'Ragdol'"},
        {"{\"ignoreCollisions\": [[\"Ragdoll\"]]}",
         "data/physics.json:1: field 'ignoreCollisions[0]': expected two layer names, got a list"},
        {"{\n\"ignoreTriggers\": {}}",
         "data/physics.json:2: field 'ignoreTriggers': expected a list, got an object"},
        {"{\"gravty\": [0, -9.81, 0]}",
         "data/physics.json:1: unknown key 'gravty' (expected gravity, ignoreTriggers, ignoreCollisions)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto source = JsonSource::Parse(c.text, "data/physics.json");
        // These texts are all well-formed JSON, so the refusal must come from the settings stage
        // below.
        ASSERT_TRUE(source.ok());
        auto settings = PhysicsSettings::Parse(source.value(), engine.layers());
        ASSERT_FALSE(settings.ok());
        EXPECT_EQ(settings.error().message, c.message);
    }
}

TEST(PhysicsSettings, TheWorldReadsTheContentFileAndFallsBackToDefaultsOnABadOne) {
    Engine engine(test::Options());
    const int ragdoll = LayerMask::NameToLayer("Ragdoll");
    const int trigger = LayerMask::NameToLayer("Trigger");
    const PhysicsSettings& loaded = engine.Service<PhysicsWorld>().settings();
    // Asked in both orders, since a pair must hold whichever layer comes first.
    EXPECT_FALSE(loaded.TriggersMeet(ragdoll, trigger));
    EXPECT_FALSE(loaded.TriggersMeet(trigger, ragdoll));
    EXPECT_TRUE(loaded.TriggersMeet(ragdoll, 0));
    // Triggers and collisions have separate matrices: this pair is ignored only for triggers.
    EXPECT_TRUE(loaded.CollisionsMeet(ragdoll, trigger));
    EXPECT_FALSE(loaded.CollisionsMeet(LayerMask::NameToLayer("Water"), ragdoll));

    const std::filesystem::path bad = std::filesystem::temp_directory_path() / "kickturn-bad-physics.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(bad) << "{\n  \"ignoreTriggers\": [[\"Ragdoll\", \"Lava\"]]\n}\n";
    ScopedLogCapture log;
    // The file is opened by the first path, while messages carry the second.
    const PhysicsSettings fallback =
        PhysicsSettings::LoadOrDefault(bad.string(), "data/physics.json", engine.layers());
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
    EXPECT_EQ(log.entries()[0].text, "data/physics.json:2: field 'ignoreTriggers[0]': unknown layer 'Lava' "
                                     "(physics runs on its defaults)");
    // The content file's settings gave false for this pair, so these are the defaults.
    EXPECT_TRUE(fallback.TriggersMeet(ragdoll, trigger));
    EXPECT_EQ(fallback.gravity, glm::vec3(0, -9.81f, 0));
    std::filesystem::remove(bad);

    // No file at all is no error.
    const PhysicsSettings missing =
        PhysicsSettings::LoadOrDefault(bad.string(), "data/physics.json", engine.layers());
    // Still the bad file's single entry.
    EXPECT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(missing.CollisionsMeet(ragdoll, trigger));
}

} // namespace
} // namespace kt
