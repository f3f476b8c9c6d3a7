// The viewer's own objects in the ride's scene: the controls over the ride and the cameras
// (content/templates/replay_viewer.json). Added after each load, before the ride's first frame, so that
// every ride of a viewing (each seek makes one) runs with them from its start.
#pragma once

#include "engine/core/Ref.h"

namespace kt {

class ReplayCamera;
class ReplayViewerControls;

struct ViewerObjects {
    Ref<ReplayViewerControls> controls;
    Ref<ReplayCamera> camera;

    // Instantiates the template into the current engine's scene; empty references when it does not
    // load (the error is logged).
    static ViewerObjects Add();
};

} // namespace kt
