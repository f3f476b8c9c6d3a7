// The headless runner: plays a scripted ride in a scene and writes what happened.
//
//     kickturn sim --scene NAME_OR_FILE --input SCRIPT.json [--trace FILE|-] [--data-dir DIR]
//                  [--ghost SCRIPT.json]
//
// Every component of the scene runs as in the game, with null drawing and sound output; the ride is the
// window's (RideLoop.h). The trace is JSON Lines in the order things happened, each line with its
// "frame": the latest rider's events and every OnNewController ("event"), every debug-log line ("log"),
// and after each frame the latest rider's state ("rider") and, with a ghost, the ghost's ("ghost"). The same
// script gives the same trace, byte for byte. Warnings and errors of the engine and the loaders go to
// standard error as well. The ride ends at the script's end or when the game quits (Engine::Quit); either way
// a one-line summary ends the run. Exit codes: 0 done; 2 a bad script, a scene or content file that does not
// load; 1 an output that cannot be written.
#pragma once

#include <string>

namespace kt {

struct SimOptions {
    std::string scene;
    std::string script;
    std::string trace;   // a file, "-" for standard output, or empty for none
    std::string dataDir; // empty: a fresh temporary folder, removed afterwards
};

// The ghost of a headless ride.
struct SimGhost {
    std::string script; // a recorded script shown as a ghost (its lines join the trace)
    std::string track;  // the ghost's own run: write its track here
};

int RunSim(const SimOptions& options, const SimGhost& ghost = {});

} // namespace kt
