/*
 * Turns a component's shape fields into a mesh and its finish into a material, and hands both to
 * the MeshRenderer on the same object. Rebuild, which Awake calls, does the assembling. BuildMesh
 * and BuildMaterial each form a key from the values that count, look it up in a map that lasts for
 * the process, and build only when no live result is found there.
 */
#include "engine/render/ShapeMesh.h"

#include "engine/core/GameObject.h"
#include "engine/core/OncePerEngine.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace kt {

namespace {

struct Finish {
    const char* name;
    const char* shader;
    float glossiness;
    float metallic;
};
// Chosen to read apart under one sun: matte cloth and grip, soft skin, shiny plastic and metal.
constexpr Finish kFinishes[] = {
    {"Cloth", "Lit", 0.05f, 0.0f}, {"Skin", "Lit", 0.3f, 0.0f},    {"Hair", "Lit", 0.15f, 0.0f},
    {"Rubber", "Lit", 0.2f, 0.0f}, {"Plastic", "Lit", 0.6f, 0.0f}, {"Wood", "Lit", 0.25f, 0.0f},
    {"Grip", "Lit", 0.0f, 0.0f},   {"Metal", "Lit", 0.75f, 1.0f},
};

// Every parameter that shapes the mesh, as numbers, so that equal shapes compare equal.
using MeshKey = std::array<float, 22>;

// The map holds weak pointers, so a mesh lives only as long as somebody outside uses it. An
// expired entry is replaced when its key is next built.
std::map<MeshKey, std::weak_ptr<Mesh>>& Meshes() {
    static std::map<MeshKey, std::weak_ptr<Mesh>> meshes;
    return meshes;
}

std::map<std::tuple<std::string, float, float>, std::weak_ptr<Material>>& Materials() {
    static std::map<std::tuple<std::string, float, float>, std::weak_ptr<Material>> materials;
    return materials;
}

} // namespace

// A new parameter that shapes the mesh must join the key, or different shapes would share one
// mesh. All parameters count whatever the shape: two boxes that differ only in radius get separate
// meshes.
MeshPtr ShapeMesh::BuildMesh() const {
    const int around = std::clamp(segments, 3, 64);
    // With rings at 0, 12 segments give 6 rings; 3 segments give 1, which is raised to 2.
    const int poles = std::clamp(rings > 0 ? rings : around / 2, 2, 64);
    const glm::quat q = glm::normalize(offsetRotation);
    // clang-format off
    const MeshKey key = {static_cast<float>(shape), size.x, size.y, size.z, radius, height,
                         static_cast<float>(around), static_cast<float>(poles), scale.x, scale.y, scale.z,
                         color.r, color.g, color.b, color.a, offsetPosition.x, offsetPosition.y, offsetPosition.z,
                         q.x, q.y, q.z, q.w};
    // clang-format on
    auto& cache = Meshes();
    if (auto it = cache.find(key); it != cache.end())
        if (MeshPtr shared = it->second.lock()) return shared;

    auto mesh = std::make_shared<Mesh>();
    // Read from right to left: stretch, then turn, then move. Without rotation, a scale of 2 along
    // x and an offset of (0, 1, 0) take the point (0.05, 0, 0) to (0.1, 1, 0).
    const glm::mat4 transform = glm::translate(glm::mat4(1.0f), offsetPosition) * glm::mat4_cast(q) *
                                glm::scale(glm::mat4(1.0f), scale);
    switch (shape) {
    case Shape::Box: MeshBuilder::Box(*mesh, size, color, transform); break;
    case Shape::Cylinder: MeshBuilder::Cylinder(*mesh, radius, height, around, color, transform); break;
    case Shape::Sphere: MeshBuilder::Sphere(*mesh, radius, around, poles, color, transform); break;
    case Shape::Capsule: MeshBuilder::Capsule(*mesh, radius, height, around, color, transform); break;
    }
    mesh->MarkChanged();
    cache[key] = mesh;
    return mesh;
}

MaterialPtr ShapeMesh::BuildMaterial() const {
    std::string shaderName = shader;
    float gloss = glossiness, metal = 0.0f;
    if (!material.empty()) {
        const Finish* finish = nullptr;
        // The match is exact, case included. "Metal" gives Lit with glossiness 0.75 and metallic
        // 1, and the component's own shader and glossiness are then ignored.
        for (const Finish& f : kFinishes)
            if (material == f.name) finish = &f;
        if (finish) {
            shaderName = finish->shader;
            gloss = finish->glossiness;
            metal = finish->metallic;
        } else {
            static OncePerEngine warned;
            if (warned.First(material))
                Log::Warning("shape on '", gameObject().name(), "': no finish '", material,
                             "'; using shader '", shader, "'");
        }
    }
    // The finish's name is not in the key: "Cloth" and an unnamed Lit finish of glossiness 0.05
    // get the same material. Changing a returned material therefore changes it on every shape that
    // shares it.
    auto& cache = Materials();
    const auto key = std::make_tuple(shaderName, gloss, metal);
    if (auto it = cache.find(key); it != cache.end())
        if (MaterialPtr shared = it->second.lock()) return shared;
    auto made = std::make_shared<Material>(shaderName);
    made->SetColor("_Color", Color::White); // the colour is in the vertices, so finishes are shared
    made->SetFloat("_Glossiness", gloss);
    // Left unset, the value is read as 0 by GlBackend::UseMaterial.
    if (metal > 0.0f) made->SetFloat("_Metallic", metal);
    cache[key] = made;
    return made;
}

void ShapeMesh::Awake() { Rebuild(); }

// Safe to repeat: a renderer already on the object is reused, and its mesh, material, shadow
// casting and enabled state are overwritten.
void ShapeMesh::Rebuild() {
    MeshRenderer* renderer = gameObject().GetComponent<MeshRenderer>();
    if (!renderer) renderer = gameObject().AddComponent<MeshRenderer>();
    renderer->mesh = BuildMesh();
    renderer->material = BuildMaterial();
    renderer->castShadows = castShadows;
    renderer->SetEnabled(visible);
}

KT_ENUM(ShapeMesh::Shape, {"Box", 0}, {"Cylinder", 1}, {"Sphere", 2}, {"Capsule", 3})

KT_COMPONENT(ShapeMesh) {
    t.Field("shape", &ShapeMesh::shape);
    t.Field("size", &ShapeMesh::size);
    t.Field("radius", &ShapeMesh::radius);
    t.Field("height", &ShapeMesh::height);
    t.Field("segments", &ShapeMesh::segments);
    t.Field("rings", &ShapeMesh::rings);
    t.Field("scale", &ShapeMesh::scale);
    t.Field("color", &ShapeMesh::color);
    t.Field("material", &ShapeMesh::material);
    t.Field("shader", &ShapeMesh::shader);
    t.Field("glossiness", &ShapeMesh::glossiness);
    t.Field("offsetPosition", &ShapeMesh::offsetPosition);
    t.Field("offsetRotation", &ShapeMesh::offsetRotation);
    t.Field("visible", &ShapeMesh::visible);
    t.Field("castShadows", &ShapeMesh::castShadows);
    t.Operation("Rebuild", &ShapeMesh::Rebuild);
}

} // namespace kt
