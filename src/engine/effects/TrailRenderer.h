// A trail: a ribbon left behind a moving object (the board's pump trails), fading out over `time`.
//
// While `emitting`, the trail drops a point where its object is whenever the object has moved
// `minVertexDistance` from the last point, and draws a live end from that point to the object. Every
// point lives `time` seconds; its width and colour go from the start values (a new point) to the end
// values (a point about to expire) with its age, so when emitting stops no new points come, and the
// segments already laid fade out and vanish `time` seconds after they were laid. Points are in world
// space: moving the object never drags the laid trail.
//
// The effects system (EffectsSystem.h) advances every enabled trail once per frame, after the late
// updates; the renderer's contributor then builds the ribbon facing the frame's first camera into a
// mesh this component owns and adds it as a DrawItem with its own "Transparent" (or "Additive")
// material, casting and receiving no shadows.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Texture.h"

#include <glm/vec3.hpp>

#include <vector>

namespace kt {

class EffectsSystem;

class TrailRenderer : public Component {
public:
    // Points kept at most; the oldest go first (a very small minVertexDistance with a long time).
    static constexpr int kMaxPoints = 4096;

    bool emitting = true;
    float time = 5.0f;              // s a point lives, >= 0
    float minVertexDistance = 0.1f; // m between laid points, >= 0
    float startWidth = 1.0f;        // m at a new point, >= 0
    float endWidth = 0.0f;          // m at a point about to expire, >= 0
    Color startColor = Color::White;
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f}; // alpha 0: the tail fades out
    bool additive = false;                  // "Additive" material; off: "Transparent"
    TexturePtr texture; // set by code: the material's "_MainTex", u along the trail, v across

    struct Point {
        glm::vec3 position{0.0f}; // world
        float age = 0.0f;         // s
    };

    // Removes every laid point (and the live end); an emitting trail starts again where its object is.
    void Clear();
    // Laid points, oldest first (the live end is not one of them).
    const std::vector<Point>& points() const { return points_; }
    int positionCount() const { return static_cast<int>(points_.size()); }

    // Ages the points by `deltaTime`, drops the expired ones and, while emitting, lays new ones. The
    // effects system calls it once per frame with the scaled frame time.
    void Advance(float deltaTime);
    // Rebuilds the ribbon facing `viewer` (a world position); false when there is nothing to draw
    // (fewer than two points).
    bool BuildRibbon(glm::vec3 viewer);
    // The ribbon as last built, and the item that draws it.
    const Mesh& mesh() const { return *mesh_; }
    Material& material() { return *material_; }
    DrawItem drawItem() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    EffectsSystem* system_ = nullptr;
    std::vector<Point> points_;
    glm::vec3 head_{0.0f}; // where the object was at the last Advance while emitting
    bool hasHead_ = false;
    std::vector<Point> line_; // the points of the ribbon being built
    MeshPtr mesh_ = std::make_shared<Mesh>();
    MaterialPtr material_ = std::make_shared<Material>("Transparent");
};

} // namespace kt
