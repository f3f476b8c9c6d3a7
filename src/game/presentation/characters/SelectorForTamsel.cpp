/*
 * Sets up a timed hint once and leaves it to the tween system. The image and the label are handled
 * apart, so a missing one drops only its own tweens.
 */
#include "game/presentation/characters/SelectorForTamsel.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#include <string>

namespace kt {

void SelectorForTamsel::Start() {
    if (Graphic* image = gameObject().GetComponent<Graphic>()) {
        const Ref<Graphic> ref(image);
        Tweens::ColorTo(
            *image, [ref] { return ref->color; }, [ref](const Color& c) { ref->color = c; },
            Color{1.0f, 0.08f, 0.29f, 1.0f}, 0.3f)
            .SetDelay(2.0f)
            .SetLoops(4, LoopType::Yoyo)
            .SetEase(Ease::InOutQuad);
    }
    Text* label = guide.Get();
    if (!label) return;
    const Ref<Text> ref(label);
    Tweens::Text(
        *label, [ref] { return ref->text; }, [ref](const std::string& s) { ref->SetText(s); }, kHint, 1.0f,
        /*richText=*/true)
        .SetDelay(0.5f)
        .SetEase(Ease::OutBack);
    // The typing ends at 1.5 s, which leaves the full hint readable until 3 s.
    Tweens::Scale(label->transform(), 0.0f, 0.5f).SetDelay(3.0f).SetEase(Ease::InBack);
}

KT_COMPONENT(SelectorForTamsel) { t.Field("guide", &SelectorForTamsel::guide); }

} // namespace kt
