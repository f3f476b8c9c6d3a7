/*
 * Checks a park's pieces and its start, and gives back the first problem as a field name and a
 * message. CheckPiece lets std::visit pick the Check overload for the piece's shape and then tests
 * pose and name, all through one Checker that keeps the first failure. The order of the calls
 * therefore decides which message appears. It also lets a test that computes its limit from
 * several values rely on the plain tests made before it.
 */
#include "game/park/ParkChecks.h"

#include "engine/math/Math.h"

#include <cmath>
#include <sstream>

namespace kt::park_checks {

namespace {

// Default stream formatting gives up to six significant digits and no trailing zeros, so 2.5 reads
// "2.5" where std::to_string would give "2.500000".
std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Collects the first problem of a piece; later checks are skipped once one is found.
class Checker {
public:
    // 0 < v <= kMaxLength.
    void Positive(const std::string& field, float v) {
        if (problem) return;
        // Written as a negation so that NaN, for which every ordering comparison is false, fails
        // as well; the other bounds in this class do the same.
        if (!(v > 0.0f))
            Fail(field, "must be more than 0, got " + Number(v));
        else
            AtMostMax(field, v);
    }
    // min <= v <= kMaxLength.
    void AtLeast(const std::string& field, float v, float min) {
        if (problem) return;
        if (!(v >= min))
            Fail(field, "must be at least " + Number(min) + ", got " + Number(v));
        else
            AtMostMax(field, v);
    }
    // v <= limit, where the limit is another value of the piece, named for the message.
    void AtMost(const std::string& field, float v, float limit, const std::string& limitName) {
        if (problem) return;
        if (!(v <= limit))
            Fail(field, "must not exceed " + limitName + " " + Number(limit) + ", got " + Number(v));
    }
    void LessThan(const std::string& field, float v, float limit, const std::string& limitName) {
        if (problem) return;
        if (!(v < limit))
            Fail(field, "must be less than " + limitName + " " + Number(limit) + ", got " + Number(v));
    }
    // An angle in degrees, 0 < v <= max.
    void Angle(const std::string& field, float v, float max) {
        if (problem) return;
        if (!(v > 0.0f && v <= max))
            Fail(field, "must be more than 0 and at most " + Number(max) + " degrees, got " + Number(v));
    }
    // The curve from a slope of `angle` to the flat below rises radius * (1 - cos angle); it must fit
    // under the height the slope starts from.
    void FitsUnder(const std::string& field, float radius, float angle, float height) {
        if (problem) return;
        // A radius of 10 at 60 degrees rises 10 * (1 - 0.5) = 5. Under a height of 4 that fails,
        // and the message offers 4 / 0.5 = 8 as the largest radius.
        const float rise = radius * (1.0f - std::cos(angle * kDeg2Rad));
        if (!(rise <= height))
            Fail(field, "must be at most " + Number(height / (1.0f - std::cos(angle * kDeg2Rad))) +
                            " for the height and angle (its curve would rise " + Number(rise) + "), got " +
                            Number(radius));
    }
    void Fail(const std::string& field, const std::string& text) {
        // An earlier problem is kept, so code outside the class may call Fail without looking
        // first.
        if (!problem) problem = Problem{field, text};
    }
    std::optional<Problem> problem;

private:
    void AtMostMax(const std::string& field, float v) {
        // Reached only after a lower bound has held, so v is not NaN here and a plain comparison
        // is enough.
        if (v > ParkDescription::kMaxLength)
            Fail(field, "must not exceed " + Number(ParkDescription::kMaxLength) + ", got " + Number(v));
    }
};

constexpr float kMinDeck = ParkDescription::kMinDeck;

void Check(Checker& c, const FlatPiece& p) {
    c.Positive("size", p.size.x);
    c.Positive("size", p.size.y);
    if (p.holes.size() > ParkDescription::kMaxHoles)
        c.Fail("holes", "at most " + std::to_string(ParkDescription::kMaxHoles) + " holes, got " +
                            std::to_string(p.holes.size()));
    for (size_t i = 0; i < p.holes.size() && !c.problem; ++i) {
        const std::string field = "holes[" + std::to_string(i) + "]";
        const FlatHole& h = p.holes[i];
        c.Positive(field + ".size", h.size.x);
        c.Positive(field + ".size", h.size.y);
        // The hole's extent is measured from the flat's centre: on a flat 10 wide, a hole of size
        // 2 at x = 4 spans 3 to 5 and just fits, while one at 4.5 reaches 5.5 and fails.
        const glm::vec2 lo = h.center - 0.5f * h.size, hi = h.center + 0.5f * h.size;
        // A small tolerance, so that a hole may reach exactly to the flat's edge.
        const float slack = 1e-4f;
        if (!c.problem && (lo.x < -0.5f * p.size.x - slack || hi.x > 0.5f * p.size.x + slack ||
                           lo.y < -0.5f * p.size.y - slack || hi.y > 0.5f * p.size.y + slack))
            c.Fail(field, "must lie inside the flat");
    }
}

void Check(Checker& c, const BankPiece& p) {
    c.Angle("angle", p.angle, 60.0f);
    c.Positive("length", p.length);
    c.Positive("width", p.width);
    // A bank may do without a deck, unlike the pipes, which need at least kMinDeck.
    c.AtLeast("deck", p.deck, 0.0f);
}

void Check(Checker& c, const QuarterPipePiece& p) {
    c.Positive("radius", p.radius);
    c.Positive("height", p.height);
    // A circular arc that starts flat is vertical once it has risen by its own radius; more height
    // would curl it back over the ramp.
    c.AtMost("height", p.height, p.radius, "the radius");
    c.Positive("width", p.width);
    c.AtLeast("deck", p.deck, kMinDeck);
}

void Check(Checker& c, const HalfPipePiece& p) {
    c.Positive("radius", p.radius);
    c.Positive("height", p.height);
    c.AtMost("height", p.height, p.radius, "the radius");
    c.Positive("width", p.width);
    // With 0 there is no flat between the two sides.
    c.AtLeast("flat", p.flat, 0.0f);
    c.AtLeast("deck", p.deck, kMinDeck);
}

void Check(Checker& c, const SpinePiece& p) {
    c.Positive("radius", p.radius);
    c.Positive("height", p.height);
    c.AtMost("height", p.height, p.radius, "the radius");
    c.Positive("width", p.width);
    c.AtLeast("top", p.top, ParkDescription::kMinSpineTop);
}

void Check(Checker& c, const HipPiece& p) {
    c.Positive("radius", p.radius);
    c.Positive("height", p.height);
    c.AtMost("height", p.height, p.radius, "the radius");
    c.AtLeast("deck", p.deck, kMinDeck);
    // These two limits keep the half angle used below between 10 and 80 degrees, where the tangent
    // is positive and at most about 5.7.
    c.AtLeast("angle", p.angle, 20.0f);
    c.AtMost("angle", p.angle, 160.0f, "160 degrees");
    c.Positive("width", p.width);
    // The computed limit needs the values above to have passed: with the height between 0 and the
    // radius, the square root is real.
    if (!c.problem) {
        // The far side must stand beyond the ridge all the way back to the deck's end.
        const float lip = std::sqrt(p.radius * p.radius - (p.radius - p.height) * (p.radius - p.height));
        // `lip` is how far the arc reaches sideways from its foot. Radius 5 and height 2 give
        // sqrt(25 - 9) = 4; with a deck of 2 and an angle of 90 degrees the width must be at least
        // (4 + 2) * 1 = 6, plus kMinDeck.
        const float least = (lip + p.deck) * std::tan(0.5f * p.angle * kDeg2Rad) + kMinDeck;
        c.AtLeast("width", p.width, least);
    }
}

void Check(Checker& c, const KidneyPiece& p) {
    c.Positive("floorRadius", p.floorRadius);
    c.Positive("radius", p.radius);
    c.Positive("height", p.height);
    c.AtMost("height", p.height, p.radius, "the radius");
    c.AtLeast("deck", p.deck, kMinDeck);
    c.Positive("spacing", p.spacing);
    // As for the hip, the root is taken only once radius and height are known to be in range.
    if (!c.problem) {
        // The lobes merge: their lips cross, so that one coping runs round both.
        const float lipRadius =
            p.floorRadius + std::sqrt(p.radius * p.radius - (p.radius - p.height) * (p.radius - p.height));
        // Two equal circles cross only while their centres are less than two radii apart. A floor
        // radius of 3 with radius 5 and height 2 gives a lip radius of 3 + 4 = 7, so the spacing
        // may be at most 13. A lip radius of 0.5 or less leaves no valid spacing.
        c.AtMost("spacing", p.spacing, 2.0f * lipRadius - 1.0f, "the lips' reach less 1 m");
    }
}

void Check(Checker& c, const BowlPiece& p) {
    c.Positive("floorRadius", p.floorRadius);
    c.Positive("radius", p.radius);
    c.Positive("height", p.height);
    c.AtMost("height", p.height, p.radius, "the radius");
    c.AtLeast("deck", p.deck, kMinDeck);
}

void Check(Checker& c, const RailPiece& p) {
    c.AtLeast("radius", p.radius, 0.01f);
    c.AtMost("radius", p.radius, 0.1f, "the largest rail radius");
    c.Positive("height", p.height);
    // The limit comes from the radius, so it is tested only after the radius has passed. Equality
    // is refused: a radius of 0.05 needs a height above 0.1.
    if (!c.problem && !(p.height > 2.0f * p.radius))
        c.Fail("height", "must be more than the rail's diameter " + Number(2.0f * p.radius) + ", got " +
                             Number(p.height));
    c.Positive("length", p.length);
    // The bend may be zero or negative, so its magnitude is tested here and not with Positive or
    // Angle.
    if (!c.problem && !(std::abs(p.bend) <= 180.0f))
        c.Fail("bend", "must lie between -180 and 180 degrees, got " + Number(p.bend));
}

void Check(Checker& c, const LedgePiece& p) {
    c.Positive("length", p.length);
    c.Positive("width", p.width);
    c.Positive("height", p.height);
}

void Check(Checker& c, const MegaRampPiece& p) {
    c.Positive("width", p.width);
    // After the width, the sections are checked in riding order, so the first message names the
    // earliest bad one.
    c.Positive("rollIn.height", p.rollIn.height);
    c.AtLeast("rollIn.deck", p.rollIn.deck, kMinDeck);
    c.Angle("rollIn.angle", p.rollIn.angle, 70.0f);
    c.Positive("rollIn.transition", p.rollIn.transition);
    // Must follow the checks of height and angle, since the allowed radius depends on both. At 70
    // degrees a transition of 10 rises about 6.58, so the roll-in must be at least that high.
    c.FitsUnder("rollIn.transition", p.rollIn.transition, p.rollIn.angle, p.rollIn.height);
    c.AtLeast("kicker.flat", p.kicker.flat, 0.0f);
    c.Positive("kicker.radius", p.kicker.radius);
    c.Positive("kicker.height", p.kicker.height);
    // Strict, where the quarter pipe below allows equality: an arc as high as its radius would end
    // vertical, while radius 4 with height 2 leaves at 60 degrees.
    c.LessThan("kicker.height", p.kicker.height, p.kicker.radius, "the kicker's radius");
    c.AtLeast("gap", p.gap, 0.0f);
    c.Positive("landing.height", p.landing.height);
    c.AtLeast("landing.deck", p.landing.deck, 0.0f);
    c.Angle("landing.angle", p.landing.angle, 70.0f);
    c.Positive("landing.transition", p.landing.transition);
    c.FitsUnder("landing.transition", p.landing.transition, p.landing.angle, p.landing.height);
    c.AtLeast("runOut", p.runOut, 0.0f);
    c.Positive("quarterPipe.radius", p.quarterPipe.radius);
    c.Positive("quarterPipe.height", p.quarterPipe.height);
    c.AtMost("quarterPipe.height", p.quarterPipe.height, p.quarterPipe.radius, "the radius");
    c.AtLeast("quarterPipe.deck", p.quarterPipe.deck, kMinDeck);
}

void Check(Checker& c, const ConePiece& p) {
    c.Positive("radius", p.radius);
    c.Positive("height", p.height);
}

void Check(Checker& c, const BinPiece& p) {
    c.Positive("radius", p.radius);
    c.Positive("height", p.height);
}

bool IsFinite(float v) { return std::isfinite(v); }

// Positions and poses: finite, and within ten times the largest dimension of the origin.
void CheckPose(Checker& c, glm::vec3 position, float yaw) {
    const float limit = 10.0f * ParkDescription::kMaxLength;
    // The negated comparison also refuses NaN and infinity. Yaw has no range, so a full turn or
    // more is accepted and only finiteness is tested.
    for (int i = 0; i < 3 && !c.problem; ++i)
        if (!(std::abs(position[i]) <= limit))
            c.Fail("position", "must lie within " + Number(limit) + " m of the park's origin, got " +
                                   Number(position[i]));
    if (!c.problem && !IsFinite(yaw)) c.Fail("yaw", "must be a finite number of degrees");
}

} // namespace

// The index must be below the number of pieces; the caller has to see to that.
std::optional<Problem> CheckPiece(const ParkDescription& park, size_t index) {
    const ParkPiece& piece = park.pieces[index];
    Checker c;
    // A shape type added to the variant needs its own Check overload above, or this line does not
    // compile.
    std::visit([&](const auto& shape) { Check(c, shape); }, piece.shape);
    CheckPose(c, piece.position, piece.yaw);
    // Generated objects are named after the piece, and a slash would split their paths.
    if (piece.name.find('/') != std::string::npos)
        c.Fail("name", "must not contain '/', got '" + piece.name + "'");
    // Only earlier pieces are compared, so of two equal names the later piece is reported: with
    // "rail" at 2 and 5, piece 5 fails and names piece 2. Pieces without a name may repeat.
    if (!piece.name.empty())
        for (size_t i = 0; i < index && !c.problem; ++i)
            if (park.pieces[i].name == piece.name)
                c.Fail("name", "'" + piece.name + "' already names piece " + std::to_string(i));
    return c.problem;
}

std::optional<Problem> CheckStart(const ParkDescription& park) {
    // A park without a start of its own is valid.
    if (!park.start) return std::nullopt;
    const ParkStart& start = *park.start;
    Checker c;
    // A start is given by a piece or by a pose. With a piece, the start's own position and yaw are
    // not looked at.
    if (start.piece) {
        // Tested before the number is used as an index. Numbers count from 0, so three pieces
        // allow 0 to 2 and a park without pieces allows none.
        if (*start.piece >= park.pieces.size()) {
            c.Fail("piece", "expected a piece number below " + std::to_string(park.pieces.size()) + ", got " +
                                std::to_string(*start.piece));
        } else {
            const ParkPiece& piece = park.pieces[*start.piece];
            // The side is looked at only when the piece can hold a start, and only Front is tied
            // to the half pipe.
            if (!HasStart(piece.shape))
                c.Fail("piece", "a " + std::string(PieceTypeName(piece.shape)) + " is not a place to start");
            else if (start.side == ParkStart::Side::Front &&
                     !std::holds_alternative<HalfPipePiece>(piece.shape))
                c.Fail("side", "only a half pipe has sides to start on");
        }
    } else {
        CheckPose(c, start.position, start.yaw);
    }
    return c.problem;
}

// Lists the exceptions, so a shape type added to the variant counts as a place to start unless it
// is named here.
bool HasStart(const PieceShape& shape) {
    return !std::holds_alternative<ConePiece>(shape) && !std::holds_alternative<BinPiece>(shape);
}

} // namespace kt::park_checks
