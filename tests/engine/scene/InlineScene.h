// Scene text built and discarded in a test: the loader's refusal of it, or "" when it builds.
#pragma once

#include "engine/runtime/Engine.h"
#include "engine/scene/JsonSource.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"

#include <string>

namespace kt::test {

inline std::string SceneRefusal(Engine& engine, const std::string& text, const std::string& name) {
    auto source = JsonSource::Parse(text, name);
    if (!source) return source.error().message;
    auto built = SceneBuilder::Build(
        source.value(), [&engine](const std::string& t) { return engine.scenes().GetTemplate(t); });
    if (!built) return built.error().message;
    SceneBuilder::Discard(built.value());
    return "";
}

} // namespace kt::test
