// Level of detail for a drawn park: swaps each part's mesh for a coarser one as the main camera moves
// away from it.
//
// One ParkLod sits on a park's "Render" object and holds the renderers that have more than one level.
// Each frame, in LateUpdate (after cameras have followed their targets), it measures the distance from
// the main camera to each part's bounds (of its nearest mesh, in the world) and picks the first level
// whose maxDistance reaches it. Going back to a finer level waits until the camera is a tenth closer
// than the switch, so that a camera hovering at the boundary does not make the mesh flicker. It only
// ever sets MeshRenderer::mesh: nothing the simulation reads. Without a main camera nothing changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"
#include "game/park/ParkRender.h"

#include <glm/vec3.hpp>

#include <vector>

namespace kt {

class ParkLod : public Component {
public:
    // A finer level comes back within this fraction of its switching distance.
    static constexpr float kReturnFraction = 0.9f;

    // Draws `renderer` with `levels` (nearest first), starting at the nearest.
    void Add(MeshRenderer* renderer, std::vector<ParkRenderLevel> levels);

    void LateUpdate() override;
    // Picks every part's level for a camera at `camera` (world space).
    void UpdateFrom(glm::vec3 camera);

    // The level to draw at `distance` m when `current` is drawn now.
    static int LevelFor(const std::vector<ParkRenderLevel>& levels, float distance, int current);
    // The level drawn for a renderer added here; -1 for one that was not.
    int LevelOf(const MeshRenderer* renderer) const;

private:
    struct Entry {
        Ref<MeshRenderer> renderer;
        std::vector<ParkRenderLevel> levels;
        int current = 0;
    };
    std::vector<Entry> entries_;
};

} // namespace kt
