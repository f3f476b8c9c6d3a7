// A controller whose elements the game itself sets: the on-screen touch controls.
//
// The touch layout calls SetButton / SetAxis / SetAxis2D whenever a control changes, from any update;
// the input layer applies the changes in order at the start of the next frame, like a real device's, so
// a tap that goes down and up between two frames still counts. Elements are named by the layout ("A",
// "Steer", "TrickStick") and come into being when first set; the action map's "custom" list binds them.
// A 2-D element's x grows to the right and its y upwards. Values are clamped to -1..1 (each component).
#pragma once

#include <glm/vec2.hpp>

#include <map>
#include <string>
#include <string_view>

namespace kt {

class InputSystem;

class CustomController {
public:
    int id() const { return id_; }

    void SetButton(std::string_view element, bool down);
    void SetAxis(std::string_view element, float value);
    void SetAxis2D(std::string_view element, glm::vec2 value);

    // The values the layer has applied (as of the start of this frame); 0 for elements never set.
    bool GetButton(std::string_view element) const;
    float GetAxis(std::string_view element) const;
    glm::vec2 GetAxis2D(std::string_view element) const;

private:
    friend class InputSystem;
    CustomController(InputSystem& system, int id) : system_(&system), id_(id) {}

    InputSystem* system_;
    int id_;
    std::map<std::string, bool, std::less<>> buttons_;
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, glm::vec2, std::less<>> sticks_;
};

} // namespace kt
