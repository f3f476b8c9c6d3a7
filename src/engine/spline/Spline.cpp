#include "engine/spline/Spline.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace kt {

namespace {

constexpr int kSamples = Spline::kSamplesPerSegment;
// Below this squared speed (metres per unit of segment parameter) the curve counts as stopped: only a
// hairpin (points A, B, A) stops a centripetal Catmull-Rom, and only at the control point itself.
constexpr float kStoppedSpeedSquared = 1e-12f;
// Up is world up made perpendicular to the tangent; shorter than this, the tangent is vertical.
constexpr float kVerticalTangent = 1e-3f;
// Newton steps at most, in the nearest search and in turning an arc length into a place.
constexpr int kNewtonSteps = 16;
// Where they stop: a step below this in the curve parameter (a segment is a few metres at most, so this
// is a few micrometres), and in the fraction of a sample interval.
constexpr float kCurveTolerance = 1e-6f;
constexpr float kFractionTolerance = 1e-6f;

bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

glm::vec3 UnitOrZero(glm::vec3 v) {
    const float lengthSquared = glm::dot(v, v);
    return lengthSquared > 0.0f ? v / std::sqrt(lengthSquared) : glm::vec3(0.0f);
}

} // namespace

Status Spline::SetPoints(std::vector<SplinePoint> newPoints) {
    points = std::move(newPoints);
    return Rebuild();
}

Status Spline::SetPoints(std::vector<SplinePoint> newPoints, bool isClosed) {
    closed = isClosed;
    return SetPoints(std::move(newPoints));
}

void Spline::OnValidate() {
    if (const Status status = Rebuild(); !status.ok()) Log::Error(status.error().message);
}

Status Spline::Validate() const {
    const std::string where =
        "object '" + gameObject().name() + "' component '" + std::string(typeName()) + "'";
    const auto atPoint = [&](size_t i, const std::string& problem) {
        return LoadError{where + " point " + std::to_string(i) + ": " + problem};
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec3 p = points[i].position;
        if (!IsFinite(p)) return atPoint(i, "position is not finite");
        if (std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}) > kMaxCoordinate)
            return atPoint(i, "position lies more than " + std::to_string(static_cast<int>(kMaxCoordinate)) +
                                  " m from the object");
        if (!std::isfinite(points[i].roll)) return atPoint(i, "roll is not finite");
    }
    const size_t needed = closed ? 3 : 2;
    if (points.size() < needed)
        return LoadError{where + ": " + (closed ? "a closed spline" : "a spline") + " needs at least " +
                         std::to_string(needed) + " points, got " + std::to_string(points.size())};
    for (size_t i = 1; i < points.size(); ++i)
        if (glm::distance(points[i].position, points[i - 1].position) < kMinPointSpacing)
            return atPoint(i, "coincident with point " + std::to_string(i - 1));
    if (closed && glm::distance(points.back().position, points.front().position) < kMinPointSpacing)
        return atPoint(
            points.size() - 1,
            "coincident with point 0 (a closed spline joins its last point to its first by itself)");
    return Success();
}

Status Spline::Rebuild() {
    valid_ = false;
    worldReady_ = false;
    local_.clear();
    rolls_.clear();
    world_.clear();
    distance_.clear();
    slopes_.clear();
    chords_.clear();
    bounds_.clear();
    Status status = Validate();
    if (!status.ok()) return status;

    closed_ = closed;
    const int count = static_cast<int>(points.size());
    // In double: the knot intervals are square roots of distances, and the tangents differences of
    // quotients by them.
    const auto at = [&](int i) -> glm::dvec3 {
        if (closed_) return glm::dvec3(points[static_cast<size_t>((i % count + count) % count)].position);
        if (i < 0) return 2.0 * glm::dvec3(points[0].position) - glm::dvec3(points[1].position);
        if (i >= count)
            return 2.0 * glm::dvec3(points[static_cast<size_t>(count - 1)].position) -
                   glm::dvec3(points[static_cast<size_t>(count - 2)].position);
        return glm::dvec3(points[static_cast<size_t>(i)].position);
    };
    const int segments = closed_ ? count : count - 1;
    local_.reserve(static_cast<size_t>(segments));
    for (int s = 0; s < segments; ++s) {
        const glm::dvec3 p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
        // Centripetal knots: each interval is the square root of its chord.
        const double k01 = std::sqrt(glm::distance(p0, p1));
        const double k12 = std::sqrt(glm::distance(p1, p2));
        const double k23 = std::sqrt(glm::distance(p2, p3));
        // The Barry-Goldman tangents at p1 and p2, rescaled from knot time to the segment's 0..1.
        const glm::dvec3 m1 = k12 * ((p1 - p0) / k01 - (p2 - p0) / (k01 + k12) + (p2 - p1) / k12);
        const glm::dvec3 m2 = k12 * ((p2 - p1) / k12 - (p3 - p1) / (k12 + k23) + (p3 - p2) / k23);
        Cubic cubic;
        cubic.a = glm::vec3(2.0 * p1 - 2.0 * p2 + m1 + m2);
        cubic.b = glm::vec3(-3.0 * p1 + 3.0 * p2 - 2.0 * m1 - m2);
        cubic.c = glm::vec3(m1);
        cubic.d = glm::vec3(p1);
        local_.push_back(cubic);
    }
    for (const SplinePoint& p : points)
        rolls_.push_back(p.roll);
    valid_ = true;
    return status;
}

void Spline::UpdateWorld() const {
    const glm::mat4 matrix = transform().localToWorldMatrix();
    if (worldReady_ && matrix == worldMatrix_) return;
    worldReady_ = true;
    worldMatrix_ = matrix;

    const glm::mat3 linear(matrix);
    const glm::vec3 offset(matrix[3]);
    const int segments = segmentCount();
    world_.resize(local_.size());
    for (size_t s = 0; s < local_.size(); ++s)
        world_[s] = Cubic{linear * local_[s].a, linear * local_[s].b, linear * local_[s].c,
                          linear * local_[s].d + offset};

    const size_t sampleCount = static_cast<size_t>(segments * kSamples + 1);
    std::vector<glm::vec3> samples(sampleCount);
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < kSamples; ++k)
            Evaluate(world_[static_cast<size_t>(s)], static_cast<float>(k) / kSamples,
                     &samples[static_cast<size_t>(s * kSamples + k)], nullptr, nullptr);
    Evaluate(world_.back(), 1.0f, &samples.back(), nullptr, nullptr);

    // Arc length of each sample interval by 4-point Gauss-Legendre quadrature of the speed (exact for the
    // straight pieces and far closer than the chord on the bends), summed in double.
    constexpr double kNode[2] = {0.3399810435848563, 0.8611363115940526};
    constexpr double kWeight[2] = {0.6521451548625461, 0.3478548451374538};
    const auto speedAt = [&](int segment, double u) {
        const Cubic& c = world_[static_cast<size_t>(segment)];
        const glm::dvec3 a(c.a), b(c.b), cc(c.c);
        return glm::length((3.0 * a * u + 2.0 * b) * u + cc);
    };
    const double step = 1.0 / kSamples;
    distance_.assign(sampleCount, 0.0f);
    slopes_.resize(sampleCount - 1);
    chords_.resize(sampleCount - 1);
    double run = 0.0;
    for (size_t j = 0; j + 1 < sampleCount; ++j) {
        const int segment = static_cast<int>(j) / kSamples;
        const double u0 = static_cast<double>(static_cast<int>(j) % kSamples) * step;
        double piece = 0.0;
        for (int i = 0; i < 2; ++i)
            for (double side : {-1.0, 1.0})
                piece += kWeight[i] * speedAt(segment, u0 + 0.5 * step * (1.0 + side * kNode[i]));
        run += 0.5 * step * piece;
        distance_[j + 1] = static_cast<float>(run);
        slopes_[j] = glm::vec2(static_cast<float>(speedAt(segment, u0) * step),
                               static_cast<float>(speedAt(segment, u0 + step) * step));

        Chord& chord = chords_[j];
        chord.start = samples[j];
        chord.delta = samples[j + 1] - samples[j];
        const float lengthSquared = glm::dot(chord.delta, chord.delta);
        chord.inverseLengthSquared = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
    }

    // Each chord's deviation from its piece of curve, from three points inside it, with a margin for the
    // peak falling between them.
    chordDeviation_ = 0.0f;
    for (size_t j = 0; j + 1 < sampleCount; ++j) {
        Chord& chord = chords_[j];
        float deviation = 0.0f;
        for (float inside : {0.25f, 0.5f, 0.75f}) {
            glm::vec3 p;
            Evaluate(world_[j / kSamples], (static_cast<float>(j % kSamples) + inside) / kSamples, &p,
                     nullptr, nullptr);
            const glm::vec3 along = p - chord.start;
            const float f = Clamp01(glm::dot(along, chord.delta) * chord.inverseLengthSquared);
            deviation = std::max(deviation, glm::length(along - f * chord.delta));
        }
        chord.deviation = 1.25f * deviation + 1e-6f;
        chordDeviation_ = std::max(chordDeviation_, chord.deviation);
    }

    bounds_.resize(local_.size());
    for (int s = 0; s < segments; ++s) {
        const auto first = samples.begin() + s * kSamples;
        const auto last = first + kSamples + 1;
        glm::vec3 lo = *first, hi = *first;
        for (auto it = first; it != last; ++it) {
            lo = glm::min(lo, *it);
            hi = glm::max(hi, *it);
        }
        Bounds& b = bounds_[static_cast<size_t>(s)];
        b.centre = 0.5f * (lo + hi);
        float radiusSquared = 0.0f;
        for (auto it = first; it != last; ++it)
            radiusSquared = std::max(radiusSquared, glm::dot(*it - b.centre, *it - b.centre));
        // A hair larger, so that rounding never lets the coarse pass skip a segment it needs.
        b.radius = std::sqrt(radiusSquared) * 1.0001f + 1e-6f;
    }
}

void Spline::Evaluate(const Cubic& c, float u, glm::vec3* position, glm::vec3* first, glm::vec3* second) {
    if (position) *position = ((c.a * u + c.b) * u + c.c) * u + c.d;
    if (first) *first = (3.0f * c.a * u + 2.0f * c.b) * u + c.c;
    if (second) *second = 6.0f * c.a * u + 2.0f * c.b;
}

Spline::Place Spline::PlaceOf(int segment, float x) const {
    const int segments = segmentCount();
    const float whole = std::floor(x);
    int s = segment + static_cast<int>(whole);
    float u = x - whole;
    if (closed_) return Place{(s % segments + segments) % segments, u};
    if (s < 0) return Place{0, 0.0f};
    if (s >= segments) return Place{segments - 1, 1.0f};
    return Place{s, u};
}

glm::vec3 Spline::PositionAt(const std::vector<Cubic>& cubics, Place place) const {
    glm::vec3 position;
    Evaluate(cubics[static_cast<size_t>(place.segment)], place.u, &position, nullptr, nullptr);
    return position;
}

glm::vec3 Spline::DirectionAt(const std::vector<Cubic>& cubics, Place place) const {
    glm::vec3 velocity;
    Evaluate(cubics[static_cast<size_t>(place.segment)], place.u, nullptr, &velocity, nullptr);
    if (glm::dot(velocity, velocity) > kStoppedSpeedSquared) return UnitOrZero(velocity);
    // Stopped at a hairpin: the direction it arrives in, or at the very start the one it leaves in.
    const float step = 1.0f / kSamples;
    const glm::vec3 here = PositionAt(cubics, place);
    const glm::vec3 arriving = UnitOrZero(here - PositionAt(cubics, PlaceOf(place.segment, place.u - step)));
    if (arriving != glm::vec3(0.0f)) return arriving;
    return UnitOrZero(PositionAt(cubics, PlaceOf(place.segment, place.u + step)) - here);
}

namespace {

// The cubic Hermite from 0 at f = 0 to `span` at f = 1 with end slopes m0 and m1 (per unit of f), and
// its slope. Written in the basis so that f = 0 and f = 1 give exactly 0 and span.
float HermiteAt(float f, float span, float m0, float m1) {
    const float f2 = f * f, f3 = f2 * f;
    return (-2.0f * f3 + 3.0f * f2) * span + (f3 - 2.0f * f2 + f) * m0 + (f3 - f2) * m1;
}
float HermiteSlope(float f, float span, float m0, float m1) {
    const float f2 = f * f;
    return (-6.0f * f2 + 6.0f * f) * span + (3.0f * f2 - 4.0f * f + 1.0f) * m0 + (3.0f * f2 - 2.0f * f) * m1;
}

} // namespace

float Spline::ArcLengthAt(Place place) const {
    const float x = Clamp01(place.u) * kSamples;
    const int k = std::clamp(static_cast<int>(std::floor(x)), 0, kSamples - 1);
    const size_t j = static_cast<size_t>(place.segment * kSamples + k);
    const float f = Clamp01(x - static_cast<float>(k));
    if (f >= 1.0f) return distance_[j + 1]; // exactly: the end of an open curve must give t = 1
    const float span = distance_[j + 1] - distance_[j];
    // Slopes limited to three times the mean (the Fritsch-Carlson bound), which keeps s(u) rising.
    const float m0 = std::min(slopes_[j].x, 3.0f * span);
    const float m1 = std::min(slopes_[j].y, 3.0f * span);
    return distance_[j] + HermiteAt(f, span, m0, m1);
}

Spline::Place Spline::PlaceAtLength(float s) const {
    const auto above = std::upper_bound(distance_.begin(), distance_.end(), s);
    const int j = std::clamp(static_cast<int>(above - distance_.begin()) - 1, 0,
                             static_cast<int>(distance_.size()) - 2);
    const size_t i = static_cast<size_t>(j);
    const float span = distance_[i + 1] - distance_[i];
    const float target = s - distance_[i];
    float f = 0.0f;
    if (span > 0.0f) {
        // Newton on the interval's Hermite from the straight-line guess, kept inside the bracket.
        const float m0 = std::min(slopes_[i].x, 3.0f * span);
        const float m1 = std::min(slopes_[i].y, 3.0f * span);
        float lo = 0.0f, hi = 1.0f;
        f = Clamp01(target / span);
        for (int step = 0; step < kNewtonSteps; ++step) {
            const float miss = HermiteAt(f, span, m0, m1) - target;
            if (miss == 0.0f) break;
            (miss < 0.0f ? lo : hi) = f;
            const float slope = HermiteSlope(f, span, m0, m1);
            const float next = slope > 0.0f ? f - miss / slope : 0.5f * (lo + hi);
            const bool inside = next >= lo && next <= hi;
            if (std::abs(next - f) <= kFractionTolerance) {
                if (inside) f = next;
                break;
            }
            f = inside ? next : 0.5f * (lo + hi);
        }
    }
    return Place{j / kSamples, (static_cast<float>(j % kSamples) + f) / kSamples};
}

Spline::Place Spline::PlaceAt(float t) const {
    if (!std::isfinite(t)) t = 0.0f;
    t = closed_ ? t - std::floor(t) : Clamp01(t);
    const float total = distance_.back();
    if (!(total > 0.0f)) return PlaceOf(0, t * static_cast<float>(segmentCount())); // a zero scale
    return PlaceAtLength(std::min(t * total, total));
}

float Spline::ParameterAt(Place place) const {
    const float total = distance_.back();
    if (!(total > 0.0f)) return 0.0f;
    const float t = Clamp01(ArcLengthAt(place) / total);
    return closed_ && t >= 1.0f ? 0.0f : t;
}

float Spline::RollAt(Place place) const {
    const size_t segment = static_cast<size_t>(place.segment);
    const float from = rolls_[segment];
    const float to = rolls_[(segment + 1) % rolls_.size()];
    // Linear in arc length between the segment's two control points.
    const float s0 = distance_[segment * kSamples];
    const float s1 = distance_[(segment + 1) * kSamples];
    const float along = s1 > s0 ? Clamp01((ArcLengthAt(place) - s0) / (s1 - s0)) : Clamp01(place.u);
    return LerpUnclamped(from, to, along);
}

bool Spline::IsNearer(const Found& a, const Found& b) {
    if (a.distanceSquared != b.distanceSquared) return a.distanceSquared < b.distanceSquared;
    return a.place.segment != b.place.segment ? a.place.segment < b.place.segment : a.place.u < b.place.u;
}

Spline::Found Spline::RefineNearest(glm::vec3 point, int chord, float fraction) const {
    // Positions along the curve are x, in segments from the start of the chord's segment, so that the
    // steps keep float resolution however long the curve is.
    const int segment = chord / kSamples;
    const float k = static_cast<float>(chord % kSamples);
    const float first = closed_ ? -std::numeric_limits<float>::infinity() : -static_cast<float>(segment);
    const float last =
        closed_ ? std::numeric_limits<float>::infinity() : static_cast<float>(segmentCount() - segment);

    struct Probe {
        float x = 0.0f;
        float distanceSquared = 0.0f;
        float slope = 0.0f;     // half the derivative of the squared distance along the curve
        float curvature = 0.0f; // half its second derivative
    };
    const auto probe = [&](float x) {
        x = Clamp(x, first, last);
        const Place place = PlaceOf(segment, x);
        glm::vec3 position, velocity, acceleration;
        Evaluate(world_[static_cast<size_t>(place.segment)], place.u, &position, &velocity, &acceleration);
        const glm::vec3 offset = position - point;
        return Probe{x, glm::dot(offset, offset), glm::dot(velocity, offset),
                     glm::dot(velocity, velocity) + glm::dot(acceleration, offset)};
    };
    const auto nearer = [](const Probe& a, const Probe& b) {
        return a.distanceSquared < b.distanceSquared || (a.distanceSquared == b.distanceSquared && a.x < b.x);
    };
    // The minimum between a (falling) and b (rising): Newton steps on the slope, halving the bracket
    // instead whenever a step would leave it (where the squared distance is not convex).
    const auto descend = [&](Probe a, Probe b) {
        Probe at = nearer(a, b) ? a : b;
        for (int step = 0; step < kNewtonSteps && at.slope != 0.0f; ++step) {
            (at.slope < 0.0f ? a : b) = at;
            const float next = at.curvature > 0.0f ? at.x - at.slope / at.curvature : a.x - 1.0f;
            const bool inside = next > a.x && next < b.x;
            if (std::abs(next - at.x) <= kCurveTolerance) {
                // Settled; a last step that rounds onto the bracket's edge is no better than this.
                if (inside) at = probe(next);
                break;
            }
            at = probe(inside ? next : 0.5f * (a.x + b.x));
        }
        return at;
    };

    // Probes at the samples around the chord and at the chord's nearest point; every fall-then-rise
    // between two neighbouring probes holds a minimum. Near a centre of curvature the distance may have
    // more than one within so short a stretch, which is why the edges alone are not enough.
    const float xs[5] = {(k - 1.0f) / kSamples, k / kSamples, (k + fraction) / kSamples,
                         (k + 1.0f) / kSamples, (k + 2.0f) / kSamples};
    Probe probes[5];
    for (int i = 0; i < 5; ++i)
        probes[i] = probe(xs[i]);
    Probe best = probes[0];
    for (int i = 1; i < 5; ++i)
        if (nearer(probes[i], best)) best = probes[i];
    for (int i = 0; i + 1 < 5; ++i)
        if (probes[i].slope < 0.0f && probes[i + 1].slope > 0.0f)
            if (const Probe low = descend(probes[i], probes[i + 1]); nearer(low, best)) best = low;
    return Found{PlaceOf(segment, best.x), best.distanceSquared};
}

float Spline::GetNearestParameter(glm::vec3 worldPoint) const {
    if (!valid_ || !IsFinite(worldPoint)) return 0.0f;
    UpdateWorld();
    if (!(distance_.back() > 0.0f)) return 0.0f;

    // Visits the chords of every segment whose bounding sphere comes within `reach` of the point
    // (`reach` may shrink as it goes), calling visit(chord index, chord, squared distance, fraction).
    const int segments = segmentCount();
    const auto sweep = [&](int firstSegment, auto&& reach, auto&& visit) {
        for (int n = 0; n < segments; ++n) {
            const int s = (firstSegment + n) % segments;
            const Bounds& b = bounds_[static_cast<size_t>(s)];
            const glm::vec3 offset = worldPoint - b.centre;
            const float within = b.radius + reach();
            if (glm::dot(offset, offset) > within * within) continue;
            for (int j = s * kSamples; j < (s + 1) * kSamples; ++j) {
                const Chord& chord = chords_[static_cast<size_t>(j)];
                const glm::vec3 fromStart = worldPoint - chord.start;
                const float fraction = Clamp01(glm::dot(fromStart, chord.delta) * chord.inverseLengthSquared);
                const glm::vec3 miss = fromStart - fraction * chord.delta;
                visit(j, chord, glm::dot(miss, miss), fraction);
            }
        }
    };
    const int chordCount = static_cast<int>(chords_.size());
    const auto chordsApart = [&](int i, int j) {
        const int apart = std::abs(i - j);
        return closed_ ? std::min(apart, chordCount - apart) : apart;
    };

    // Coarse pass: the nearest chord, starting from the segment whose sphere is nearest (squared
    // distance less squared radius: not quite the order of the gaps, but near enough to start from).
    // It also keeps the four chords whose curve could come nearest (distance less deviation), which
    // include the best that is not a neighbour of the nearest chord, and it looks far enough past the
    // nearest so far to see every chord the second pass below could want.
    int firstVisit = 0;
    float nearestSphere = std::numeric_limits<float>::infinity();
    for (int s = 0; s < segments; ++s) {
        const Bounds& b = bounds_[static_cast<size_t>(s)];
        const float reach = glm::dot(worldPoint - b.centre, worldPoint - b.centre) - b.radius * b.radius;
        if (reach < nearestSphere) {
            nearestSphere = reach;
            firstVisit = s;
        }
    }
    float bestSquared = std::numeric_limits<float>::infinity();
    int bestChord = 0;
    float bestFraction = 0.0f;
    float lookAhead = std::numeric_limits<float>::infinity();
    struct Hope {
        float closest = std::numeric_limits<float>::infinity(); // the chord's distance less its deviation
        int chord = -1;
    };
    std::array<Hope, 4> hopes{};
    sweep(
        firstVisit, [&] { return lookAhead; },
        [&](int j, const Chord& chord, float squared, float fraction) {
            if (squared < bestSquared || (squared == bestSquared && j < bestChord)) {
                bestSquared = squared;
                bestChord = j;
                bestFraction = fraction;
                lookAhead = std::sqrt(squared) + 2.0f * chordDeviation_;
            }
            const float bar = hopes.back().closest + chord.deviation; // compared squared: no root per chord
            if (bar <= 0.0f || squared >= bar * bar) return;
            const float closest = std::sqrt(squared) - chord.deviation;
            size_t at = hopes.size() - 1;
            for (; at > 0 && hopes[at - 1].closest > closest; --at)
                hopes[at] = hopes[at - 1];
            hopes[at] = Hope{closest, j};
        });

    // Refinement on the true curve around the nearest chord, then around any other chord whose curve
    // could still be nearer than what that found.
    Found nearest = RefineNearest(worldPoint, bestChord, bestFraction);
    const float found = std::sqrt(nearest.distanceSquared);
    const auto rival = std::find_if(hopes.begin(), hopes.end(), [&](const Hope& h) {
        return h.chord >= 0 && chordsApart(h.chord, bestChord) > 1;
    });
    if (rival != hopes.end() && rival->closest < found) {
        // Rare: two stretches of curve almost equally near. Refine around each such chord but once.
        int covered = -2; // the last chord refined around; its neighbours were searched with it
        sweep(
            0, [&] { return found + chordDeviation_; },
            [&](int j, const Chord& chord, float squared, float fraction) {
                if (std::sqrt(squared) - chord.deviation >= found || chordsApart(j, bestChord) <= 1 ||
                    j - covered <= 1)
                    return;
                covered = j;
                if (const Found other = RefineNearest(worldPoint, j, fraction); IsNearer(other, nearest))
                    nearest = other;
            });
    }
    return ParameterAt(nearest.place);
}

glm::vec3 Spline::GetPosition(float t) const {
    if (!valid_) return transform().position();
    UpdateWorld();
    return PositionAt(world_, PlaceAt(t));
}

glm::vec3 Spline::GetTangent(float t) const {
    if (!valid_) return transform().forward();
    UpdateWorld();
    const glm::vec3 direction = DirectionAt(world_, PlaceAt(t));
    return direction != glm::vec3(0.0f) ? direction : transform().forward();
}

glm::vec3 Spline::GetTangentLocal(float t) const {
    if (!valid_) return kForward;
    UpdateWorld(); // the arc-length table is in world space
    const glm::vec3 direction = DirectionAt(local_, PlaceAt(t));
    return direction != glm::vec3(0.0f) ? direction : kForward;
}

float Spline::GetRoll(float t) const {
    if (!valid_) return 0.0f;
    UpdateWorld();
    return RollAt(PlaceAt(t));
}

glm::vec3 Spline::GetUp(float t) const {
    if (!valid_) return kUp;
    UpdateWorld();
    const Place place = PlaceAt(t);
    glm::vec3 tangent = DirectionAt(world_, place);
    if (tangent == glm::vec3(0.0f)) tangent = transform().forward();
    glm::vec3 level = kUp - tangent * glm::dot(tangent, kUp);
    if (glm::dot(level, level) < kVerticalTangent * kVerticalTangent)
        level = kForward - tangent * glm::dot(tangent, kForward);
    const glm::vec3 up = AngleAxis(RollAt(place), tangent) * UnitOrZero(level);
    // Turning about the tangent keeps up perpendicular to it, up to rounding, which this removes.
    return UnitOrZero(up - tangent * glm::dot(up, tangent));
}

float Spline::length() const {
    if (!valid_) return 0.0f;
    UpdateWorld();
    return distance_.back();
}

KT_RECORD(SplinePoint) {
    t.Field("position", &SplinePoint::position);
    t.Field("roll", &SplinePoint::roll);
}

KT_COMPONENT(Spline) {
    t.Field("points", &Spline::points);
    t.Field("closed", &Spline::closed);
}

} // namespace kt
