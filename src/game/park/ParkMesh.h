// The generator's building blocks: a mesh builder that winds triangles to face their normals, profiles
// extruded across a width (banks, quarter pipes, the mega ramp), and pipes swept along a centre line
// (copings, rails, posts). Used by ParkGenerator*.cpp only.
//
// A profile lies in a piece's (z, y) plane: the skateable line over the ground, y a function of z. Its
// strips are smooth runs (an arc, a slope, a deck) that meet at creases, each joint being the last point
// of one strip and the first of the next.
#pragma once

#include "game/park/ParkGeometry.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace kt::park_mesh {

// Curves get a segment for every this many degrees of arc, or less.
inline constexpr float kMaxArcStepDegrees = 6.0f;
// Heights below this (m) count as the ground, where a wall has nothing to close.
inline constexpr float kGroundEpsilon = 1e-5f;

// The segments of an arc of `degrees`, each at most `maxStepDegrees`.
int ArcSteps(float degrees, float maxStepDegrees = kMaxArcStepDegrees);

class MeshBuilder {
public:
    explicit MeshBuilder(ParkSurface& surface) : s_(surface) {}
    uint32_t Vertex(glm::vec3 position, glm::vec3 normal);
    glm::vec3 Position(uint32_t vertex) const { return s_.positions[vertex]; }
    // Adds the triangle wound to face its vertices' normals; a triangle of no area is left out.
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
    // a, b, c, d in order round the quad's edge.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // A planar quad with its own four vertices.
    void FlatQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal);

private:
    ParkSurface& s_;
};

struct ProfilePoint {
    float z = 0.0f;
    float y = 0.0f;
    glm::vec2 normal{0.0f, 1.0f}; // (z, y), unit, pointing up out of the surface
};

struct Profile {
    std::vector<std::vector<ProfilePoint>> strips;
};

// Draws a profile from a start point towards +z, one strip per call.
class ProfileBuilder {
public:
    // Arcs get a segment for every `maxArcStepDegrees` or less.
    ProfileBuilder(float z, float y, float maxArcStepDegrees = kMaxArcStepDegrees)
        : z_(z), y_(y), step_(maxArcStepDegrees) {}
    float z() const { return z_; }
    float y() const { return y_; }
    // A straight strip to (z, y), z beyond the current one; a strip too short to see is left out.
    void LineTo(float z, float y);
    void LevelTo(float z) { LineTo(z, y_); }
    // A concave arc of `radius` (its centre above the surface) starting here with the surface inclined
    // at `fromDegrees` (positive rising towards +z) and turning up to `toDegrees` > fromDegrees.
    void Arc(float radius, float fromDegrees, float toDegrees);

    Profile profile;

private:
    float z_, y_;
    float step_;
};

// The profile's strips as a surface across x in [-width/2, width/2] into `skate`; into `walls`, the two
// sides down to the ground and the ends that stand above it.
void ExtrudeProfile(const Profile& profile, float width, MeshBuilder& skate, MeshBuilder& walls);

// A round pipe of `radius` along the centre line, `sides` facets round; joined round when `closed`,
// else capped at both ends.
void SweepPipe(MeshBuilder& mesh, const std::vector<glm::vec3>& centre, float radius, int sides, bool closed);

} // namespace kt::park_mesh
