// The replay viewer in the window: `kickturn --replay FILE`.
//
//     kickturn --replay FILE [--scene NAME] [--seek N] [--paused] [--camera rig|orbit|tripod]
//              [--frames N] [--screenshot FILE] [--screenshot-at FRAME:FILE]... [--windowed WxH] [--uncapped]
//
// The ride plays as ReplayViewer.h describes, under the viewer's controls (content/templates/
// replay_viewer.json): play/pause, speed 0.25x to 2x, restart, skip 5 s forward, the three cameras,
// hide the controls, back. Keys, the first game controller and the mouse wheel are read by
// WatchDevices, apart from the ride (which hears its script alone); pointers reach the controls' buttons
// or turn the orbit camera (a drag; two fingers pinch to zoom). Between the ride's frames (paused,
// slow speeds) the last frame is drawn again, with the camera and the controls as they are now.
// --frames and the screenshots count the window's frames from 0. docs/viewer.md lists the controls.
#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <utility>
#include <vector>

namespace kt {

class Window;

struct ViewerWindowOptions {
    std::string file;
    std::string scene;
    long long seek = 0;
    bool paused = false;
    std::string camera; // "rig" (default), "orbit" or "tripod"
    long long frames = 0;
    std::string screenshot;
    std::vector<std::pair<long long, std::string>> screenshotsAt;
    glm::ivec2 windowSize{1280, 720};
    bool uncapped = false;
};

// The viewer in a window of its own; the exit code (as the game's).
int RunViewerWindow(const ViewerWindowOptions& options);

// What the viewer shows, in a window that is open already (the game's): returns when the watcher goes
// back or closes the window (then `closed` is set). The exit code of the viewing.
int RunViewerIn(Window& window, const ViewerWindowOptions& options, bool& closed);

} // namespace kt
