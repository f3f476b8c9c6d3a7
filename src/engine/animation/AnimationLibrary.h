// Loading animation data: clips (content/animation/clips/NAME.json) and controllers
// (content/animation/controllers/NAME.json), by name, from the current engine's content folder.
//
// Each file is read once and shared for the life of the process; a file that fails to load is read
// again on the next request (so a fixed file is picked up), and its error names the file, the line
// and the entry: "content/animation/clips/Air.json:12: bone 'Model/Hips' rotation key 1: ...".
// The parse functions take text already read, for tools and tests. Formats: docs/animation.md.
#pragma once

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Result.h"
#include "engine/scene/JsonSource.h"

#include <memory>
#include <string>

namespace kt {

Result<AnimationClip> ParseAnimationClip(const JsonSource& source, std::string name);
Result<AnimatorController> ParseAnimatorController(const JsonSource& source, std::string name);

Result<std::shared_ptr<const AnimationClip>> LoadAnimationClip(const std::string& name);
Result<std::shared_ptr<const AnimatorController>> LoadAnimatorController(const std::string& name);

} // namespace kt
