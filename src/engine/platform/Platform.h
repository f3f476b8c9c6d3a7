// What the platform tells the rest of the engine and the game about the machine the game runs on, and the
// seam through which the window hands on pointer input.
//
// An engine service (`EngineContext::Current().Service<Platform>()`). The windowed game fills it in before
// the scene loads; headless runs never make it, and a service made by a reader holds the defaults below.
#pragma once

namespace kt {

class EngineContext;
class PointerSink;

class Platform {
public:
    explicit Platform(EngineContext&) {}

    // The player uses touch: on-screen touch controls are wanted (on phones, and `kickturn --touch`).
    bool touchInput = false;
    // True in the windowed game (a window and a GL context exist).
    bool windowed = false;

    // Receives the window's pointer and navigation input; none: it is dropped. The interface layer sets
    // itself here; the window reads it at every event, so it may change at any time.
    PointerSink* pointerSink = nullptr;
};

} // namespace kt
