// The ghost's own run records its track: after every frame, the latest rider's trace fields and the
// world pose of every drawn part of its body, stamped with the level's game time since the scene's
// first load. A second scene switch ends the track (the ghost's ride is that one level's).
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Result.h"
#include "game/presentation/ghost/GhostTrack.h"

#include <string>

namespace kt {

class GhostRecorder {
public:
    GhostRecorder() = default;
    ~GhostRecorder() { Detach(); }
    GhostRecorder(const GhostRecorder&) = delete;
    GhostRecorder& operator=(const GhostRecorder&) = delete;

    // Follows the scene loads from now on (before the scene's load, which starts the clock).
    void Attach();
    void Detach();
    // Adds the frame just run.
    void Sample();
    const GhostTrack& track() const { return track_; }
    Status Save(const std::string& path) const;

private:
    uint8_t NameIndex(std::vector<std::string>& table, const std::string& name);

    GhostTrack track_;
    ListenerId sceneLoaded_ = 0;
    bool attached_ = false;
    int loads_ = 0;
    double levelStart_ = 0.0;
};

} // namespace kt
