// Turns an object to face the main camera (sprites, signs, the landing verdict in the park), with an
// optional random roll so that a crowd of them does not look stamped out.
//
// Before its first frame it finds the main camera, faces it (world up as the up hint; with `invert` it
// shows its back instead) and rolls about its own forward axis by a random angle within
// ±`randomCamAxisRotation`, drawn from the engine's seeded Random. With `update` set it faces the camera
// again every frame, which rebuilds the rotation and so drops the roll. Without a main camera, or on
// the camera's own position, it keeps the rotation it has.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class Camera;

class LookAtMainCam : public Component {
public:
    bool invert = false;                // show the camera its back instead of its front
    bool update = false;                // face the camera again every frame
    float randomCamAxisRotation = 0.0f; // degrees, half the range of the random roll (0..180)
    Ref<Camera> cam;                    // the main camera, found before the first frame

    void Start() override;
    void Update() override;

private:
    void Align();
};

} // namespace kt
