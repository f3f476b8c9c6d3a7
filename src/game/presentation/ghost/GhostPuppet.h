// A ghost: a translucent copy of the rider's body that plays back a ride simulated ahead (GhostTrack).
//
// The puppet rides nothing. It has no physics, reads no input and carries none of the rider's
// components, so no trigger volume, trick counter, achievement or camera ever sees it, and it is never
// the latest rider. Given a track, it reads the parts of the body the ghost rode with from an instance
// of that body's template (which it then destroys) and draws them as one mesh, on a child "Body", with
// one translucent material of `tint` (each part's colour taken most of the way to white, no shadows):
// one draw for the whole ghost. Each LateUpdate it writes every part's vertices at the part's world
// pose from the track at the level's game time: the game time since `levelStart` (stamped at Awake;
// the scene's load makes the puppet), so a paused or slowed ride keeps the ghost in step. Between two
// frames of the track the poses are blended; before the track's first stamp it shows its first frame;
// once it is over, or where the track had no rider, the body is hidden.
//
// A puppet that `followsSetting` hides while "Ghosts" is 0 (GhostSetting), from the frame the switch
// changes; it shows again when the switch comes back on.
//
// A track whose parts do not match the body its template makes (another body's names or count) is
// refused with one warning and nothing is drawn.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/presentation/ghost/GhostTrack.h"

#include <glm/mat4x4.hpp>

#include <memory>
#include <vector>

namespace kt {

class GameObject;
class MeshRenderer;

class GhostPuppet : public Component {
public:
    Color tint{0.45f, 0.85f, 1.0f, 0.5f};
    double levelStart = 0.0;    // game time of the level's load
    bool followsSetting = true; // hidden while "Ghosts" is 0

    void Awake() override;
    void LateUpdate() override;

    // Starts playing `track` (null: none). False, with a warning, when its body cannot be made.
    bool SetTrack(std::shared_ptr<const GhostTrack> track);
    const GhostTrack* track() const { return track_.get(); }
    // The level's game time now, and the track frame on show for it (-1: none).
    double LevelTime() const;
    long long FrameNow() const;
    // Whether the body is drawn this frame.
    bool showing() const;
    // Whether the settings let it show now.
    bool allowed() const;
    // Every part's world pose as last drawn, in the track's order.
    const std::vector<GhostPose>& poses() const { return poses_; }
    const MeshRenderer* renderer() const { return renderer_; }

private:
    // A drawn part: where its vertices lie in the ghost's mesh, and the part's shape and scale as its
    // template makes them, relative to the part's own pose.
    struct Part {
        size_t first = 0, count = 0;
        glm::mat4 shape{1.0f};
    };

    void Pose(long long frame, double t);
    void Hide();

    std::shared_ptr<const GhostTrack> track_;
    GameObject* body_ = nullptr; // child of this object, destroyed with it
    MeshRenderer* renderer_ = nullptr;
    MeshPtr mesh_;
    std::vector<Vertex> rest_; // every part's vertices in its own frame
    std::vector<Part> parts_;
    std::vector<GhostPose> poses_;
    MaterialPtr material_;
};

} // namespace kt
