// Simple shapes for meshes made in code (the rider's parts, props, pipes), appended to a mesh.
//
// Every function appends to `mesh` (so several shapes make one mesh, one draw), transformed by
// `transform` and tinted with `color`; none calls `MarkChanged`, the caller does once at the end.
// Shapes are centred on the origin; cylinders and capsules run along +Y.
#pragma once

#include "engine/render/Mesh.h"

#include <glm/mat4x4.hpp>

#include <vector>

namespace kt::MeshBuilder {

// A box of full size `size`, flat-shaded (four vertices a face).
void Box(Mesh& mesh, glm::vec3 size, Color color, const glm::mat4& transform = glm::mat4(1.0f));
// A cylinder of `radius` and full `height`, with `segments` sides (at least 3) and capped ends.
void Cylinder(Mesh& mesh, float radius, float height, int segments, Color color,
              const glm::mat4& transform = glm::mat4(1.0f));
// A UV sphere of `radius` with `segments` around (at least 3) and `rings` from pole to pole (at least 2).
void Sphere(Mesh& mesh, float radius, int segments, int rings, Color color,
            const glm::mat4& transform = glm::mat4(1.0f));
// A capsule of `radius` whose full length (end to end, caps included) is `height`.
void Capsule(Mesh& mesh, float radius, float height, int segments, Color color,
             const glm::mat4& transform = glm::mat4(1.0f));
// A round pipe of `radius` along the polyline `points` (at least two), `segments` sides, open ends.
void Tube(Mesh& mesh, const std::vector<glm::vec3>& points, float radius, int segments, Color color);
// A flat quad of `size` (x by z) facing +Y.
void Plane(Mesh& mesh, glm::vec2 size, Color color, const glm::mat4& transform = glm::mat4(1.0f));
// Every vertex of `source`, transformed.
void Append(Mesh& mesh, const Mesh& source, const glm::mat4& transform = glm::mat4(1.0f));

} // namespace kt::MeshBuilder
