// An animated interface element: one of nine entrance effects, played by the hashtable-style tweens
// (engine/tween/HashTween.h) with the element's own duration, delay, ease code and loop code.
//
// Enabling the element puts it into its start pose (off-screen, scaled to nothing, transparent, ...);
// `Call_Anim` plays the entrance back to the element's home values and `Reverse_Anim` the exit. A page
// (PageAnimHandler) calls them on all of its elements at once; the delays stagger them.
//
// The picture is the UiImage on the element's object, the text label its Text. `SpreadFlash` and
// `GlitchGlow` also drive the picture's material floats "_MotionBlurDist", "_Glow" and
// "_GlitchAmount"; on an element without a picture those writes are left out and the motion plays
// alone. Two tweens of one property (an exit called during the entrance) both run: they are stepped in
// the order they were made, so the later one writes last. See docs/interface-tweens.md for every
// effect's tweens.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

#include <glm/vec2.hpp>

namespace kt {

class RectTransform;
class Text;
class UiImage;
class UiMaterial;

class TweenHandler : public Component {
public:
    enum class e_EffectType {
        Slide = 0,
        Scale = 1,
        AlphaFade = 2,
        ImageFill = 3,
        Scale_X = 4,
        Scale_Y = 5,
        Punch = 6,
        SpreadFlash = 7,
        GlitchGlow = 8,
    };
    enum class e_SlideFrom { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

    e_EffectType m_EffectType = e_EffectType::Slide;
    bool mb_WithAlphaFade = false; // fade the picture's alpha in on entrance and out on exit as well
    bool mb_isBG = false;          // the picture is a background: hidden until the entrance, hidden at exit
    bool mb_NeedRotation = false;  // kept for data; no animation reads it
    e_SlideFrom m_SlideFrom = e_SlideFrom::None;
    int effectType = 0;       // ease code of the effect's tweens (engine/tween/Ease.h)
    int loopType = 0;         // 0 once, 1 loop, 2 ping-pong, where the effect's tweens take one
    float mf_AlphaVal = 1.0f; // alpha the fade-ins reach
    float mf_Time = 0.5f;     // seconds
    float mf_Delay = 0.0f;    // seconds before the entrance
    float mf_RevDelay = 0.0f; // seconds before the exit fade of an AlphaFade element
    float mf_XVal = 0.0f;     // kept for data; no animation reads it
    float mf_YVal = 0.0f;     // kept for data; no animation reads it
    float mf_FillVal = 1.0f;  // fill amount the ImageFill exit starts from
    bool mb_IsText = false;   // AlphaFade: fade the text label rather than the picture

    // Recorded when the element is enabled.
    Color mc_Originalcolor{1.0f, 1.0f, 1.0f, 1.0f};
    RectTransform* m_rect = nullptr;
    glm::vec2 mv_PosVec{0.0f}; // Slide: the home anchored position, from the element's SetInitials
    float _fXPos = 0.0f;       // SpreadFlash: the local x the element was laid out at (first enabling)
    UiMaterial* mat = nullptr; // the picture's material, or nullptr without a picture

    void OnEnable() override;

    void Call_Anim();
    void Reverse_Anim();

    // Set the alpha of the text label's or the picture's colour, keeping its r, g, b.
    void TextFade(float value);
    void SpriteFade(float value);
    // Alpha mf_AlphaVal at the end of a fade-in, 0 at the end of a fade-out.
    void OnTextFadeComplete();
    void OnSpriteFadeComplete();
    void OnTextFadeReverseComplete();
    void OnSpriteFadeReverseComplete();

    // Receivers of the tweens' values.
    void MoveToObj(glm::vec2 pos);
    void ChangeVal(float newVal);
    void DecreaseBlur(float _val);
    void DecreaseFlash(float _val);
    void DecreaseGlitch(float _val);
    // The glow flash: "_Glow" from 3 to 0 in 0.3 s; scheduled by name after the entrance starts.
    void CallFlashEffect();

private:
    void StartPose();
    void SetMaterialFloat(const char* name, float value);
    void SetAlpha(bool text, float alpha);
    float Alpha(bool text) const;
    void ShowPicture(bool shown);

    Ref<UiImage> picture_;
    Ref<Text> label_;
    bool homeRecorded_ = false;
};

} // namespace kt
