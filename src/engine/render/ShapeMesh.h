// A simple shape drawn on its object: a box, cylinder, sphere or capsule described by data.
//
// Lets templates build bodies and props out of parts (the rider's limbs, its board, its cap) without
// any mesh file. On Awake it builds its mesh with MeshBuilder (its colour in the vertex colours, its
// offset and stretch baked in) and sets up the object's MeshRenderer, adding one if there is none.
// Identical shapes share one mesh and identical finishes one material, process-wide, so a crowd of
// the same part costs one upload. Cylinders and capsules run along the object's +Y before the offset
// rotation. Call `Rebuild` after changing fields in code.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace kt {

class ShapeMesh : public Component {
public:
    enum class Shape : int32_t { Box = 0, Cylinder = 1, Sphere = 2, Capsule = 3 };

    Shape shape = Shape::Box;
    glm::vec3 size{0.1f, 0.1f, 0.1f}; // Box: full size, metres
    float radius = 0.05f;             // Cylinder, Sphere, Capsule: metres
    float height = 0.2f;              // Cylinder, Capsule: full length along +Y, metres (caps included)
    int segments = 12;                // sides around the axis, 3..64
    int rings = 0;                    // Sphere: rings from pole to pole, 2..64 (0: half the segments)
    glm::vec3 scale{1.0f};            // stretch of the shape (an egg-shaped head, a flat chest)
    Color color = Color::White;
    // A finish by name: "Cloth", "Skin", "Hair", "Rubber", "Plastic", "Wood", "Grip", "Metal".
    // Empty: the Lit-family `shader` with `glossiness` (0..1).
    std::string material = "Cloth";
    std::string shader = "Lit";
    float glossiness = 0.1f;
    glm::vec3 offsetPosition{0.0f};                   // of the shape in its object's frame, metres
    glm::quat offsetRotation{1.0f, 0.0f, 0.0f, 0.0f}; // of the shape in its object's frame
    bool visible = true;                              // a hidden part keeps its renderer, disabled
    bool castShadows = true;

    void Awake() override;
    void Rebuild();

    // The mesh these parameters make (shared with every identical shape).
    MeshPtr BuildMesh() const;
    MaterialPtr BuildMaterial() const;
};

} // namespace kt
