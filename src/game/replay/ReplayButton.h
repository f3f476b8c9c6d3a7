// The result pages' "Replay" button: watch the attempt that just ended.
//
// `Execute` (the button's click) asks the program for the viewer on the current scene's newest attempt
// (ReplayRequests::OpenCurrentAttempt); the program ends the attempt first, so that it is written, and
// leaving the viewer comes back to the level. Where no viewer can be opened (headless runs, a ride
// script in the window, the viewer itself) the button stays and its click does nothing, so that a
// recorded ride whose last click was this button plays the same wherever it plays.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class ReplayButton : public Component {
public:
    void Execute();
};

} // namespace kt
