#include "game/flow/SelectionIndicator.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/DelayedFollow.h"

namespace kt {

void SelectionIndicator::SetTarget(Transform* target) {
    for (const Ref<DelayedFollow>& ref : followElements)
        if (DelayedFollow* follower = ref.Get()) follower->SetTarget(target);
    OnSelectorMove.Invoke();
}

void SelectionIndicator::SetTargetImmediate(Transform* target) {
    // An element shown this frame (the list's page just opened) has not been laid out yet, so its
    // Transform is not where it will be drawn: lay the interface out first, or the highlight would
    // snap to a stale place and glide from there.
    if (const RectTransform* rect = target ? target->gameObject().GetComponent<RectTransform>() : nullptr;
        rect && !rect->isLaidOut())
        EngineContext::Current().Service<UiSystem>().LayoutNow();
    for (const Ref<DelayedFollow>& ref : followElements)
        if (DelayedFollow* follower = ref.Get()) follower->SetTargetImmediate(target);
    OnSelectorMove.Invoke();
}

KT_COMPONENT(SelectionIndicator) {
    t.Field("followElements", &SelectionIndicator::followElements);
    t.Field("OnSelectorMove", &SelectionIndicator::OnSelectorMove);
}

} // namespace kt
