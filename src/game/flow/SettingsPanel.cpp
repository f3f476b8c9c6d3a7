/*
 * Drives a settings page as a small open/closed state machine that can also hold the game's clock
 * at 0. Button presses and bound operations go through Open and Close, which ignore a call that
 * would change nothing. Pausing is tracked apart from being open: Open saves the time scale, and
 * Resume gives it back from either Close or OnDisable. A file-wide reference to the pausing panel
 * lets the static SetRideTimeScale find the saved scale.
 */
#include "game/flow/SettingsPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Player.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "game/flow/SettingsMenuScaler.h"

#include <algorithm>

namespace kt {

namespace {
constexpr const char* kToggleAction = "Toggle Settings";

// The panel that holds the game paused, if any.
Ref<SettingsPanel> pausedBy;
} // namespace

void SettingsPanel::SetRideTimeScale(double scale) {
    // With the ride at 1.0 and the page open, a call with 0.5 only replaces the saved scale: time
    // stays at 0 and runs at 0.5 after closing.
    if (SettingsPanel* panel = pausedBy.Get(); panel && panel->paused_)
        panel->scaleBefore_ = scale;
    else
        Time::SetTimeScale(scale);
}

void SettingsPanel::Start() { ShowOpener(); }

void SettingsPanel::ShowOpener() {
    if (GameObject* control = opener.Get()) control->SetActive(showOpener && !open_);
}

void SettingsPanel::Update() {
    if (Input::GetPlayer("Default").GetButtonDown(kToggleAction)) Toggle();
    if (open_) {
        if (CanvasGroup* group = fade.Get()) {
            fadeElapsed_ += Time::unscaledDeltaTime();
            // Elapsed time over fadeSeconds, capped at 1: 0.06 s into a 0.15 s fade gives about
            // 0.4. A zero duration skips the division.
            group->alpha =
                fadeSeconds > 0.0f
                    ? static_cast<float>(std::min(1.0, fadeElapsed_ / static_cast<double>(fadeSeconds)))
                    : 1.0f;
        }
    }
}

void SettingsPanel::OnDisable() { Resume(); }

void SettingsPanel::Open() {
    if (open_) return;
    open_ = true;
    fadeElapsed_ = 0.0;
    if (CanvasGroup* group = fade.Get()) group->alpha = fadeSeconds > 0.0f ? 0.0f : 1.0f;
    if (GameObject* shown = page.Get()) shown->SetActive(true);
    if (SettingsMenuScaler* widths = scaler.Get()) widths->DelayedRefresh();
    ShowOpener();
    // Saving the scale while already paused would record 0, and Resume would then leave the game
    // frozen.
    if (pausesRide && !paused_) {
        scaleBefore_ = Time::timeScale();
        Time::SetTimeScale(0.0);
        paused_ = true;
        pausedBy = Ref<SettingsPanel>(this);
    }
}

void SettingsPanel::Close() {
    if (!open_) return;
    open_ = false;
    if (GameObject* shown = page.Get()) shown->SetActive(false);
    ShowOpener();
    Resume();
}

void SettingsPanel::Toggle() {
    if (open_)
        Close();
    else
        Open();
}

void SettingsPanel::Resume() {
    if (!paused_) return;
    paused_ = false;
    // Cleared only if it still names this panel, so another panel's claim survives.
    if (pausedBy.Get() == this) pausedBy = Ref<SettingsPanel>();
    Time::SetTimeScale(scaleBefore_);
}

KT_COMPONENT(SettingsPanel) {
    t.Field("page", &SettingsPanel::page);
    t.Field("pausesRide", &SettingsPanel::pausesRide);
    t.Field("fade", &SettingsPanel::fade);
    t.Field("fadeSeconds", &SettingsPanel::fadeSeconds).Range(0.0, 5.0, "s");
    t.Field("scaler", &SettingsPanel::scaler);
    t.Field("opener", &SettingsPanel::opener);
    t.Field("showOpener", &SettingsPanel::showOpener);
    t.Operation("Open", &SettingsPanel::Open);
    t.Operation("Close", &SettingsPanel::Close);
    t.Operation("Toggle", &SettingsPanel::Toggle);
}

} // namespace kt
