// Opens and closes the settings page, in the menu and in levels.
//
// `page` is the page's object (hidden at start in data). "Toggle Settings" (read each frame from the
// player "Default") opens and closes it; the operations "Open", "Close" and "Toggle" do the same from
// data (the menu's settings button, the page's close button, its canvas's onCancel).
//
// With `pausesRide` (levels) opening stops the game's clock: the time scale goes to 0, so fixed
// steps, the rider, physics, scaled tweens and delayed work wait; closing gives back the scale it had
// when the page opened. The page itself runs on real time: its fade-in (`fadeSeconds`, through the
// CanvasGroup `fade` when set) counts unscaled time, its `scaler` refreshes once the labels are laid out, and
// the interface answers at any time scale. The scale is given back also when the panel is disabled or
// destroyed while open (a scene switch from the page), since the time scale outlives scenes. In the menu
// `pausesRide` is off. A scale set through SetRideTimeScale while the page is open is the one given back.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class CanvasGroup;
class GameObject;
class SettingsMenuScaler;

class SettingsPanel : public Component {
public:
    Ref<GameObject> page;
    bool pausesRide = true;
    Ref<CanvasGroup> fade;          // optional: faded in from 0 when the page opens
    float fadeSeconds = 0.15f;      // real seconds, >= 0
    Ref<SettingsMenuScaler> scaler; // optional: refreshed once the opened page's labels are laid out
    // Optional: a control that opens the page by pointer or touch (a gear in a corner), hidden while the
    // page is open, and all the time without `showOpener` (the menu has a settings button of its own).
    Ref<GameObject> opener;
    bool showOpener = true;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    void Open();
    void Close();
    void Toggle();
    bool isOpen() const { return open_; }

    // Sets the game's time scale for components that slow or speed up the ride (the pump trainer).
    // While an open panel holds the game paused, the scale becomes the one that panel gives back on
    // close, and the game stays paused until then.
    static void SetRideTimeScale(double scale);

private:
    void Resume();
    void ShowOpener();

    bool open_ = false;
    bool paused_ = false;
    double scaleBefore_ = 1.0;
    double fadeElapsed_ = 0.0;
};

} // namespace kt
