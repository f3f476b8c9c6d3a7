// The menu's three sounds, played for the controls beneath its own object (put it on a menu's canvas):
//
//   move     the selected control changed from one live control to another: a keyboard or pad step,
//            or a hover wired to select. Not when a pointer went down on it (that press is about to
//            confirm), and not when the old control went away (a page was switched, the interface
//            picked the new page's first control).
//   confirm  a button beneath it was clicked, by pointer or Submit.
//   back     `PlayBack` was called: data calls it from a page's Cancel handler and from its back
//            button's onClick. It does not listen to Cancel itself, so that an Escape nobody handles
//            still reaches the game's own actions.
//
// At most one sound a frame, the strongest cause winning (back over confirm over move), so a press that
// selects and clicks at once only confirms. The clips are one-shots on `source` (the AudioSource on
// its own object when empty) at `volume`. It decides at LateUpdate, after the interface's input and
// the frame's updates.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/sounds/GameSounds.h"

#include <string>

namespace kt {

class AudioSource;
class Button;
class Selectable;

class MenuSounds : public Component {
public:
    Ref<AudioSource> source;                 // empty: the AudioSource on this object
    std::string moveClip{sounds::kMenuMove}; // clip names
    std::string confirmClip{sounds::kMenuConfirm};
    std::string backClip{sounds::kMenuBack};
    float volume = 1.0f; // 0..1, times the source's volume

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

    void PlayMove() { Request(Cue::Move); }
    void PlayConfirm() { Request(Cue::Confirm); }
    void PlayBack() { Request(Cue::Back); }

private:
    enum class Cue { None, Move, Confirm, Back }; // in rising priority

    void Request(Cue cue);
    void HeardClick(Button& button);
    bool IsMine(const Selectable& control) const;

    Cue pending_ = Cue::None;
    Ref<Selectable> lastSelected_;
};

} // namespace kt
