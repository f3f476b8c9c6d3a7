// A group of trails switched on and off together: the board's pump trails.
//
// `SetEmitState` sets the emitting flag of every trail in `trails`; segments already laid fade out as
// each trail's data says. `EmitForSeconds(t)` switches them on and leaves exactly one pending
// switch-off, t seconds of game time later: a second call while they are on cancels the first
// switch-off and counts t from the new call. When the component is enabled it applies
// `emitOnEnable`, so a spawned rider's pump trails start dark. The pending switch-off is a routine of
// this component and ends with it (destroyed, or its object deactivated).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

#include <vector>

namespace kt {

class TrailRenderer;

class TrailManager : public Component {
public:
    std::vector<Ref<TrailRenderer>> trails; // a destroyed trail is skipped
    bool emitOnEnable = false;              // the emitting state applied whenever the component is enabled

    void SetEmitState(bool emit);
    // Emits for `time` seconds of game time from now (0 or less: switched off on the next frame).
    void EmitForSeconds(float time);
    // Waits `delay` seconds of game time, then SetEmitState(emit).
    Routine SetEmitStateDelayed(float delay, bool emit);

    void OnEnable() override;
};

} // namespace kt
