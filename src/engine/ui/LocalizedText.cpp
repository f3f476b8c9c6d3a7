/*
 * Puts the text of a localisation key into a Text and keeps it current as the language changes.
 * Enabling subscribes to the localisation and fills the text once; each later notification runs
 * the same Refresh, and disabling drops the subscription.
 */
#include "engine/ui/LocalizedText.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Localization.h"
#include "engine/ui/Text.h"

namespace kt {

Localization& CurrentLocalization() {
    EngineContext& engine = EngineContext::Current();
    Localization& localization = engine.Service<Localization>();
    // The result of the load is dropped, so as long as loaded() stays false each call tries the
    // folder again.
    if (!localization.loaded())
        (void)localization.LoadFolder(engine.ContentPath("locales"), engine.ContentDisplayPath("locales"));
    return localization;
}

void LanguageFollower::Follow(std::function<void()> changed) {
    if (subscription_ == 0) subscription_ = CurrentLocalization().Subscribe(std::move(changed));
}

void LanguageFollower::Stop() {
    // Id 0 means not following, so a Stop without a Follow, or a second one, leaves the
    // localisation alone.
    if (subscription_ != 0) CurrentLocalization().Unsubscribe(subscription_);
    subscription_ = 0;
}

void LocalizedText::SetKey(std::string value) {
    key = std::move(value);
    Refresh();
}

void LocalizedText::Refresh() {
    Text* target = text ? text.Get() : gameObject().GetComponent<Text>();
    if (!target) return;
    target->SetText(CurrentLocalization().Get(key));
}

void LocalizedText::OnEnable() {
    language_.Follow([this] { Refresh(); });
    Refresh();
}

void LocalizedText::OnDisable() { language_.Stop(); }

KT_COMPONENT(LocalizedText) {
    t.Field("key", &LocalizedText::key);
    t.Field("text", &LocalizedText::text);
    t.Operation("SetKey", &LocalizedText::SetKey);
}

} // namespace kt
