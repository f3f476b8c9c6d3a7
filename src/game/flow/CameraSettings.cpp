/*
 * Reads and writes the two camera keys and tells listeners of each write. Values are clamped on
 * both sides, so an edited store can't hand out a bad one.
 */
#include "game/flow/CameraSettings.h"

#include "engine/runtime/Engine.h"
#include "engine/services/SettingsStore.h"

#include <algorithm>

namespace kt {

namespace CameraSettings {

Preset StoredPreset() {
    const int stored = Engine::Current().settings().GetInt(kPresetKey, 0);
    // Clamped before the cast, so callers can index kPresetNames with the result.
    return static_cast<Preset>(std::clamp(stored, 0, kPresetCount - 1));
}

bool HasStoredFov() { return Engine::Current().settings().HasKey(kFovKey); }

float StoredFov(float fallback) {
    if (!HasStoredFov()) return fallback;
    return static_cast<float>(
        std::clamp(Engine::Current().settings().GetInt(kFovKey, kMinFov), kMinFov, kMaxFov));
}

void SetPreset(int preset) {
    Engine::Current().settings().SetInt(kPresetKey, std::clamp(preset, 0, kPresetCount - 1));
    // Raised after the write, so a listener that reads the store finds the new preset.
    OnChange().Invoke();
}

void SetFov(int degrees) {
    Engine::Current().settings().SetInt(kFovKey, std::clamp(degrees, kMinFov, kMaxFov));
    OnChange().Invoke();
}

Event<>& OnChange() {
    static Event<> event;
    return event;
}

} // namespace CameraSettings

} // namespace kt
