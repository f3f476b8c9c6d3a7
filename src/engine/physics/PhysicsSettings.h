// Physics-wide settings from data: gravity and the layer matrices (content/physics.json).
//
//     {
//       "gravity": [0, -9.81, 0],
//       "ignoreTriggers": [["Ragdoll", "Trigger"]],
//       "ignoreCollisions": [["Ragdoll", "Rider"]]
//     }
//
// Every key is optional. Each entry of a matrix names two layers that do not meet: "ignoreTriggers"
// pairs get no trigger notices, "ignoreCollisions" pairs pass through each other in the simulation.
// By default every pair meets. A file with a problem is refused as a whole, with a message naming
// the file, the line and the entry; the physics then runs on the defaults.
#pragma once

#include "engine/core/Result.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace kt {

class JsonSource;
class Layers;

class PhysicsSettings {
public:
    glm::vec3 gravity{0.0f, -9.81f, 0.0f}; // m/s²

    bool TriggersMeet(int layerA, int layerB) const { return Meet(ignoreTriggers_, layerA, layerB); }
    bool CollisionsMeet(int layerA, int layerB) const { return Meet(ignoreCollisions_, layerA, layerB); }
    void SetTriggersMeet(int layerA, int layerB, bool meet) { Set(ignoreTriggers_, layerA, layerB, meet); }
    void SetCollisionsMeet(int layerA, int layerB, bool meet) {
        Set(ignoreCollisions_, layerA, layerB, meet);
    }

    // Layer names are looked up in `layers`.
    static Result<PhysicsSettings> Parse(const JsonSource& source, const Layers& layers);
    // A missing file gives the defaults quietly; a bad one logs its error and gives the defaults.
    static PhysicsSettings LoadOrDefault(const std::string& path, const std::string& displayName,
                                         const Layers& layers);

private:
    // Row a holds bit b when layers a and b do not meet; kept symmetric.
    using Matrix = std::array<uint32_t, 32>;
    static bool Meet(const Matrix& ignore, int a, int b) {
        if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
        return ((ignore[a] >> b) & 1u) == 0;
    }
    static void Set(Matrix& ignore, int a, int b, bool meet);

    Matrix ignoreTriggers_{};
    Matrix ignoreCollisions_{};
};

} // namespace kt
