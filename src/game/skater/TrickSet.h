// The tricks a rider can do: air tricks (grabs) and grind tricks, each chosen by a trick direction.
//
// A trick set is a shared data asset (content/tricks/NAME.json), never changed at run time. Each trick
// carries its display name, the direction that selects it and its animation clips; a grind trick also
// says how the board lies on the rail. Lists are in priority order: among equal cues the first wins.
#pragma once

#include "engine/animation/AnimationClip.h"
#include "game/skater/PlayerMainController.h"

#include <string>
#include <vector>

namespace kt {

struct Aerial {
    std::string name; // shown after a landing
    PlayerMainController::EightAxisDir inputCue = PlayerMainController::EightAxisDir::None;
    AnimationClipRef regularAnimation;
    AnimationClipRef fakieAnimation;
};

struct Grind {
    std::string name;
    PlayerMainController::EightAxisDir inputCue = PlayerMainController::EightAxisDir::None;
    AnimationClipRef regularAnimation;
    AnimationClipRef fakieAnimation;
    PlayerMainController::GrindAlignment boardAlignment = PlayerMainController::GrindAlignment::Ortho;
};

struct TrickSet {
    std::vector<Aerial> tricks;
    std::vector<Grind> grinds;

    // The first entry whose cue equals `key` exactly; the out argument is always written (nullptr on a miss).
    bool GetAerialTrick(PlayerMainController::EightAxisDir key, const Aerial*& selectedTrick) const;
    bool GetGrindTrick(PlayerMainController::EightAxisDir key, const Grind*& selectedTrick) const;
};

} // namespace kt
