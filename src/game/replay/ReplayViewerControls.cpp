/*
 * Answers which replay button lies under a pointer and writes the playback state into the bar's
 * texts. Each call looks its objects up through their references and skips those that are empty,
 * so no copy of the bar's state is kept here. Hiding the bar also silences ControlAt, while Show
 * writes the texts whether or not they can be seen.
 */
#include "game/replay/ReplayViewerControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Localization.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstdio>

namespace kt {

namespace {
std::string Tr(const char* key) { return Engine::Current().Service<Localization>().Get(key); }

std::string SpeedText(double speed) {
    char text[16];
    std::snprintf(text, sizeof text, speed < 1.0 ? "%.2gx" : "%.0fx", speed);
    return text;
}
} // namespace

std::string ReplayViewerControls::ControlAt(glm::vec2 screenPixels) const {
    const GameObject* root = bar.Get();
    if (!root || !root->activeInHierarchy()) return {};
    for (const Transform* child : root->transform().children()) {
        const GameObject& button = child->gameObject();
        // rfind with position 0 tests only the start of the name, so the bar's other children are
        // passed over.
        if (button.name().rfind("Btn_", 0) != 0 || !button.activeInHierarchy()) continue;
        // Where buttons overlap, the first in child order wins. Dropping four characters turns
        // "Btn_play" into "play".
        if (const auto* rect = button.GetComponent<RectTransform>();
            rect && rect->ContainsScreenPoint(screenPixels))
            return button.name().substr(4);
    }
    return {};
}

void ReplayViewerControls::SetShown(bool shown) {
    if (GameObject* b = bar.Get()) b->SetActive(shown);
    if (GameObject* hint = hiddenHint.Get()) hint->SetActive(!shown);
}

bool ReplayViewerControls::shown() const {
    const GameObject* b = bar.Get();
    return b && b->activeSelf();
}

void ReplayViewerControls::Show(const Status& s) {
    // The button names what a press will do, the status line below the present state: a paused
    // replay reads "viewer.play" here and "viewer.paused" there.
    if (Text* t = playLabel.Get()) t->SetText(Tr(s.paused ? "viewer.play" : "viewer.pause"));
    if (Text* t = speedLabel.Get()) t->SetText(SpeedText(s.speed));
    if (Text* t = cameraLabel.Get()) t->SetText(Tr(s.cameraKey));
    if (Text* t = status.Get()) {
        char time[48];
        std::snprintf(time, sizeof time, "%.1f / %.1f s", s.seconds, s.totalSeconds);
        std::string line = Tr(s.paused ? "viewer.paused" : "viewer.playing") + "  ·  " + SpeedText(s.speed) +
                           "  ·  " + Tr(s.cameraKey) + "  ·  " + time;
        if (s.stale) line += "  ·  " + Tr("viewer.stale");
        t->SetText(line);
    }
}

KT_COMPONENT(ReplayViewerControls) {
    t.Field("bar", &ReplayViewerControls::bar);
    t.Field("status", &ReplayViewerControls::status);
    t.Field("playLabel", &ReplayViewerControls::playLabel);
    t.Field("speedLabel", &ReplayViewerControls::speedLabel);
    t.Field("cameraLabel", &ReplayViewerControls::cameraLabel);
    t.Field("hiddenHint", &ReplayViewerControls::hiddenHint);
}

} // namespace kt
