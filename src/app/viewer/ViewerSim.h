// The replay viewer without a window, for tests and tools:
//
//     kickturn sim --replay FILE [--scene NAME] [--seek N] [--frames END] [--trace FILE|-] [--data-dir DIR]
//
// Opens the replay as the viewer does (its scene, a throwaway settings store, no statistics service),
// seeks to frame N (simulating the frames before it headless), then plays on to frame END (default: the
// script's end). The trace holds the rider's line after each frame played from the seek on, in the
// headless runner's format ({"frame":…,"kind":"rider",…}); the frames simulated by the seek are not
// traced. Exit codes as the headless runner's.
#pragma once

#include <string>

namespace kt {

struct ViewerSimOptions {
    std::string file;
    std::string scene;
    std::string dataDir;
    std::string trace;
    long long seek = 0;
    long long frames = 0; // > 0: stop before this frame
};

int RunViewerSim(const ViewerSimOptions& options);

} // namespace kt
