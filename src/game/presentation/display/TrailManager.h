// A group of trails switched on and off together: the board's pump trails.
//
// Sits on an object of the rider's visuals. When enabled it sets every trail's emitting flag to
// `emitOnEnable`. `EmitForSeconds` switches the trails on and leaves exactly one pending switch-off,
// `time` seconds of game time after the latest call, so a second call while the trails are on extends
// the emission. Switching off only stops new points: segments already laid fade out as usual. Trails
// that are gone are skipped.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace kt {

class Routine;
class TrailRenderer;

class TrailManager : public Component {
public:
    std::vector<Ref<TrailRenderer>> trails;
    bool emitOnEnable = false; // the emitting state set whenever the component is enabled

    void OnEnable() override;

    // Sets the emitting flag of every trail.
    void SetEmitState(bool emit);
    // Emits now and stops `time` seconds (game time) after this call; cancels every routine of this
    // component first. A time that is not a positive number stops on the next frame.
    void EmitForSeconds(float time);
    // Waits `delay` seconds of game time, then sets the emitting state.
    Routine SetEmitStateDelayed(float delay, bool emit);
};

} // namespace kt
