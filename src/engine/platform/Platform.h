// What the platform tells the rest of the engine and the game about the machine the game runs on, and the
// seam through which the window hands on pointer input.
//
// An engine service (`EngineContext::Current().Service<Platform>()`). The windowed game fills it in before
// the scene loads; elsewhere (headless runs, tests) a service made by a reader holds the defaults below,
// and the settings' requests written to it are kept and go nowhere.
#pragma once

#include <string>
#include <vector>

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

    // The system's preferred languages, most preferred first, as the system spells them ("de_DE",
    // "pt_BR.UTF-8", "en-US"). The window fills it for a player's own start only: headless runs and
    // scripted or recorded windows leave it empty, so they start in English whatever the machine.
    std::vector<std::string> systemLanguages;

    // Requests of the game's settings, which the window honours at its next frame; headless they are
    // kept and nothing else happens.
    bool fullScreen = false;
    // Frames per second the window may show at most; 0: no cap. `--uncapped` wins over it.
    int frameRateCap = 60;

    // Receives the window's pointer and navigation input; none: it is dropped. The interface layer sets
    // itself here; the window reads it at every event, so it may change at any time.
    PointerSink* pointerSink = nullptr;
};

} // namespace kt
