/*
 * Answers a player's reads from the per-action states that InputSystem updates. A read by name
 * looks up the action's index in the map, then goes the same way as a read by ActionId: State
 * turns the index into an entry of actions_, or into nullptr, which reads as false or 0. The edge
 * reads also ask the system whether a fixed step is running. CaptureFrame turns the same states
 * back into a scripted frame.
 */
#include "engine/input/Player.h"

#include "engine/input/InputSystem.h"

#include <algorithm>

namespace kt {

ActionId Player::FindAction(std::string_view action) const {
    const int index = system_->actionMap().IndexOf(action);
    if (index < 0)
        system_->ReportOnce("action:" + std::string(action),
                            "unknown input action '" + std::string(action) + "'");
    return ActionId{index};
}

// The upper bound matters because FindAction searches the system's map, not this player: on the
// empty player a declared action may give index 3 while actions_ has size 0.
const Player::ActionState* Player::State(ActionId action) const {
    if (action.index < 0 || static_cast<size_t>(action.index) >= actions_.size())
        return nullptr; // the empty player
    return &actions_[static_cast<size_t>(action.index)];
}

bool Player::GetButton(std::string_view action) const { return GetButton(FindAction(action)); }
bool Player::GetButtonDown(std::string_view action) const { return GetButtonDown(FindAction(action)); }
bool Player::GetButtonUp(std::string_view action) const { return GetButtonUp(FindAction(action)); }
float Player::GetAxis(std::string_view action) const { return GetAxis(FindAction(action)); }
float Player::GetAxisRaw(std::string_view action) const { return GetAxisRaw(FindAction(action)); }

bool Player::GetButton(ActionId action) const {
    const ActionState* s = State(action);
    return s && s->button.held;
}

bool Player::GetButtonDown(ActionId action) const {
    const ActionState* s = State(action);
    return s && s->button.Pressed(system_->inFixedStep());
}

bool Player::GetButtonUp(ActionId action) const {
    const ActionState* s = State(action);
    return s && s->button.Released(system_->inFixedStep());
}

float Player::GetAxis(ActionId action) const {
    const ActionState* s = State(action);
    return s ? s->smoothed : 0.0f;
}

float Player::GetAxisRaw(ActionId action) const {
    const ActionState* s = State(action);
    return s ? s->raw : 0.0f;
}

void Player::SetVibration(int motorIndex, float level, float seconds) {
    // The empty player has a motors_ array too, so only isEmpty() stops it from driving the pads.
    if (isEmpty() || motorIndex < 0 || motorIndex >= static_cast<int>(motors_.size())) return;
    Motor& motor = motors_[static_cast<size_t>(motorIndex)];
    motor.level = std::clamp(level, 0.0f, 1.0f);
    motor.until = seconds > 0.0f ? system_->realTime() + seconds : -1.0;
    system_->UpdateVibration(true);
}

float Player::GetVibration(int motorIndex) const {
    if (motorIndex < 0 || motorIndex >= static_cast<int>(motors_.size())) return 0.0f;
    return motors_[static_cast<size_t>(motorIndex)].level;
}

FrameInput Player::CaptureFrame() const {
    FrameInput frame;
    const auto& actions = system_->actionMap().actions();
    for (size_t i = 0; i < actions_.size(); ++i) {
        const ActionState& s = actions_[i];
        if (actions[i].kind == ActionKind::Button && s.button.held) frame.held.push_back(actions[i].name);
        // The raw value is stored because playback smooths it again; 0 is left out, since an
        // absent axis already means 0.
        if (actions[i].kind == ActionKind::Axis && s.raw != 0.0f) frame.axes[actions[i].name] = s.raw;
        // Both edges in one frame: the held sets alone would show at most one of them.
        if (s.button.pressedThisFrame && s.button.releasedThisFrame)
            (s.button.heldAtFrameStart ? frame.releasedAndPressed : frame.pressedAndReleased)
                .push_back(actions[i].name);
    }
    return frame;
}

} // namespace kt
