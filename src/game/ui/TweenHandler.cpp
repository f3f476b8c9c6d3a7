/*
 * Plays an interface element's entrance and exit by handing tweens to HashTween, which delivers
 * the values by calling this component's methods by name. OnEnable finds the components on the
 * object and has StartPose put the element where its entrance begins; Call_Anim and Reverse_Anim
 * then start tweens and return without waiting for them. StartPose, Call_Anim and Reverse_Anim
 * each switch on m_EffectType, so a change to one effect usually touches all three. Alpha fading
 * and background hiding sit outside those switches and combine with the chosen effect.
 */
#include "game/ui/TweenHandler.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Ease.h"
#include "engine/tween/HashTween.h"
#include "engine/tween/Vec2Receivers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/SetInitials.h"

namespace kt {

namespace {

using Effect = TweenHandler::e_EffectType;
using Side = TweenHandler::e_SlideFrom;

// How far off its home a sliding element starts and leaves, in canvas units.
constexpr float kOffScreen = 1500.0f;
// The start depth of the pop-in effects, towards the player.
constexpr float kPopDepth = 1000.0f;
// OnEnable writes this blur and the entrance tweens from the same constant, so the picture does
// not jump when the tween begins.
constexpr float kStartBlur = 2.0f;
constexpr float kFlashGlow = 3.0f;
constexpr float kStartGlitch = 20.0f;
constexpr float kFlashTime = 0.3f;
constexpr int kFlashEase = EaseCode(Ease::InOutQuart);
constexpr float kScaleExitTime = 0.1f;
constexpr int kScaleExitEase = EaseCode(Ease::Linear);
// Fades end this much before the effect they go with.
constexpr float kFadeShortening = 0.1f;
// Seconds by which the blur tween starts after the motion: with mf_Delay 0.5 the motion starts at
// 0.5 s and the blur begins to fall at 0.75 s.
constexpr float kBlurLag = 0.25f;
// Seconds the glitch outlasts the scale and depth tweens: with mf_Time 0.5 those take 0.5 s and
// the glitch 1 s.
constexpr float kGlitchOvertime = 0.5f;
constexpr double kSpreadFlashAfter = 0.2;
constexpr double kGlitchFlashAfter = 0.35;

// `p` moved off screen on the side an element slides from (unchanged for no side).
glm::vec2 OffScreenFrom(Side side, glm::vec2 p) {
    // Replaces one coordinate instead of adding to it, so the distance does not depend on the
    // home: (200, 50) from Left becomes (-1500, 50).
    switch (side) {
    case Side::Left: p.x = -kOffScreen; break;
    case Side::Right: p.x = kOffScreen; break;
    case Side::Up: p.y = kOffScreen; break;
    case Side::Down: p.y = -kOffScreen; break;
    case Side::None: break;
    }
    return p;
}

} // namespace

void TweenHandler::OnEnable() {
    m_rect = gameObject().GetComponent<RectTransform>();
    UiImage* picture = gameObject().GetComponent<UiImage>();
    picture_ = picture ? Ref<UiImage>(picture) : Ref<UiImage>();
    Text* label = gameObject().GetComponent<Text>();
    label_ = label ? Ref<Text>(label) : Ref<Text>();
    // This is the address of the picture's material, so it is of use only while the picture
    // exists; SetMaterialFloat therefore tests picture_ as well.
    mat = picture ? &picture->material : nullptr;

    if (m_EffectType == Effect::SpreadFlash) {
        // The home x is the one the element was laid out at, read when it is first enabled: a later
        // enabling may find it in its start pose or half-way in. The local position follows the
        // anchored one only once the element has been laid out, so lay out first if need be.
        if (!homeRecorded_) {
            if (m_rect && !m_rect->isLaidOut()) EngineContext::Current().Service<UiSystem>().LayoutNow();
            // Has to be read before StartPose, which sets the local x to 0 for this effect.
            _fXPos = transform().localPosition().x;
            homeRecorded_ = true;
        }
        // An entrance brings the blur down to 0, so each enabling raises it again for the next
        // one.
        SetMaterialFloat("_MotionBlurDist", kStartBlur);
    }
    StartPose();
}

// Writes the pose directly, without a tween. What an effect does not animate is mostly left as the
// scene has it, and what it does animate must match the values Call_Anim starts from.
void TweenHandler::StartPose() {
    Transform& t = transform();
    switch (m_EffectType) {
    case Effect::Slide:
        // Without a SetInitials mv_PosVec keeps its earlier value, at first (0, 0), and the
        // entrance slides there.
        if (const SetInitials* home = gameObject().GetComponent<SetInitials>()) mv_PosVec = home->CurrentPos;
        if (m_rect) m_rect->anchoredPosition = OffScreenFrom(m_SlideFrom, m_rect->anchoredPosition);
        break;
    case Effect::Scale: t.SetLocalScale({0.0f, 0.0f, 0.0f}); break;
    case Effect::AlphaFade:
        if (mb_IsText ? static_cast<bool>(label_) : static_cast<bool>(picture_)) {
            // Recorded before SetAlpha clears the alpha, so the copy holds the colour found at
            // this enabling.
            mc_Originalcolor = mb_IsText ? label_->color : picture_->color;
            SetAlpha(mb_IsText, 0.0f);
        }
        break;
    case Effect::ImageFill:
        if (picture_) picture_->fillAmount = 1.0f;
        break;
    // y and z are set to 1 here because the entrance tweens x alone.
    case Effect::Scale_X: t.SetLocalScale({0.0f, 1.0f, 1.0f}); break;
    case Effect::Scale_Y: t.SetLocalScale({1.0f, 0.0f, 1.0f}); break;
    case Effect::Punch:
    case Effect::GlitchGlow: {
        t.SetLocalScale({2.0f, 2.0f, 2.0f});
        const glm::vec3 p = t.localPosition();
        // x and y keep their place. The entrance brings z to 0, not to the depth the element had
        // before.
        t.SetLocalPosition({p.x, p.y, kPopDepth});
        break;
    }
    case Effect::SpreadFlash: {
        const glm::vec3 p = t.localPosition();
        // Elements with different home positions all start from local x 0 and spread out to their
        // own _fXPos.
        t.SetLocalPosition({0.0f, p.y, p.z});
        break;
    }
    }
    // Comes on top of whichever effect was chosen and acts on the picture, whatever mb_IsText
    // says.
    if (mb_WithAlphaFade && picture_) {
        mc_Originalcolor = picture_->color;
        SetAlpha(false, 0.0f);
    }
    // Switches off the UiImage and not the object, so this component stays active and Call_Anim
    // can show the picture again.
    if (mb_isBG) ShowPicture(false);
}

// Starts the tweens of the chosen effect from shared argument sets. Slide and the alpha fades
// begin at the element's current position or alpha, so a second call without a new enabling starts
// from wherever the element stands then.
void TweenHandler::Call_Anim() {
    GameObject& self = gameObject();
    // Tweens left from an earlier entrance or exit would go on writing the same properties. This
    // stops the object's other tweens too, such as the pulse of a PingPong on the same object.
    HashTween::Stop(self);
    const HashTween::Args effect{
        .time = mf_Time, .delay = mf_Delay, .easeType = effectType, .loopType = loopType, .receiver = this};
    // Lasts 0.4 s at the default mf_Time of 0.5, so mf_Time has to be above 0.1 for a fade of
    // positive length. loopType is not passed on, even when the effect itself loops.
    const HashTween::Args fade{
        .time = mf_Time - kFadeShortening, .delay = mf_Delay, .easeType = effectType, .receiver = this};
    // The Punch, SpreadFlash and GlitchGlow moves aim at local coordinates, the same ones
    // StartPose writes.
    HashTween::Args local = effect;
    local.isLocal = true;
    // Takes the arguments by value, so effect and fade stay unchanged for the tweens made after
    // it.
    const auto with = [](HashTween::Args args, const char* onUpdate, const char* onComplete = "") {
        args.onUpdate = onUpdate;
        args.onComplete = onComplete;
        return args;
    };

    switch (m_EffectType) {
    case Effect::Slide:
        // With no side there is no tween at all, neither of the position nor of the scale.
        if (m_SlideFrom != Side::None && m_rect) {
            HashTween::ValueTo(self, m_rect->anchoredPosition, mv_PosVec, with(effect, "MoveToObj"));
            // StartPose leaves the scale alone for Slide, so this shows only on an element whose
            // scale is not already 1.
            HashTween::ScaleTo(self, glm::vec3(1.0f), effect);
        }
        break;
    case Effect::Scale: HashTween::ScaleAxesTo(self, {.x = 1.0f, .y = 1.0f}, effect); break;
    case Effect::AlphaFade:
        if (mb_IsText)
            HashTween::ValueTo(self, Alpha(true), mf_AlphaVal, with(fade, "TextFade", "OnTextFadeComplete"));
        else
            HashTween::ValueTo(self, Alpha(false), mf_AlphaVal,
                               with(fade, "SpriteFade", "OnSpriteFadeComplete"));
        break;
    // Runs downwards between fixed ends, from the full picture StartPose set to almost nothing,
    // without reading the current fill.
    case Effect::ImageFill: HashTween::ValueTo(self, 1.0f, 0.01f, with(effect, "ChangeVal")); break;
    case Effect::Scale_X: HashTween::ScaleAxesTo(self, {.x = 1.0f}, effect); break;
    case Effect::Scale_Y: HashTween::ScaleAxesTo(self, {.y = 1.0f}, effect); break;
    case Effect::Punch:
        HashTween::ScaleTo(self, glm::vec3(1.0f), effect);
        HashTween::MoveAxesTo(self, {.z = 0.0f}, local);
        break;
    case Effect::SpreadFlash: {
        HashTween::Args blur = with(effect, "DecreaseBlur");
        blur.delay = mf_Delay + kBlurLag;
        HashTween::ValueTo(self, kStartBlur, 0.0f, blur);
        // Ends at the x kept from the first enabling, since the current x is the start pose or a
        // point on the way.
        HashTween::MoveAxesTo(self, {.x = _fXPos}, local);
        HashTween::ScaleTo(self, glm::vec3(1.0f), effect);
        break;
    }
    case Effect::GlitchGlow: {
        HashTween::ScaleTo(self, glm::vec3(1.0f), effect);
        HashTween::MoveAxesTo(self, {.z = 0.0f}, local);
        HashTween::Args glitch = with(effect, "DecreaseGlitch");
        glitch.time = mf_Time + kGlitchOvertime;
        HashTween::ValueTo(self, kStartGlitch, 0.0f, glitch);
        break;
    }
    }
    // The flash counts from this call, not from the end of the delay.
    if (m_EffectType == Effect::SpreadFlash) Invoke("CallFlashEffect", kSpreadFlashAfter);
    if (m_EffectType == Effect::GlitchGlow) Invoke("CallFlashEffect", kGlitchFlashAfter);

    if (mb_WithAlphaFade)
        HashTween::ValueTo(self, Alpha(false), mf_AlphaVal, with(fade, "SpriteFade", "OnSpriteFadeComplete"));
    // Takes effect at once, without waiting for mf_Delay.
    if (mb_isBG) ShowPicture(true);
}

// Starts the exit without stopping the object's running tweens first. There is no common delay:
// AlphaFade waits mf_RevDelay, Scale_X and Scale_Y wait mf_Delay, and the other exits begin at
// once.
void TweenHandler::Reverse_Anim() {
    GameObject& self = gameObject();
    const HashTween::Args exit{
        .time = mf_Time, .easeType = effectType, .loopType = loopType, .receiver = this};
    const auto with = [](HashTween::Args args, const char* onUpdate, const char* onComplete = "") {
        args.onUpdate = onUpdate;
        args.onComplete = onComplete;
        return args;
    };

    switch (m_EffectType) {
    case Effect::Slide: {
        // Leaves the switch but not the method, so the alpha fade and the hiding of a background
        // below still happen.
        if (!m_rect || m_SlideFrom == Side::None) break;
        // Leaves on the side it came from and keeps the other coordinate: an element at (200, 50)
        // that slides from Up goes to (200, 1500).
        const glm::vec2 to = OffScreenFrom(m_SlideFrom, m_rect->anchoredPosition);
        HashTween::ValueTo(self, m_rect->anchoredPosition, to, with(exit, "MoveToObj"));
        break;
    }
    case Effect::Scale: {
        HashTween::Args quick = exit;
        // This exit has a fixed length and curve, so mf_Time and effectType have no influence on
        // it; loopType still has.
        quick.time = kScaleExitTime;
        quick.easeType = kScaleExitEase;
        HashTween::ScaleAxesTo(self, {.x = 0.0f, .y = 0.0f}, quick);
        break;
    }
    case Effect::AlphaFade: {
        HashTween::Args fade{.time = mf_Time, .delay = mf_RevDelay, .easeType = effectType, .receiver = this};
        if (mb_IsText)
            HashTween::ValueTo(self, Alpha(true), 0.0f, with(fade, "TextFade", "OnTextFadeReverseComplete"));
        else
            HashTween::ValueTo(self, Alpha(false), mc_Originalcolor.a,
                               with(fade, "SpriteFade", "OnSpriteFadeReverseComplete"));
        break;
    }
    case Effect::ImageFill: HashTween::ValueTo(self, mf_FillVal, 0.0f, with(exit, "ChangeVal")); break;
    case Effect::Scale_X: {
        HashTween::Args delayed = exit;
        delayed.delay = mf_Delay;
        HashTween::ScaleAxesTo(self, {.x = 0.0f}, delayed);
        break;
    }
    case Effect::Scale_Y: {
        HashTween::Args delayed = exit;
        delayed.delay = mf_Delay;
        HashTween::ScaleAxesTo(self, {.y = 0.0f}, delayed);
        break;
    }
    case Effect::Punch:
    case Effect::SpreadFlash:
    case Effect::GlitchGlow: break; // stay in the entered pose
    }

    if (mb_WithAlphaFade) {
        const HashTween::Args fade{.time = mf_Time, .easeType = effectType, .receiver = this};
        HashTween::ValueTo(self, Alpha(false), mc_Originalcolor.a,
                           with(fade, "SpriteFade", "OnSpriteFadeReverseComplete"));
    }
    if (mb_isBG) ShowPicture(false);
}

void TweenHandler::TextFade(float value) { SetAlpha(true, value); }
void TweenHandler::SpriteFade(float value) { SetAlpha(false, value); }
// The completion handlers write the exact end alpha, whatever value the last update delivered.
void TweenHandler::OnTextFadeComplete() { SetAlpha(true, mf_AlphaVal); }
void TweenHandler::OnSpriteFadeComplete() { SetAlpha(false, mf_AlphaVal); }
void TweenHandler::OnTextFadeReverseComplete() { SetAlpha(true, 0.0f); }
void TweenHandler::OnSpriteFadeReverseComplete() { SetAlpha(false, 0.0f); }

void TweenHandler::MoveToObj(glm::vec2 pos) {
    if (m_rect) m_rect->anchoredPosition = pos;
}

void TweenHandler::ChangeVal(float newVal) {
    if (picture_) picture_->fillAmount = newVal;
}

void TweenHandler::DecreaseBlur(float _val) { SetMaterialFloat("_MotionBlurDist", _val); }
void TweenHandler::DecreaseFlash(float _val) { SetMaterialFloat("_Glow", _val); }
void TweenHandler::DecreaseGlitch(float _val) { SetMaterialFloat("_GlitchAmount", _val); }

// Reached by name through Invoke, so renaming it means changing both Invoke calls and its
// registration together. Nothing raises the glow beforehand: the jump to 3 is the flash, and the
// tween is its fading. It uses the element's loopType, so a looping element flashes repeatedly.
void TweenHandler::CallFlashEffect() {
    HashTween::ValueTo(gameObject(), kFlashGlow, 0.0f,
                       {.time = kFlashTime,
                        .easeType = kFlashEase,
                        .loopType = loopType,
                        .receiver = this,
                        .onUpdate = "DecreaseFlash"});
}

void TweenHandler::SetMaterialFloat(const char* name, float value) {
    // Without a picture there is no material: the motion plays without the shader's effect.
    if (mat && picture_) mat->SetFloat(name, value);
}

// The reference is resolved on every call, because a tween can still deliver values after the
// label or the picture is gone.
void TweenHandler::SetAlpha(bool text, float alpha) {
    if (text) {
        if (Text* label = label_.Get()) label->color.a = alpha;
    } else if (UiImage* picture = picture_.Get()) {
        picture->color.a = alpha;
    }
}

// Gives a fade its starting alpha. The 0 for a missing label or picture is harmless, since
// SetAlpha then ignores the tween's values.
float TweenHandler::Alpha(bool text) const {
    if (text) return label_ ? label_->color.a : 0.0f;
    return picture_ ? picture_->color.a : 0.0f;
}

void TweenHandler::ShowPicture(bool shown) {
    if (UiImage* picture = picture_.Get()) picture->SetEnabled(shown);
}

// The numbers repeat those of the enumerators in the class, so a new effect has to be added in
// both places.
KT_ENUM(TweenHandler::e_EffectType, {"Slide", 0}, {"Scale", 1}, {"AlphaFade", 2}, {"ImageFill", 3},
        {"Scale_X", 4}, {"Scale_Y", 5}, {"Punch", 6}, {"SpreadFlash", 7}, {"GlitchGlow", 8})
KT_ENUM(TweenHandler::e_SlideFrom, {"None", 0}, {"Left", 1}, {"Right", 2}, {"Up", 3}, {"Down", 4})

KT_COMPONENT(TweenHandler) {
    t.Field("m_EffectType", &TweenHandler::m_EffectType);
    t.Field("mb_WithAlphaFade", &TweenHandler::mb_WithAlphaFade);
    t.Field("mb_isBG", &TweenHandler::mb_isBG);
    t.Field("mb_NeedRotation", &TweenHandler::mb_NeedRotation);
    t.Field("m_SlideFrom", &TweenHandler::m_SlideFrom);
    t.Field("effectType", &TweenHandler::effectType);
    t.Field("loopType", &TweenHandler::loopType);
    t.Field("mf_AlphaVal", &TweenHandler::mf_AlphaVal);
    t.Field("mf_Time", &TweenHandler::mf_Time);
    t.Field("mf_Delay", &TweenHandler::mf_Delay);
    t.Field("mf_RevDelay", &TweenHandler::mf_RevDelay);
    t.Field("mf_XVal", &TweenHandler::mf_XVal);
    t.Field("mf_YVal", &TweenHandler::mf_YVal);
    t.Field("mf_FillVal", &TweenHandler::mf_FillVal);
    t.Field("mb_IsText", &TweenHandler::mb_IsText);
    // A value from data is overwritten at enabling by AlphaFade or mb_WithAlphaFade when the
    // component to fade is present.
    t.Field("mc_Originalcolor", &TweenHandler::mc_Originalcolor);
    t.Operation("Call_Anim", &TweenHandler::Call_Anim);
    t.Operation("Reverse_Anim", &TweenHandler::Reverse_Anim);
    // The tweens and Invoke find the methods from here on by these strings, which must stay equal
    // to the onUpdate, onComplete and Invoke names used above.
    t.Operation("TextFade", &TweenHandler::TextFade);
    t.Operation("SpriteFade", &TweenHandler::SpriteFade);
    t.Operation("OnTextFadeComplete", &TweenHandler::OnTextFadeComplete);
    t.Operation("OnSpriteFadeComplete", &TweenHandler::OnSpriteFadeComplete);
    t.Operation("OnTextFadeReverseComplete", &TweenHandler::OnTextFadeReverseComplete);
    t.Operation("OnSpriteFadeReverseComplete", &TweenHandler::OnSpriteFadeReverseComplete);
    t.Operation("ChangeVal", &TweenHandler::ChangeVal);
    t.Operation("DecreaseBlur", &TweenHandler::DecreaseBlur);
    t.Operation("DecreaseFlash", &TweenHandler::DecreaseFlash);
    t.Operation("DecreaseGlitch", &TweenHandler::DecreaseGlitch);
    t.Operation("CallFlashEffect", &TweenHandler::CallFlashEffect);
    // Takes a glm::vec2 and not a float, hence the separate registration.
    RegisterVec2Receiver<TweenHandler>("MoveToObj", &TweenHandler::MoveToObj);
}

} // namespace kt
