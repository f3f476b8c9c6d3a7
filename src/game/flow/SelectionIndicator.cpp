#include "game/flow/SelectionIndicator.h"

#include "engine/scene/Reflect.h"
#include "game/ui/DelayedFollow.h"

namespace kt {

void SelectionIndicator::SetTarget(Transform* target) {
    for (const Ref<DelayedFollow>& ref : followElements)
        if (DelayedFollow* follower = ref.Get()) follower->SetTarget(target);
    OnSelectorMove.Invoke();
}

void SelectionIndicator::SetTargetImmediate(Transform* target) {
    for (const Ref<DelayedFollow>& ref : followElements)
        if (DelayedFollow* follower = ref.Get()) follower->SetTargetImmediate(target);
    OnSelectorMove.Invoke();
}

KT_COMPONENT(SelectionIndicator) {
    t.Field("followElements", &SelectionIndicator::followElements);
    t.Field("OnSelectorMove", &SelectionIndicator::OnSelectorMove);
}

} // namespace kt
