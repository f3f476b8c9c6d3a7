#include "game/presentation/display/AirRotationDisplay.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Text.h"
#include "game/flow/CheckLC.h"
#include "game/skater/PlayerMainController.h"
#include "game/skater/TrickSet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kt {

namespace {

// Destroy takes effect at the end of the frame and marks only the object it is given, so an object
// under a parent being destroyed is on its way out too.
bool BeingDestroyed(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().isDestroyPending()) return true;
    return false;
}

// The target of a static reference, unless it is gone or going.
template <class T> T* Live(const Ref<T>& ref) {
    T* target = ref.Get();
    return target && !BeingDestroyed(target->gameObject()) ? target : nullptr;
}

} // namespace

void AirRotationDisplay::Start() {
    fxAudio = Ref<AudioSource>(gameObject().GetComponent<AudioSource>());
    PlayerMainController* latest = Live(PlayerMainController::LatestInstance);
    player = Ref<PlayerMainController>(latest);
    BindLanding(latest);
    BindGrind(latest);
    PlayerMainController::OnNewController().AddListener(this, &AirRotationDisplay::UpdateTarget);
}

void AirRotationDisplay::UpdateTarget(PlayerMainController* newTarget) {
    player = Ref<PlayerMainController>(newTarget);
    BindLanding(newTarget);
    // The latest rider is the announced one when OnNewController calls this.
    BindGrind(Live(PlayerMainController::LatestInstance));
}

void AirRotationDisplay::BindLanding(PlayerMainController* rider) {
    if (landingRiders_.Accept(rider)) rider->OnLand.AddListener(this, &AirRotationDisplay::AcitvateOnAir);
}

void AirRotationDisplay::BindGrind(PlayerMainController* rider) {
    if (grindRiders_.Accept(rider))
        rider->OnGrindFinish.AddListener(this, &AirRotationDisplay::ActivateOnGrind);
}

void AirRotationDisplay::AcitvateOnAir(int rotation, float /*airHeight*/) {
    // 64 bits: the magnitude of the most negative int does not fit in an int.
    const int64_t m = std::llabs(static_cast<int64_t>(rotation));
    const PlayerMainController* rider = Live(player);
    const Aerial* aerial = rider ? rider->LastAerial() : nullptr;
    // A plain landing, without spin or grab, is no trick.
    if (m <= kPlainLandingDegrees && !aerial) return;

    Show(DegreesText(m), aerial ? aerial->name : kAirName);
    if (CheckLC* counter = Live(Ref<CheckLC>(CheckLC::Instance()))) counter->Set_TargetCount();
    PlayPositiveAudioFeedback(AirIntensity(m));
}

void AirRotationDisplay::ActivateOnGrind(float distance) {
    Show(MetresText(distance), kGrindName);
    PlayPositiveAudioFeedback(GrindIntensity(distance));
}

void AirRotationDisplay::Show(const std::string& value, const std::string& name) {
    GameObject* panel = target.Get();
    if (panel) panel->SetActive(false);
    if (Text* text = display.Get()) text->SetText(value);
    if (Text* text = trickname.Get()) text->SetText(name);
    if (panel) panel->SetActive(true);
}

void AirRotationDisplay::PlayPositiveAudioFeedback(Intensity intensity) {
    const AudioClipRef* clip = nullptr;
    switch (intensity) {
    case Intensity::Zero: break;
    case Intensity::One: clip = &lvlOne; break;
    case Intensity::Two: clip = &lvlTwo; break;
    case Intensity::Three: clip = &lvlThree; break;
    case Intensity::Four: clip = &lvlFour; break;
    case Intensity::Five: clip = &lvlFive; break;
    }
    // A level without its clip leaves the source as it was, playing or not.
    if (!clip || clip->IsEmpty()) return;
    AudioSource* source = fxAudio.Get();
    if (!source) return;
    source->clip = *clip;
    source->Play();
}

AirRotationDisplay::Intensity AirRotationDisplay::AirIntensity(int64_t degrees) {
    if (degrees > 720) return Intensity::Five;
    switch (degrees) {
    case 180: return Intensity::One;
    case 360: return Intensity::Two;
    case 540: return Intensity::Three;
    case 720: return Intensity::Four;
    default: return Intensity::Zero; // no half turn, or between half turns
    }
}

AirRotationDisplay::Intensity AirRotationDisplay::GrindIntensity(float metres) {
    // Level Two is never used for grinds: past a metre they start at One. A length that is not a
    // finite number shows as none and sounds as none.
    if (!std::isfinite(metres)) return Intensity::Zero;
    if (metres > 20.0f) return Intensity::Five;
    if (metres > 14.0f) return Intensity::Four;
    if (metres > 7.0f) return Intensity::Three;
    if (metres > 1.0f) return Intensity::One;
    return Intensity::Zero;
}

std::string AirRotationDisplay::DegreesText(int64_t degrees) {
    if (degrees <= kPlainLandingDegrees) return kNoValue;
    return std::to_string(degrees) + "\u00B0";
}

std::string AirRotationDisplay::MetresText(float metres) {
    // A length that is not a finite number shows as no length rather than "nanm" or "infm".
    if (!std::isfinite(metres) || !(metres > kNoGrindMetres)) return kNoValue;
    // The C library's number formatting: its decimal separator is the current locale's.
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.1f", static_cast<double>(metres));
    return std::string(digits) + "m";
}

KT_ENUM(AirRotationDisplay::Intensity, {"Zero", 0}, {"One", 1}, {"Two", 2}, {"Three", 3}, {"Four", 4},
        {"Five", 5})

KT_COMPONENT(AirRotationDisplay) {
    t.Field("target", &AirRotationDisplay::target);
    t.Field("display", &AirRotationDisplay::display);
    t.Field("trickname", &AirRotationDisplay::trickname);
    t.Field("lvlOne", &AirRotationDisplay::lvlOne);
    t.Field("lvlTwo", &AirRotationDisplay::lvlTwo);
    t.Field("lvlThree", &AirRotationDisplay::lvlThree);
    t.Field("lvlFour", &AirRotationDisplay::lvlFour);
    t.Field("lvlFive", &AirRotationDisplay::lvlFive);
    t.Operation("ActivateOnGrind", &AirRotationDisplay::ActivateOnGrind);
}

} // namespace kt
