// The windowed game: `kickturn` with no subcommand.
//
//     kickturn [--scene NAME_OR_FILE] [--data-dir DIR] [--frames N] [--input SCRIPT.json] [--trace FILE|-]
//              [--record FILE] [--screenshot FILE] [--screenshot-at FRAME:FILE]... [--windowed WxH]
//              [--touch] [--uncapped]
//
// Opens a window on the scene ("Start", the start-up screen, by default) and plays it with the
// keyboard, game controllers and the mouse, or, with --input, with a ride script whose frame times replace the wall clock: the same
// engine frames with the same times as `kickturn sim` (the ride is theirs: RideLoop.h), so the same trace,
// byte for byte. Outputs are checked and scripts read before the window opens. docs/game.md describes
// every flag, the frame loop and its pacing. Exit codes: 0 done; 1 no display, no GL context or an output
// that cannot be written (the reason is printed); 2 a bad flag, script, scene or content file.
#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <utility>
#include <vector>

namespace kt {

struct GameOptions {
    std::string scene = "Start";
    std::string dataDir;    // empty: the user's data folder, or a fresh temporary one with --input
    long long frames = 0;   // > 0: quit after this many frames
    std::string input;      // a ride script to play instead of the devices
    std::string trace;      // the runner's trace: a file, "-" for standard output, or empty
    std::string record;     // write the ride as a script here
    std::string ghost;      // a recorded script that rides beside the player as a ghost
    std::string screenshot; // the last frame as PNG
    std::vector<std::pair<long long, std::string>> screenshotsAt; // frame (from 0) -> PNG file
    glm::ivec2 windowSize{1280, 720};
    bool touch = false;    // the mouse acts as a finger; touch controls wanted
    bool uncapped = false; // no vsync, no pacing
    bool verbose = false;  // the game's log lines on the console too (they always go to the log file)
    // Hidden, for tests and measurements:
    std::string virtualPadScript; // drive an in-process virtual pad (PadScript.h)
    bool stats = false;           // print frame figures at exit (FrameStats.h)
};

int RunGame(const GameOptions& options);

} // namespace kt
