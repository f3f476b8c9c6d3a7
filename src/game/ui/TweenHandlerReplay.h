// Plays the entrance of every TweenHandler below its object when the scene starts, again each time
// its object is shown after that (a gallery board switched back on), and on "Replay": each element is put
// back into its start pose (its object switched off and on) and enters. "Exit" plays every element's exit.
// With `exitAfter` the exit follows each entrance after that many seconds, and with `replayEvery` the show
// repeats, so that a gallery of effects keeps playing.
#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace kt {

class TweenHandler;

class TweenHandlerReplay : public Component {
public:
    float exitAfter = 0.0f;   // seconds after each entrance; 0: no exit
    float replayEvery = 0.0f; // seconds between entrances; 0: once

    void Start() override;
    void OnEnable() override;

    void Replay();
    void Exit();

private:
    // The active elements below this object, in hierarchy order.
    std::vector<TweenHandler*> Elements() const;

    bool started_ = false;
};

} // namespace kt
