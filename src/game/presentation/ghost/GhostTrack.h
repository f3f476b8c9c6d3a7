// A ghost's ride, simulated ahead: per frame of its script, the rider's state as the trace shows it and
// the world pose of every part of its body, so that a puppet can look like the rider without riding.
//
// Frames are kept in the order they ran, each stamped with the level's game time since its load at
// the end of that frame (`time`, rising). `At(t)` is the last frame whose time is at most t: a ride that
// plays the same script meets every frame at exactly its stamp. Frames where the ghost's scene had no
// rider are kept (`present` false) so that the clock stays whole; they show nothing.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kt {

struct GhostPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct GhostFrame {
    double time = 0.0; // game seconds since the level's load, at the end of the frame
    bool present = false;
    // The rider line's fields. `state` and `grounding` index the track's name tables.
    uint8_t state = 0;
    uint8_t grounding = 0;
    bool rail = false;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class GhostTrack {
public:
    std::string scene;        // the scene the ghost rode
    std::string bodyTemplate; // the template of the body it rode with ("rider_body_0")
    // The names of the body's drawn parts, depth first under the body's root: what the puppet's own
    // instance of `bodyTemplate` must show, in that order.
    std::vector<std::string> partNames;
    std::vector<std::string> stateNames;     // "Grounded", ...
    std::vector<std::string> groundingNames; // "BothAxlesGrounded", ...
    std::vector<GhostFrame> frames;
    // partNames.size() poses per frame, frame after frame.
    std::vector<GhostPose> poses;

    size_t partCount() const { return partNames.size(); }
    const GhostPose* PosesOf(size_t frame) const { return poses.data() + frame * partCount(); }
    // The frame on show at level time `t`: the last one stamped at or before it (the first before
    // the first stamp); -1 for an empty track and once `t` is past the last frame's stamp by more
    // than one of its frames (the ghost has finished).
    long long At(double t) const;
    // Whether the sizes agree (poses for every frame, name indices inside their tables, stamps rising);
    // the first problem otherwise.
    std::string Problem() const;
    const std::string& StateName(const GhostFrame& f) const;
    const std::string& GroundingName(const GhostFrame& f) const;
};

} // namespace kt
