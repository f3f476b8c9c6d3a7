// Brings the music back to normal speed when a scene without a rider starts (the menu, say), in case
// the level left it slowed down after a crash.
//
// Before the first frame it tweens the pitch of the live `PersistentUtility`'s music source to 1 over
// 1 s (default ease); with no live settings owner, or no music source, it does nothing.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class AudioSourceResetter : public Component {
public:
    static constexpr float kPitch = 1.0f;
    static constexpr float kSeconds = 1.0f;

    void Start() override;
};

} // namespace kt
