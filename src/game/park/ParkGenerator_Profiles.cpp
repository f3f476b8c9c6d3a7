// The pieces made of profiles across a width: flat ground, banks, quarter and half pipes, spines, hips,
// the mega ramp.
#include "engine/math/Math.h"
#include "game/park/ParkGenerator.h"
#include "game/park/ParkMesh.h"
#include "game/park/ParkPieces.h"

#include <algorithm>
#include <cmath>

namespace kt::park_pieces {

namespace {

using park_mesh::MeshBuilder;
using park_mesh::ProfileBuilder;
using park_mesh::ProfilePoint;
using SplineType = GrindSpline::SplineType;

// The inclination of a transition of `radius` at `height` above its foot, degrees.
float LipAngle(float radius, float height) {
    return std::acos(std::clamp((radius - height) / radius, 0.0f, 1.0f)) * kRad2Deg;
}

// A coping across the width at the lip (z) of a deck at `height`; its up leans from world up towards the
// ramp below it, which lies towards `rampSide` (-1: smaller z, +1: larger z).
void AddCoping(PieceParts& parts, std::string role, float width, float lipZ, float height, float rampSide) {
    const float top = height + ParkGenerator::kCopingRise;
    const glm::vec3 up = ParkGenerator::CopingUp({0.0f, 0.0f, rampSide});
    AddStraightEdge(parts, std::move(role), SplineType::Coping, {-0.5f * width, top, lipZ},
                    {0.5f * width, top, lipZ}, ParkGenerator::kCopingRadius, up);
}

// The same on a transition that rises towards the lip's side (+z for a lip at positive z).
void AddCoping(PieceParts& parts, std::string role, float width, float lipZ, float height) {
    AddCoping(parts, std::move(role), width, lipZ, height, lipZ > 0.0f ? -1.0f : 1.0f);
}

void Extrude(const ProfileBuilder& profile, float width, PieceParts& parts) {
    MeshBuilder skate(parts.skate), walls(parts.walls);
    park_mesh::ExtrudeProfile(profile.profile, width, skate, walls);
}

} // namespace

void Make(const FlatPiece& piece, PieceParts& parts) {
    const glm::vec2 half = 0.5f * piece.size;
    // The flat is cut into the cells of a grid through every hole's edges; cells inside a hole are left out.
    std::vector<float> xs{-half.x, half.x}, zs{-half.y, half.y};
    for (const FlatHole& h : piece.holes) {
        const glm::vec2 lo = glm::clamp(h.center - 0.5f * h.size, -half, half);
        const glm::vec2 hi = glm::clamp(h.center + 0.5f * h.size, -half, half);
        xs.insert(xs.end(), {lo.x, hi.x});
        zs.insert(zs.end(), {lo.y, hi.y});
    }
    for (auto* cuts : {&xs, &zs}) {
        std::sort(cuts->begin(), cuts->end());
        cuts->erase(std::unique(cuts->begin(), cuts->end()), cuts->end());
    }
    MeshBuilder skate(parts.skate);
    for (size_t j = 0; j + 1 < zs.size(); ++j)
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            const glm::vec2 middle(0.5f * (xs[i] + xs[i + 1]), 0.5f * (zs[j] + zs[j + 1]));
            const bool inHole = std::any_of(piece.holes.begin(), piece.holes.end(), [&](const FlatHole& h) {
                const glm::vec2 d = glm::abs(middle - h.center);
                return d.x < 0.5f * h.size.x && d.y < 0.5f * h.size.y;
            });
            if (inHole) continue;
            skate.FlatQuad({xs[i], 0.0f, zs[j]}, {xs[i + 1], 0.0f, zs[j]}, {xs[i + 1], 0.0f, zs[j + 1]},
                           {xs[i], 0.0f, zs[j + 1]}, kUp);
        }
    parts.starts.push_back({});
}

void Make(const BankPiece& piece, PieceParts& parts) {
    const float top = piece.length * std::tan(piece.angle * kDeg2Rad);
    ProfileBuilder profile(0.0f, 0.0f, parts.detail.maxArcStepDegrees);
    profile.LineTo(piece.length, top);
    profile.LevelTo(piece.length + piece.deck);
    Extrude(profile, piece.width, parts);
    if (piece.deck >= ParkDescription::kMinDeck)
        AddDeckRailing(parts, 0.5f * piece.width, top, piece.length + piece.deck, piece.length);
    // On a deck with room to stand, facing down the bank; else on the ground before its foot, facing it.
    if (piece.deck >= ParkDescription::kMinDeck)
        parts.starts.push_back({{0.0f, top, piece.length + ParkGenerator::kStartBehindLip}, 180.0f});
    else
        parts.starts.push_back({{0.0f, 0.0f, -ParkGenerator::kRunUp}, 0.0f});
}

void Make(const QuarterPipePiece& piece, PieceParts& parts) {
    ProfileBuilder profile(0.0f, 0.0f, parts.detail.maxArcStepDegrees);
    profile.Arc(piece.radius, 0.0f, LipAngle(piece.radius, piece.height));
    const float lip = profile.z();
    profile.LevelTo(lip + piece.deck);
    Extrude(profile, piece.width, parts);
    AddCoping(parts, "Coping", piece.width, lip, piece.height);
    AddDeckRailing(parts, 0.5f * piece.width, piece.height, lip + piece.deck, lip);
    parts.starts.push_back({{0.0f, piece.height, lip + ParkGenerator::kStartBehindLip}, 180.0f});
}

void Make(const SpinePiece& piece, PieceParts& parts) {
    const float lipAngle = LipAngle(piece.radius, piece.height);
    ProfileBuilder profile(0.0f, 0.0f, parts.detail.maxArcStepDegrees);
    profile.Arc(piece.radius, 0.0f, lipAngle);
    const float nearLip = profile.z();
    profile.LevelTo(nearLip + piece.top);
    const float farLip = profile.z();
    profile.Arc(piece.radius, -lipAngle, 0.0f);
    Extrude(profile, piece.width, parts);
    // Both sides are ridden: a coping on each edge of the top, leaning to its own side, and no railing.
    AddCoping(parts, "Coping Near", piece.width, nearLip, piece.height, -1.0f);
    AddCoping(parts, "Coping Far", piece.width, farLip, piece.height, 1.0f);
    // The top is too narrow to stand on: on the ground before the near foot, facing it.
    parts.starts.push_back({{0.0f, 0.0f, -ParkGenerator::kRunUp}, 0.0f});
}

void Make(const HipPiece& piece, PieceParts& parts) {
    using G = ParkGenerator;
    const float lipAngle = LipAngle(piece.radius, piece.height);
    ProfileBuilder profile(0.0f, 0.0f, parts.detail.maxArcStepDegrees);
    profile.Arc(piece.radius, 0.0f, lipAngle);
    const float lip = profile.z();
    profile.LevelTo(lip + piece.deck);
    const float end = profile.z();
    const float half = 0.5f * piece.angle * kDeg2Rad;
    const float slope = std::tan(half); // how far across the ridge moves per metre along a ramp
    MeshBuilder skate(parts.skate), walls(parts.walls), crash(parts.crash);
    const int postSides = std::max(3, parts.detail.postSides / 2);
    const int railSides = std::max(3, parts.detail.pipeSides / 2);

    // Each ramp in its own frame: `u` across (its x), `s` along its heading, `y` up. The right ramp
    // (side +1) keeps u <= -s * slope, the left one u >= s * slope: the ridge is the plane x = 0, where
    // the two transitions, alike, stand at the same height.
    for (const float side : {1.0f, -1.0f}) {
        const glm::vec3 along(side * std::sin(half), 0.0f, std::cos(half));
        const glm::vec3 across(std::cos(half), 0.0f, -side * std::sin(half));
        const auto at = [&](float u, float s, float y) { return u * across + s * along + y * kUp; };
        const float far = -side * piece.width;
        const auto ridge = [&](float s) { return -side * s * slope; };

        std::vector<ProfilePoint> outline;
        for (const auto& strip : profile.profile.strips) {
            uint32_t previous = 0;
            for (size_t i = 0; i < strip.size(); ++i) {
                const ProfilePoint& p = strip[i];
                const glm::vec3 n = p.normal.x * along + p.normal.y * kUp;
                const uint32_t first = skate.Vertex(at(far, p.z, p.y), n);
                skate.Vertex(at(ridge(p.z), p.z, p.y), n);
                if (i > 0) skate.Quad(previous, previous + 1, first + 1, first);
                previous = first;
                if (outline.empty() || i > 0) outline.push_back(p);
            }
        }
        // The far side down to the ground, and the back of the deck from the far side to the ridge.
        const glm::vec3 out = -side * across;
        uint32_t previous = 0;
        for (size_t i = 0; i < outline.size(); ++i) {
            const uint32_t top = walls.Vertex(at(far, outline[i].z, outline[i].y), out);
            walls.Vertex(at(far, outline[i].z, 0.0f), out);
            if (i > 0) walls.Quad(previous, top, top + 1, previous + 1);
            previous = top;
        }
        walls.FlatQuad(at(far, end, 0.0f), at(ridge(end), end, 0.0f), at(ridge(end), end, piece.height),
                       at(far, end, piece.height), along);

        AddStraightEdge(parts, side > 0.0f ? "Coping Right" : "Coping Left", SplineType::Coping,
                        at(far, lip, piece.height + G::kCopingRise),
                        at(ridge(lip), lip, piece.height + G::kCopingRise), G::kCopingRadius,
                        G::CopingUp(-along));

        // A deck high enough has a railing along its back (to the ridge) and down the far side.
        if (piece.height >= G::kRailingAbove) {
            const float back = end - G::kRailingInset, edge = far + side * G::kRailingInset;
            const float y = piece.height;
            const auto run = [&](glm::vec3 a, glm::vec3 b, bool postAtB) {
                const int spans =
                    std::max(1, static_cast<int>(std::ceil(glm::distance(a, b) / G::kMaxPostSpacing)));
                for (int k = 0; k <= (postAtB ? spans : spans - 1); ++k) {
                    const glm::vec3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(spans));
                    park_mesh::SweepPipe(crash, {p, p + G::kRailingHeight * kUp}, G::kRailingRadius,
                                         postSides, false);
                }
                for (const float h : {0.5f * G::kRailingHeight, G::kRailingHeight})
                    park_mesh::SweepPipe(crash, {a + h * kUp, b + h * kUp}, G::kRailingRadius, railSides,
                                         false);
            };
            // The right run has the post at the ridge; the left one stops short of it. The far side's
            // run starts a span from the corner, whose post the back's run has.
            run(at(edge, back, y), at(ridge(back), back, y), side > 0.0f);
            if (back - (lip + G::kRailingClearOfLip) > 0.3f)
                run(at(edge, lip + G::kRailingClearOfLip, y), at(edge, back, y), false);
        }
    }
    // On the ground before the ridge's foot, facing it.
    parts.starts.push_back({{0.0f, 0.0f, -G::kRunUp}, 0.0f});
}

void Make(const HalfPipePiece& piece, PieceParts& parts) {
    const float lipAngle = LipAngle(piece.radius, piece.height);
    const float lip = 0.5f * piece.flat + piece.radius * std::sin(lipAngle * kDeg2Rad);
    ProfileBuilder profile(-lip - piece.deck, piece.height, parts.detail.maxArcStepDegrees);
    profile.LevelTo(-lip);
    profile.Arc(piece.radius, -lipAngle, 0.0f);
    profile.LevelTo(0.5f * piece.flat);
    profile.Arc(piece.radius, 0.0f, lipAngle);
    const float frontLip = profile.z();
    profile.LevelTo(frontLip + piece.deck);
    Extrude(profile, piece.width, parts);
    AddCoping(parts, "Coping Back", piece.width, -lip, piece.height);
    AddCoping(parts, "Coping Front", piece.width, frontLip, piece.height);
    AddDeckRailing(parts, 0.5f * piece.width, piece.height, -lip - piece.deck, -lip);
    AddDeckRailing(parts, 0.5f * piece.width, piece.height, frontLip + piece.deck, frontLip);
    parts.starts.push_back({{0.0f, piece.height, -lip - ParkGenerator::kStartBehindLip}, 0.0f});
    parts.starts.push_back({{0.0f, piece.height, frontLip + ParkGenerator::kStartBehindLip}, 180.0f});
}

void Make(const MegaRampPiece& piece, PieceParts& parts) {
    // From the start deck down the roll-in, along the flat and up the kicker to its lip.
    const MegaRampPiece::RollIn& in = piece.rollIn;
    ProfileBuilder run(0.0f, in.height, parts.detail.maxArcStepDegrees);
    run.LevelTo(in.deck);
    {
        const float curveRise = in.transition * (1.0f - std::cos(in.angle * kDeg2Rad));
        run.LineTo(in.deck + (in.height - curveRise) / std::tan(in.angle * kDeg2Rad), curveRise);
        run.Arc(in.transition, -in.angle, 0.0f);
    }
    run.LevelTo(run.z() + piece.kicker.flat);
    run.Arc(piece.kicker.radius, 0.0f, LipAngle(piece.kicker.radius, piece.kicker.height));
    const float kickerLip = run.z();
    Extrude(run, piece.width, parts);

    // The floor of the gap, for those who come up short.
    const float half = 0.5f * piece.width;
    const float landingStart = kickerLip + piece.gap;
    if (piece.gap > 0.0f) {
        MeshBuilder skate(parts.skate);
        skate.FlatQuad({-half, 0.0f, kickerLip}, {half, 0.0f, kickerLip}, {half, 0.0f, landingStart},
                       {-half, 0.0f, landingStart}, kUp);
    }

    // From the landing deck down the landing, along the run-out, up the quarter pipe to its deck.
    const MegaRampPiece::Landing& land = piece.landing;
    ProfileBuilder landing(landingStart, land.height, parts.detail.maxArcStepDegrees);
    landing.LevelTo(landingStart + land.deck);
    {
        const float curveRise = land.transition * (1.0f - std::cos(land.angle * kDeg2Rad));
        landing.LineTo(landing.z() + (land.height - curveRise) / std::tan(land.angle * kDeg2Rad), curveRise);
        landing.Arc(land.transition, -land.angle, 0.0f);
    }
    landing.LevelTo(landing.z() + piece.runOut);
    const MegaRampPiece::End& end = piece.quarterPipe;
    landing.Arc(end.radius, 0.0f, LipAngle(end.radius, end.height));
    const float lip = landing.z();
    landing.LevelTo(lip + end.deck);
    Extrude(landing, piece.width, parts);
    AddCoping(parts, "Coping", piece.width, lip, end.height);
    // The start deck's back and the end deck's; the landing deck faces the gap and stays open.
    AddDeckRailing(parts, half, in.height, 0.0f, in.deck);
    AddDeckRailing(parts, half, end.height, lip + end.deck, lip);

    parts.starts.push_back({{0.0f, in.height, in.deck - ParkGenerator::kStartBehindLip}, 0.0f});
}

} // namespace kt::park_pieces
