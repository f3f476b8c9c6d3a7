#include "app/sim/SimRunner.h"

#include "app/replay/AttemptReplays.h"
#include "app/ride/RideLoop.h"

namespace kt {

int RunSim(const SimOptions& options, const SimGhost& ghost) {
    RideOptions ride;
    ride.scene = options.scene;
    ride.script = options.script;
    ride.trace = options.trace;
    ride.dataDir = options.dataDir;
    ride.ghost = ghost.script;
    ride.ghostTrack = ghost.track;
    AttemptReplays replays; // outlives the ride
    RideLoop loop(ride);
    loop.Listen(&replays);
    if (loop.CheckOutputs() && loop.Start() && loop.Load())
        while (loop.Continues())
            if (!loop.Step(0.0)) break; // no wall clock: every frame's time is the script's
    return loop.Finish();
}

} // namespace kt
