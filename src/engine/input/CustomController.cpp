/*
 * Each setter packs its value into a DeviceEvent tagged with this controller's id and queues it on
 * the input system, so the maps the getters read stay as they were until InputSystem::Apply writes
 * them.
 */
#include "engine/input/CustomController.h"

#include "engine/input/InputSystem.h"

#include <algorithm>

namespace kt {

void CustomController::SetButton(std::string_view element, bool down) {
    InputSystem::DeviceEvent e;
    e.kind = InputSystem::DeviceEvent::Kind::CustomButton;
    e.device = id_;
    e.name = std::string(element);
    // Apply takes any non-zero x as down.
    e.x = down ? 1.0f : 0.0f;
    system_->Queue(std::move(e));
}

void CustomController::SetAxis(std::string_view element, float value) {
    InputSystem::DeviceEvent e;
    e.kind = InputSystem::DeviceEvent::Kind::CustomAxis;
    e.device = id_;
    e.name = std::string(element);
    e.x = std::clamp(value, -1.0f, 1.0f);
    system_->Queue(std::move(e));
}

void CustomController::SetAxis2D(std::string_view element, glm::vec2 value) {
    InputSystem::DeviceEvent e;
    e.kind = InputSystem::DeviceEvent::Kind::CustomStick;
    e.device = id_;
    e.name = std::string(element);
    // Each component is clamped on its own, so a diagonal of (1, 1) stays as it is, with a length
    // of about 1.41.
    e.x = std::clamp(value.x, -1.0f, 1.0f);
    e.y = std::clamp(value.y, -1.0f, 1.0f);
    system_->Queue(std::move(e));
}

bool CustomController::GetButton(std::string_view element) const {
    // The maps compare with std::less<>, so find takes the string_view without building a
    // std::string.
    const auto it = buttons_.find(element);
    return it != buttons_.end() && it->second;
}

float CustomController::GetAxis(std::string_view element) const {
    const auto it = axes_.find(element);
    return it == axes_.end() ? 0.0f : it->second;
}

glm::vec2 CustomController::GetAxis2D(std::string_view element) const {
    const auto it = sticks_.find(element);
    return it == sticks_.end() ? glm::vec2(0.0f) : it->second;
}

} // namespace kt
