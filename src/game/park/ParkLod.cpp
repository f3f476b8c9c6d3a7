/*
 * Keeps a level for each registered renderer and sets its mesh by camera distance. LateUpdate
 * passes the main camera's position to UpdateFrom, which measures the distance, asks LevelFor for
 * a level and stores it in the entry, because the next choice depends on the level drawn now.
 */
#include "game/park/ParkLod.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

namespace kt {

namespace {

// The distance from a point to a box of the mesh's bounds placed by `model` (0 inside).
float DistanceToBounds(const MeshBounds& bounds, const glm::mat4& model, glm::vec3 point) {
    // The first corner replaces these zeros, which would otherwise stretch the box to the origin.
    // A turned part can be smaller than its world-aligned box, so the distance may come out short.
    glm::vec3 lo(0.0f), hi(0.0f);
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner((k & 1) ? bounds.max.x : bounds.min.x, (k & 2) ? bounds.max.y : bounds.min.y,
                               (k & 4) ? bounds.max.z : bounds.min.z);
        const glm::vec3 p(model * glm::vec4(corner, 1.0f));
        lo = k == 0 ? p : glm::min(lo, p);
        hi = k == 0 ? p : glm::max(hi, p);
    }
    return glm::length(point - glm::clamp(point, lo, hi));
}

} // namespace

void ParkLod::Add(MeshRenderer* renderer, std::vector<ParkRenderLevel> levels) {
    // UpdateFrom calls levels.front() unchecked and relies on empty lists being refused here.
    if (!renderer || levels.empty()) return;
    renderer->mesh = levels.front().mesh;
    entries_.push_back({Ref<MeshRenderer>(renderer), std::move(levels), 0});
}

int ParkLod::LevelFor(const std::vector<ParkRenderLevel>& levels, float distance, int current) {
    const int last = static_cast<int>(levels.size()) - 1;
    const auto first = [&](float fraction) {
        for (int i = 0; i < last; ++i)
            if (distance <= levels[static_cast<size_t>(i)].maxDistance * fraction) return i;
        return last;
    };
    const int reached = first(1.0f);
    if (reached >= current) return reached;
    // With switches at 40 and 42 m and level 1 drawn, 39 m reaches level 0, but the tightened
    // limits of 36 and 37.8 m give level 2; the minimum keeps level 1.
    return std::min(current, first(kReturnFraction));
}

void ParkLod::UpdateFrom(glm::vec3 camera) {
    for (Entry& e : entries_) {
        MeshRenderer* renderer = e.renderer.Get();
        if (!renderer || !e.levels.front().mesh) continue;
        // Measured on the nearest level's mesh whichever is drawn, so a swap does not itself
        // change the distance.
        const float d = DistanceToBounds(e.levels.front().mesh->bounds(),
                                         renderer->transform().localToWorldMatrix(), camera);
        e.current = LevelFor(e.levels, d, e.current);
        renderer->mesh = e.levels[static_cast<size_t>(e.current)].mesh;
    }
}

void ParkLod::LateUpdate() {
    if (const Camera* camera = Camera::main()) UpdateFrom(camera->transform().position());
}

int ParkLod::LevelOf(const MeshRenderer* renderer) const {
    for (const Entry& e : entries_)
        if (e.renderer.Get() == renderer) return e.current;
    return -1;
}

} // namespace kt
