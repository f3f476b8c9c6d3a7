// The range checks of park descriptions, shared by the file loader (which adds the line of the value)
// and ParkDescription::Validate (for descriptions made in code).
//
// A problem names the field as a path inside the piece ("height", "rollIn.transition", "holes[1].size")
// and says what is wrong: "must not exceed the radius 3, got 3.5".
#pragma once

#include "game/park/ParkDescription.h"

#include <optional>
#include <string>

namespace kt::park_checks {

struct Problem {
    std::string field;
    std::string text;
};

// Checks piece `index` of `park`: its dimensions, its pose, and that its name is not taken by an
// earlier piece.
std::optional<Problem> CheckPiece(const ParkDescription& park, size_t index);
// Checks the start: the piece it names exists and can be started on, or the pose is in range.
std::optional<Problem> CheckStart(const ParkDescription& park);
// Whether the rider can start on a piece of this shape (crash objects are not places to start).
bool HasStart(const PieceShape& shape);

} // namespace kt::park_checks
