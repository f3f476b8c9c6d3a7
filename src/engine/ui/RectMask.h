// Clips the graphics of its object and of everything below it to its rectangle: to the rectangle's
// bounding box on screen (an axis-aligned scissor, so a turned mask clips to its bounds). Masks nest
// by intersecting. Pointers outside the mask do not hit what it clips.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class RectMask final : public Component {};

} // namespace kt
