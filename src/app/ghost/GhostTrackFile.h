// A ghost track on disk: what the ghost's own run (`kickturn sim ... --ghost-track FILE`) hands to the
// ride that shows the ghost. Native byte order; the file lives only as long as the two runs of one
// machine need it.
//
//   "KTGHOST1"                       8 bytes
//   uint32 n, then n bytes of JSON   {"scene", "body", "parts": [names], "states": [names],
//                                     "groundings": [names], "frames": count}
//   per frame                        float64 time; uint8 present, state, grounding, rail;
//                                    float32 position[3], velocity[3], rotation[4] (x, y, z, w);
//                                    per part float32 position[3], rotation[4]
#pragma once

#include "engine/core/Result.h"
#include "game/presentation/ghost/GhostTrack.h"

#include <string>

namespace kt {

Status SaveGhostTrack(const GhostTrack& track, const std::string& path);
// A problem names the file and what is wrong with it.
Result<GhostTrack> LoadGhostTrack(const std::string& path);

} // namespace kt
