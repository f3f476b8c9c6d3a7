// The moving highlight of a menu list: a set of followers (DelayedFollow, each on its own interface
// element, each at its own speed) that glide or jump to the selected entry's rectangle.
//
// `SetTarget` lets every follower glide there over the next frames, `SetTargetImmediate` snaps them
// onto it at once (and they keep following it); both then raise OnSelectorMove. An empty or destroyed
// follower is skipped.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/DataEvent.h"

#include <vector>

namespace kt {

class DelayedFollow;
class Transform;

class SelectionIndicator : public Component {
public:
    std::vector<Ref<DelayedFollow>> followElements;
    DataEvent OnSelectorMove;

    void SetTarget(Transform* target);
    void SetTargetImmediate(Transform* target);
};

} // namespace kt
