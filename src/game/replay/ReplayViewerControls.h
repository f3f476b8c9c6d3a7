// The replay viewer's controls: a bar of buttons over the bottom of the ride, with a status line (play
// or pause, speed, camera, game time), on a canvas above the ride's own interface
// (content/templates/replay_viewer.json).
//
// The buttons are drawn by the interface but never clicked through it: the ride's interface hears only
// the ride's script, so the viewer asks ControlAt which of its buttons a pointer is on and acts itself.
// None of the controls' graphics is a raycast target: the ride's own clicks (a recorded click on a
// result page) reach the ride's controls under them as in the ride. A button is a child of the bar
// named "Btn_<action>" ("Btn_play", "Btn_restart", ...); the viewer knows the actions. Show writes the
// status into the texts (language tables: the "viewer." keys).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>

#include <string>

namespace kt {

class GameObject;
class Text;

class ReplayViewerControls : public Component {
public:
    Ref<GameObject> bar;        // the buttons and the status line, hidden together
    Ref<Text> status;           // "Paused · 0.5x · 12.4 / 17.5 s"
    Ref<Text> playLabel;        // "Play" or "Pause"
    Ref<Text> speedLabel;       // "1x"
    Ref<Text> cameraLabel;      // "Orbit"
    Ref<GameObject> hiddenHint; // shown while the bar is hidden: how to bring it back

    struct Status {
        bool paused = false;
        double speed = 1.0;
        double seconds = 0.0, totalSeconds = 0.0;
        const char* cameraKey = "viewer.camera.rig";
        bool stale = false; // recorded before a change of the rules or the park
    };

    // The action of the button under the screen point (drawable pixels, top-left origin), or "" where
    // none is (or the bar is hidden).
    std::string ControlAt(glm::vec2 screenPixels) const;
    void SetShown(bool shown);
    bool shown() const;
    void Show(const Status& status);
};

} // namespace kt
