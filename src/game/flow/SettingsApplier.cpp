/*
 * Pushes three stored settings to the engine once, in Start, reading the store afresh.
 */
#include "game/flow/SettingsApplier.h"

#include "engine/scene/Reflect.h"
#include "game/flow/StoredSettings.h"

namespace kt {

void SettingsApplier::Start() {
    StoredSettings::ApplyVolumes();
    StoredSettings::ApplyFullScreen();
    StoredSettings::ApplyFrameRateCap();
}

KT_COMPONENT(SettingsApplier) {}

} // namespace kt
