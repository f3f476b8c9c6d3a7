// The engine demo that `kickturn demo` plays headless: a few components that exercise the frame loop,
// templates, delayed operations, routines, events and the settings store, and report what they did.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/scene/DataEvent.h"
#include "engine/scene/Template.h"

#include <string>

namespace kt::demo {

// Turns its object about the world's up axis.
class DemoSpinner : public Component {
public:
    float degreesPerSecond = 90.0f; // any sign
    void FixedUpdate() override;
    void Reverse() { degreesPerSecond = -degreesPerSecond; }
};

// Spawns a template every `interval` seconds, each copy destroyed `lifetime` seconds later.
class DemoSpawner : public Component {
public:
    TemplateRef spawn;
    float interval = 0.5f; // seconds, > 0
    float lifetime = 1.0f; // seconds
    int maxSpawns = 3;

    static Event<const std::string&>& OnSpawned();
    void Start() override;

private:
    Routine SpawnLoop();
};

// Counts what happens, calls its data-set event after `announceAfter` seconds and prints a summary
// when the demo ends.
class DemoReporter : public Component {
public:
    float announceAfter = 1.0f; // seconds
    DataEvent onAnnounce;

    void Start() override;
    void OnDestroy() override;
    void Announce();

    int spawned = 0;
    int runs = 0;
};

} // namespace kt::demo
