// The player's camera: a preset of the gameplay rig's view and a field of view, in the settings store.
//
// Settings-store keys (integers):
//   "CameraPreset"   0 Standard (each scene's rig as the scene sets it up), 1 Close, 2 High, 3 Low;
//                    absent = 0; out of range is clamped when read
//   "CameraFov"      vertical field of view in degrees, kMinFov..kMaxFov; absent = the scene camera's
//                    own; out of range is clamped when read
// The setting controls write them through Set* below, which raise OnChange, so that every live rig
// applies the new view at once (also over a paused ride). What a preset does to the view is the rig's
// (CameraControllerStatic); this file only owns the keys.
#pragma once

#include "engine/core/Event.h"

namespace kt {

namespace CameraSettings {

inline constexpr const char* kPresetKey = "CameraPreset";
inline constexpr const char* kFovKey = "CameraFov";

enum class Preset { Standard = 0, Close = 1, High = 2, Low = 3 };
inline constexpr int kPresetCount = 4;
// The localisation keys of the presets' names, in preset order.
inline constexpr const char* kPresetNames[kPresetCount] = {
    "settings.camera.standard", "settings.camera.close", "settings.camera.high", "settings.camera.low"};

// Degrees, vertical: below 60 the park closes in round the rider, above 90 the edges stretch.
inline constexpr int kMinFov = 60;
inline constexpr int kMaxFov = 90;

Preset StoredPreset();
// The stored field of view clamped to kMinFov..kMaxFov, or `fallback` (the scene camera's own, which
// need not lie in that range) when none is stored.
float StoredFov(float fallback);
bool HasStoredFov();

// Store the value (clamped) and raise OnChange.
void SetPreset(int preset);
void SetFov(int degrees);

// Raised after every Set*; the rigs listen (bound to themselves, so a rig that is gone is skipped).
Event<>& OnChange();

} // namespace CameraSettings

} // namespace kt
