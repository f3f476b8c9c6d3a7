/*
 * Turns an object at a steady rate, spawns short-lived copies of a template on a timer, and counts
 * and logs the result. The spawner's routine raises one static event for each copy made. The
 * reporter subscribes to that event in its Start, so neither needs a reference to the other.
 */
#include "app/demo/DemoComponents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

namespace kt::demo {

void DemoSpinner::FixedUpdate() {
    // At 90 degrees per second, a step of 0.02 s adds 1.8 degrees.
    transform().SetLocalRotation(transform().localRotation() *
                                 Euler(0.0f, degreesPerSecond * static_cast<float>(Time::deltaTime()), 0.0f));
}

// Built on the first call and shared by every spawner, so a listener can register before any
// spawner exists.
Event<const std::string&>& DemoSpawner::OnSpawned() {
    static Event<const std::string&> event;
    return event;
}

void DemoSpawner::Start() { StartRoutine(SpawnLoop()); }

// Waits before each copy: with the defaults, copies come at about 0.5, 1.0 and 1.5 seconds, at x
// offsets 0, 1 and 2. A null copy still uses up its turn.
Routine DemoSpawner::SpawnLoop() {
    for (int i = 0; i < maxSpawns; ++i) {
        co_await WaitForSeconds(interval);
        const glm::vec3 at = transform().position() + glm::vec3(static_cast<float>(i), 0.0f, 0.0f);
        if (GameObject* copy = Instantiate(spawn, at, glm::quat(1, 0, 0, 0))) {
            copy->SetName(copy->name() + " " + std::to_string(i + 1));
            Log::Info("spawned '", copy->name(), "' at t=", Time::time());
            // The copy is still read below, which relies on its destruction being deferred.
            Destroy(copy, lifetime);
            OnSpawned().Invoke(copy->name());
        }
    }
}

void DemoReporter::Start() {
    SettingsStore& settings = Engine::Current().settings();
    runs = settings.GetInt("DemoRuns", 0) + 1;
    settings.SetInt("DemoRuns", runs);
    DemoSpawner::OnSpawned().AddListener(this, [this](const std::string&) { ++spawned; });
    Invoke("Announce", announceAfter);
}

void DemoReporter::Announce() {
    Log::Info("announcing at t=", Time::time(), " (frame ", Time::frameCount(), ")");
    onAnnounce.Invoke();
}

void DemoReporter::OnDestroy() {
    Log::Info("demo over: ", spawned, " objects spawned, demo run number ", runs, " on this machine");
}

KT_COMPONENT(DemoSpinner) {
    t.Field("degreesPerSecond", &DemoSpinner::degreesPerSecond);
    t.Operation("Reverse", &DemoSpinner::Reverse);
}

KT_COMPONENT(DemoSpawner) {
    t.Field("spawn", &DemoSpawner::spawn);
    t.Field("interval", &DemoSpawner::interval);
    t.Field("lifetime", &DemoSpawner::lifetime);
    t.Field("maxSpawns", &DemoSpawner::maxSpawns);
}

KT_COMPONENT(DemoReporter) {
    t.Field("announceAfter", &DemoReporter::announceAfter);
    t.Field("onAnnounce", &DemoReporter::onAnnounce);
    t.Operation("Announce", &DemoReporter::Announce);
}

} // namespace kt::demo
