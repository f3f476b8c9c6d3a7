// Feeds one axis of an on-screen stick into a one-dimensional element of a custom controller: the touch
// steering stick's x becomes the touch controller's axis "Steer", which the action map binds to the
// "Steer" action (an OnScreenStick by itself writes only two-dimensional elements).
//
// Listens to the stick from Awake on: every change of its value writes the chosen component, -1..1, to
// `customControllerElement` of custom controller `customControllerId`. The stick recentres when its
// finger lifts or it is hidden, which writes 0; disabling this component also writes 0, so the axis
// never stays deflected with nobody holding it. `stick` left empty means the stick on this object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>

#include <string>

namespace kt {

class OnScreenStick;

class OnScreenStickAxis : public Component {
public:
    enum class StickAxis { X = 0, Y = 1 };

    Ref<OnScreenStick> stick;                      // empty: the OnScreenStick on this object
    StickAxis axis = StickAxis::X;                 // the component written (x right, y up)
    std::string customControllerElement = "Steer"; // the custom controller's axis element
    int customControllerId = 0;

    // The value written last, -1..1.
    float value() const { return written_; }

    void Awake() override;
    void OnDisable() override;

private:
    void Write(float value);
    void OnStickChanged(glm::vec2 value);

    float written_ = 0.0f;
};

} // namespace kt
