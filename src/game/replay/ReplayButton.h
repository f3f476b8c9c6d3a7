// The result pages' "Replay" button: watch the attempt that just ended.
//
// `Execute` (the button's click) asks the program for the viewer on the current scene's newest attempt
// (ReplayRequests::OpenCurrentAttempt); the program ends the attempt first, so that it is written, and
// leaving the viewer comes back to the level. Where no viewer can be opened (headless runs, the viewer
// itself) the button hides itself when it is enabled.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class ReplayButton : public Component {
public:
    void OnEnable() override;
    void Execute();
};

} // namespace kt
