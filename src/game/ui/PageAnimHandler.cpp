#include "game/ui/PageAnimHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Reflect.h"

namespace kt {

void PageAnimHandler::Awake() {
    Tween_Objs.clear();
    const TypeInfo* element = TypeRegistry::Global().Find(kElementType);
    if (!element) return;
    for (Component* c : gameObject().GetComponentsInChildren<Component>())
        if (c->typeInfo() && c->typeInfo()->IsA(*element)) Tween_Objs.emplace_back(c);
}

void PageAnimHandler::OnEnable() { mb_FstTime = true; }

void PageAnimHandler::Call_TweenIn() { CallEach("Call_Anim"); }
void PageAnimHandler::Call_TweenOut() { CallEach("Reverse_Anim"); }

void PageAnimHandler::CallEach(const char* operation) {
    // A call may destroy or re-parent elements; the list itself is never changed here.
    for (const Ref<Component>& ref : Tween_Objs)
        if (Component* c = ref.Get()) CallOperation(*c, operation);
}

KT_COMPONENT(PageAnimHandler) {
    t.Operation("Call_TweenIn", &PageAnimHandler::Call_TweenIn);
    t.Operation("Call_TweenOut", &PageAnimHandler::Call_TweenOut);
}

} // namespace kt
