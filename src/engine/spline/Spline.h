// Splines: the curves of grindable rails, ledges and copings.
//
// A `Spline` holds control points in its object's local space and answers questions about the curve
// through them in world space: the nearest place to a point, and the position, direction and up at a
// place. Grinding asks these every fixed step, so the answers come from caches built when the points
// are set (OnValidate after loading, or SetPoints) and, for the world-space part, again whenever the
// object's transform has changed since the last query.
//
// The curve is a centripetal Catmull-Rom spline (alpha 0.5: no cusps or self-loops within a segment,
// and it hugs unevenly spaced points) through every control point. An open curve starts at the first
// point and ends at the last; its end tangents come from phantom points mirrored through the end points
// (P[-1] = 2 P[0] - P[1]), so a two-point spline is a straight line travelled at constant speed.
// Duplicating the end points instead would give a zero knot interval, which the centripetal form
// cannot divide by. A closed curve also joins the last point to the first and has no ends.
//
// Parameters t run 0..1 in proportion to world arc length, through a table of kSamplesPerSegment
// samples per segment (see there for the accuracy). On a closed curve t wraps: 1.25 is 0.25.
//
// The nearest place to a point is found on the sampled polyline first, over the whole curve (skipping
// segments whose bounding sphere lies beyond the best chord so far), so a point by one arm of a U never
// lands on the other arm, as a search from a guess or over control-point chords can. Safeguarded Newton
// steps on the squared distance to the true curve then find the minimum over the nearest chord and its
// neighbours. The curve strays a little from each chord, so any other chord nearer than the distance
// found plus its own deviation may hide a nearer place (two stretches almost equally near, a point near
// a bend's centre, a minimum just past the neighbours): those are refined too, and the nearest of all
// wins. Ties (equal distance) go to the lower parameter.
//
// Up at t is world up made perpendicular to the tangent and then turned about the tangent by the roll,
// which is interpolated linearly in arc length between the two control points around t. A positive
// roll follows the engine's rotation sign: on a tangent along +z (forward), roll 90 turns up to -x (to
// the left of the direction of travel), the same way an object's Euler z roll turns its up. Where the
// tangent is within ~0.06 degrees of vertical, world up has no usable part perpendicular to it, and
// world forward (+z) stands in for it before the roll is applied.
//
// Bad points (fewer than two, or three for a loop; consecutive points closer than a millimetre;
// values that are not finite or absurdly far) make the spline invalid: `Validate` names the object and
// the point, OnValidate logs that once, and until the points are fixed every query answers safely
// from the object's own pose (position: the object's, tangent: its forward, up: world up, nearest: 0,
// length: 0). Main thread only, like the rest of the engine.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Result.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace kt {

// One control point, as scene data gives it: {"position": [x, y, z], "roll": degrees}.
struct SplinePoint {
    glm::vec3 position{0.0f}; // local space, metres
    float roll = 0.0f;        // degrees about the curve, any value: 0 then 360 is a full twist
};

class Spline : public Component {
public:
    // Samples of the arc-length table per segment. Each sample interval's length is integrated (4-point
    // Gauss-Legendre on the speed), and within it the arc length is a cubic Hermite through the
    // interval's two distances and speeds. On a 20-point coping of uneven spacing (0.3 to 1.7 m, 18.3 m
    // long) the distance along the curve to GetPosition(t) differs from t * length() by at most
    // 2.3e-7 of the length with 16 samples (2.2e-6 with 8, 2.2e-5 with 4), far under 1e-4. The samples
    // also make the polyline of the nearest search's coarse pass: with 16, its chords stay within
    // 1.7 mm of that coping (0.4 mm with 32, for a search a third slower).
    static constexpr int kSamplesPerSegment = 16;
    // Consecutive control points closer than this (local units) count as coincident.
    static constexpr float kMinPointSpacing = 1e-3f;
    // Control points farther than this from the local origin are refused: 100 km is far beyond any
    // park, and a float there resolves only 8 mm, so a larger value is a data error.
    static constexpr float kMaxCoordinate = 1e5f;

    // Data fields: the control points in the object's local space, and whether the curve is a loop.
    // Code that edits these directly calls SetPoints (or SetPoints(points, closed)) to rebuild.
    std::vector<SplinePoint> points;
    bool closed = false;

    // Replaces the control points (and the loop flag) and rebuilds the caches; the error, if any, is
    // returned rather than logged.
    Status SetPoints(std::vector<SplinePoint> newPoints);
    Status SetPoints(std::vector<SplinePoint> newPoints, bool isClosed);

    // Checks `points` and `closed`: "object 'Rail' component 'Spline' point 3: coincident with point 2".
    Status Validate() const;
    // Whether the caches hold a curve (the last rebuild found the points valid).
    bool isValid() const { return valid_; }
    bool isClosed() const { return closed_; }

    // The parameter (0..1) of the place on the curve nearest to a world point. On an open curve a point
    // at or beyond an end gets exactly 0 or 1; a closed curve answers in [0, 1). Exact ties go to the
    // lower parameter.
    float GetNearestParameter(glm::vec3 worldPoint) const;
    // World position at t.
    glm::vec3 GetPosition(float t) const;
    // Unit direction of travel (towards larger t) at t, in world and in the object's local space.
    glm::vec3 GetTangent(float t) const;
    glm::vec3 GetTangentLocal(float t) const;
    // Unit up at t, perpendicular to the tangent (see the head of this file).
    glm::vec3 GetUp(float t) const;
    // The roll at t, degrees, interpolated between the control points around it.
    float GetRoll(float t) const;
    // World arc length, metres.
    float length() const;

    void OnValidate() override;

private:
    // One segment as a cubic in its own parameter u in 0..1: a u^3 + b u^2 + c u + d.
    struct Cubic {
        glm::vec3 a{0.0f}, b{0.0f}, c{0.0f}, d{0.0f};
    };
    // A chord of the sampled polyline, ready for projection.
    struct Chord {
        glm::vec3 start{0.0f};
        glm::vec3 delta{0.0f};
        float inverseLengthSquared = 0.0f; // 0 for a chord of no length
        float deviation = 0.0f;            // how far the curve strays from it, at most (metres)
    };
    // A sphere holding every sample of one segment, so the coarse pass can skip far segments.
    struct Bounds {
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
    };

    // A place on the curve by the curve's own parameter: a segment and u in 0..1 along it.
    struct Place {
        int segment = 0;
        float u = 0.0f;
    };

    Status Rebuild();
    // Brings the world caches up to date with the transform.
    void UpdateWorld() const;

    int segmentCount() const { return static_cast<int>(local_.size()); }
    // The place x segments on from the start of `segment` (x of any sign): wrapped round a loop, held
    // at the ends of an open curve.
    Place PlaceOf(int segment, float x) const;
    // Arc length and t: within a sample interval the table's distances and slopes make a cubic
    // Hermite s(u); these evaluate it and invert it.
    float ArcLengthAt(Place place) const;
    Place PlaceAtLength(float s) const;
    Place PlaceAt(float t) const; // t wrapped round a loop, clamped on an open curve
    float ParameterAt(Place place) const;
    float RollAt(Place place) const;
    // Position and derivatives of one segment's cubic at u.
    static void Evaluate(const Cubic& cubic, float u, glm::vec3* position, glm::vec3* first,
                         glm::vec3* second);
    glm::vec3 PositionAt(const std::vector<Cubic>& cubics, Place place) const;
    // Unit direction of travel of the world or local curve; zero only where the curve has no extent
    // (a zero scale).
    glm::vec3 DirectionAt(const std::vector<Cubic>& cubics, Place place) const;
    // A place found by the nearest search, with its squared distance from the point searched for.
    struct Found {
        Place place;
        float distanceSquared = 0.0f;
    };
    // The nearest place to a world point on the curve around chord j (over it and its neighbours),
    // searched from `fraction` along it.
    Found RefineNearest(glm::vec3 point, int chord, float fraction) const;
    // Nearer, or as near and at a lower parameter.
    static bool IsNearer(const Found& a, const Found& b);

    // Built from the points.
    bool valid_ = false;
    bool closed_ = false;
    std::vector<Cubic> local_;
    std::vector<float> rolls_; // one per control point

    // Built from the local curve and the transform; `worldMatrix_` is the transform they were built for.
    mutable bool worldReady_ = false;
    mutable glm::mat4 worldMatrix_{1.0f};
    mutable std::vector<Cubic> world_;
    mutable std::vector<float> distance_; // world arc length from the start to each sample
    // The slopes of the arc length across each sample interval, in metres per whole interval, at its
    // start and end. Two per interval: the speed jumps at a control point, where the segments'
    // parameters change scale (the direction does not).
    mutable std::vector<glm::vec2> slopes_;
    mutable std::vector<Chord> chords_;
    mutable std::vector<Bounds> bounds_;  // per segment
    mutable float chordDeviation_ = 0.0f; // the largest chord deviation
};

} // namespace kt
