/*
 * Turns unlocks and progress notices from the statistics client into toasts shown one after
 * another. OnStatChange only queues a Notice; Update drives the rest, running the phases Idle,
 * SlidingIn, Showing, SlidingOut and back to Idle on its own clock. Show fills the panel from the
 * front of the queue, then Enter sets the pose and starts the tween of the phase. The tweens call
 * MoveToast and FlashGlow by name, so both are registered at the end. Start has to read the
 * template's place and height before the first Show, which relies on them.
 */
#include "game/presentation/achievements/AchievementToasts.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Localization.h"
#include "engine/services/UserStats.h"
#include "engine/tween/Ease.h"
#include "engine/tween/HashTween.h"
#include "engine/tween/Vec2Receivers.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/presentation/achievements/AchievementCatalog.h"

#include <algorithm>

namespace kt {

Ref<AchievementToasts> AchievementToasts::instance;

namespace {

// The glow an unlock's toast flashes with as it lands, and how long it fades (the interface tweens'
// flash: 3 -> 0, quartic in-out).
constexpr float kGlowFlash = 3.0f;
constexpr float kGlowSeconds = 0.6f;

// The locale table's text of `key`, or "" when it has none (Get gives the key itself then).
std::string TextOf(const std::string& key) {
    // A text that happens to equal its own key counts as missing too.
    std::string text = CurrentLocalization().Get(key);
    return text == key ? std::string() : text;
}

// Destroying a parent takes its children along, so a pending destroy anywhere up the chain counts.
bool BeingDestroyed(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().isDestroyPending()) return true;
    return false;
}

// Like SetText below, does nothing for an empty reference, so a template may leave parts of the
// toast out.
void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

void SetText(const Ref<Text>& text, std::string value) {
    if (Text* t = text.Get()) t->SetText(std::move(value));
}

} // namespace

// A copy already marked for destruction is not live, which lets a copy waking in the same moment
// take over instead of destroying itself.
AchievementToasts* AchievementToasts::Live() {
    AchievementToasts* live = instance.Get();
    return live && !BeingDestroyed(live->gameObject()) ? live : nullptr;
}

std::string AchievementToasts::NameOf(const std::string& id) {
    std::string name = TextOf(AchievementCatalog::NameKeyOf(id));
    return name.empty() ? id : name;
}

std::string AchievementToasts::DescriptionOf(const std::string& id) {
    return TextOf(AchievementCatalog::DescriptionKeyOf(id));
}

std::string AchievementToasts::CountText(int current, int maximum) {
    return AchievementCatalog::ProgressText(current, maximum);
}

void AchievementToasts::Awake() {
    // The scene's copy gives way to the one that came with an earlier scene.
    AchievementToasts* live = Live();
    if (live && live != this) {
        // The destroy is only pending after this call, so the flag keeps Start and Update from
        // doing anything should they still run on this copy.
        duplicate_ = true;
        Destroy(&gameObject());
        return;
    }
    instance = Ref<AchievementToasts>(this);
    DontDestroyOnLoad(&gameObject());
}

void AchievementToasts::Start() {
    if (duplicate_) return;
    if (RectTransform* panel = toast.Get()) {
        // Read before any slide or compact height changes the panel; later these would be the
        // values of a moving or shortened toast.
        home_ = panel->anchoredPosition;
        fullHeight_ = panel->sizeDelta.y;
        panel->gameObject().SetActive(false);
    }
    UserStats& stats = EngineContext::Current().Service<UserStats>();
    // The second function holds a bare `this`; the first, which tells whether the component still
    // lives, is what guards it.
    stats.onChange.AddListener([self = Ref<AchievementToasts>(this)] { return self.IsAlive(); },
                               [this](const UserStatChange& change) { OnStatChange(change); });
}

void AchievementToasts::OnStatChange(const UserStatChange& change) {
    // An unlock carries no figures, so its current and maximum stay 0. Changes of any other kind
    // raise no toast.
    if (change.op == UserStatChange::Op::Unlock)
        queue_.push_back({true, change.name});
    else if (change.op == UserStatChange::Op::Progress)
        queue_.push_back({false, change.name, change.intValue, change.maximum});
}

glm::vec2 AchievementToasts::HiddenPosition() const {
    // The toast sits at the left edge: past it by its own width right of the pivot, and a margin.
    const RectTransform* panel = toast.Get();
    if (!panel) return home_;
    // With a pivot of 0.25, a width of 400 and an offset of 80 this gives 300, so the toast waits
    // at x = -380, at its usual height.
    const float rightOfPivot = (1.0f - panel->pivot.x) * panel->sizeDelta.x;
    return {-rightOfPivot - hiddenOffset, home_.y};
}

void AchievementToasts::Update() {
    if (duplicate_) return;
    // The phases end by this clock and not by a tween's completion, so a stopped tween cannot hold
    // up the queue.
    phaseSeconds_ += Time::unscaledDeltaTime();
    switch (phase_) {
    case Phase::Idle:
        if (queue_.empty()) return;
        // Show reads the notice by reference, so it has to finish before the pop removes it.
        Show(queue_.front());
        queue_.pop_front();
        Enter(Phase::SlidingIn);
        break;
    case Phase::SlidingIn:
        if (phaseSeconds_ >= slideInSeconds) Enter(Phase::Showing);
        break;
    case Phase::Showing:
        if (phaseSeconds_ >= showSeconds) Enter(Phase::SlidingOut);
        break;
    case Phase::SlidingOut:
        // The next toast starts from Idle on a later Update, after the panel has been hidden.
        if (phaseSeconds_ >= slideOutSeconds) Enter(Phase::Idle);
        break;
    }
}

void AchievementToasts::Show(const Notice& notice) {
    showing_ = notice.id;
    showingUnlock_ = notice.unlocked;
    const bool progress = !notice.unlocked;
    // 10 of 100 gives 0.1; the cast keeps the division from being an integer one, which would give
    // 0. A count past the maximum fills the bar to 1, and a maximum of 0 leaves it empty.
    const float filled = notice.maximum > 0
                             ? std::clamp(static_cast<float>(notice.current) / notice.maximum, 0.0f, 1.0f)
                             : 0.0f;
    SetText(header, TextOf(progress ? "toast.progress" : "toast.unlocked"));
    SetText(title, NameOf(notice.id));
    // A progress notice shows its bar and count instead of the description.
    const std::string about = progress ? std::string() : DescriptionOf(notice.id);
    if (Text* d = description.Get()) {
        d->SetText(about);
        d->gameObject().SetActive(!about.empty());
    }
    // Set for every toast, since the one before may have left the panel compact. A progress notice
    // keeps the full height although it has no description.
    if (RectTransform* panel = toast.Get())
        panel->sizeDelta.y = about.empty() && !progress && compactHeight > 0.0f ? compactHeight : fullHeight_;
    SetActive(unlockedIcon, !progress);
    SetActive(progressIcon, progress);
    SetActive(progressBar, progress);
    if (UiImage* ring = progressRing.Get()) ring->fillAmount = filled;
    if (UiImage* fill = progressFill.Get()) fill->fillAmount = filled;
    SetText(progressCount, progress ? CountText(notice.current, notice.maximum) : std::string());
    // The glow starts dark and flashes only once an unlock has landed, in Enter.
    FlashGlow(0.0f);
}

void AchievementToasts::Enter(Phase phase) {
    phase_ = phase;
    phaseSeconds_ = 0.0;
    RectTransform* panel = toast.Get();
    // Without a panel the phase and its clock have still been set, so Update goes on working
    // through the queue.
    if (!panel) return;
    GameObject& object = panel->gameObject();
    // Each phase starts from its own pose, so a tween stopped from elsewhere never leaves a toast
    // hanging half-way.
    HashTween::Stop(object);
    switch (phase) {
    case Phase::SlidingIn:
        // Moved off screen before it is made active, so it is not drawn at its last place first.
        MoveToast(HiddenPosition());
        object.SetActive(true);
        HashTween::ValueTo(object, HiddenPosition(), home_,
                           {.time = slideInSeconds,
                            .easeType = EaseCode(Ease::OutQuart),
                            .ignoreTimeScale = true,
                            .receiver = this,
                            .onUpdate = "MoveToast"});
        break;
    case Phase::Showing:
        MoveToast(home_);
        if (showingUnlock_)
            HashTween::ValueTo(object, kGlowFlash, 0.0f,
                               {.time = kGlowSeconds,
                                .easeType = EaseCode(Ease::InOutQuart),
                                .ignoreTimeScale = true,
                                .receiver = this,
                                .onUpdate = "FlashGlow"});
        break;
    case Phase::SlidingOut:
        // A short stay can cut the flash off: with showSeconds at 0.5 the 0.6 s fade is stopped by
        // the call above before it reaches 0.
        FlashGlow(0.0f);
        HashTween::ValueTo(object, home_, HiddenPosition(),
                           {.time = slideOutSeconds,
                            .easeType = EaseCode(Ease::InCubic),
                            .ignoreTimeScale = true,
                            .receiver = this,
                            .onUpdate = "MoveToast"});
        break;
    case Phase::Idle:
        MoveToast(HiddenPosition());
        object.SetActive(false);
        showing_.clear();
        break;
    }
}

void AchievementToasts::MoveToast(glm::vec2 anchored) {
    if (RectTransform* panel = toast.Get()) panel->anchoredPosition = anchored;
}

void AchievementToasts::FlashGlow(float value) {
    if (UiImage* image = glow.Get()) image->material.SetFloat("_Glow", value);
}

KT_COMPONENT(AchievementToasts) {
    t.Field("toast", &AchievementToasts::toast);
    t.Field("header", &AchievementToasts::header);
    t.Field("title", &AchievementToasts::title);
    t.Field("description", &AchievementToasts::description);
    t.Field("unlockedIcon", &AchievementToasts::unlockedIcon);
    t.Field("progressIcon", &AchievementToasts::progressIcon);
    t.Field("progressRing", &AchievementToasts::progressRing);
    t.Field("progressBar", &AchievementToasts::progressBar);
    t.Field("progressFill", &AchievementToasts::progressFill);
    t.Field("progressCount", &AchievementToasts::progressCount);
    t.Field("glow", &AchievementToasts::glow);
    t.Field("slideInSeconds", &AchievementToasts::slideInSeconds).Range(0.05, 2.0, "s");
    t.Field("showSeconds", &AchievementToasts::showSeconds).Range(0.5, 10.0, "s");
    t.Field("slideOutSeconds", &AchievementToasts::slideOutSeconds).Range(0.05, 2.0, "s");
    t.Field("hiddenOffset", &AchievementToasts::hiddenOffset).Range(0.0, 500.0, "units");
    t.Field("compactHeight", &AchievementToasts::compactHeight).Range(0.0, 1000.0, "units");
    // The names registered here and on the next line must match the `onUpdate` strings in Enter.
    // MoveToast takes a vector, so it goes through the vec2 registration.
    t.Operation("FlashGlow", &AchievementToasts::FlashGlow);
    RegisterVec2Receiver<AchievementToasts>("MoveToast", &AchievementToasts::MoveToast);
}

} // namespace kt
