// An override set: which clip plays in place of each placeholder clip of an animator's states.
//
// A data asset (content/animation/NAME.json: {"overrides": {"placeholder": "clip", ...}}). An animator
// installs a copy of it, so that the presentation may swap clips in its own copy at run time without
// touching the shared asset.
#pragma once

#include "engine/animation/AnimationClip.h"

#include <map>
#include <string>
#include <string_view>

namespace kt {

class AnimatorOverrideController {
public:
    // The clip that plays for `placeholder`: its override, or the placeholder itself.
    AnimationClipRef Get(std::string_view placeholder) const;
    void Set(const std::string& placeholder, AnimationClipRef clip) {
        overrides[placeholder] = std::move(clip);
    }
    bool Has(std::string_view placeholder) const { return overrides.find(placeholder) != overrides.end(); }

    std::map<std::string, AnimationClipRef, std::less<>> overrides; // by placeholder name, sorted
};

} // namespace kt
