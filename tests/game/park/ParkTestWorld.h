// Shared set-up for park tests: an engine on the repository's content, a scene loaded and stepped once
// (so the physics world holds the park), and layer masks by name.
#pragma once

#include "engine/core/Find.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneManager.h"
#include "game/park/Park.h"
#include "game/park/ParkDescription.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kt::parktest {

inline const std::string kContentDir = std::string(KICKTURN_TEST_DATA) + "/../../content";

inline EngineOptions ContentOptions() {
    EngineOptions options;
    options.contentDir = kContentDir;
    options.inMemorySettings = true;
    return options;
}

// Loads a scene of content/scenes and runs a frame; the scene's Park, or nullptr.
inline Park* LoadPark(Engine& engine, const std::string& scene) {
    const Status loaded = engine.scenes().LoadNow(scene);
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
    engine.Frame(0.02);
    return FindObjectOfType<Park>();
}

inline LayerMask Mask(const char* layer) { return LayerMask::Of(LayerMask::NameToLayer(layer)); }

// The parks the game ships (their scenes' names), and one of them read from its file.
inline const char* const kShippedParks[] = {"flat", "bank",     "halfpipe", "rail",  "bowl",
                                            "Park", "Tutorial", "BowlPark", "Plaza", "VertPark"};

// A scene's park file has the scene's name in lower case, but for "Park".
inline ParkDescription LoadShipped(const std::string& scene) {
    std::string file = scene;
    if (scene != "Park")
        for (char& c : file)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto park = ParkDescription::Load(kContentDir + "/parks/" + file + ".json");
    EXPECT_TRUE(park.ok()) << (park.ok() ? "" : park.error().message);
    return park.ok() ? std::move(park).value() : ParkDescription{};
}

} // namespace kt::parktest
