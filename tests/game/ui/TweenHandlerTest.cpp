// Animated interface elements: the start pose each effect takes when enabled, the property each
// entrance and exit tween drives with its duration and delay, the glow flash's schedule, background
// pictures, and entrances and exits called over each other. Linear ease (21) on a 0.05 s clock.
#include "ScratchFile.h"
#include "engine/ui/UiTestWorld.h"

#include "engine/core/Find.h"
#include "engine/scene/SceneManager.h"
#include "game/ui/TweenHandlerReplay.h"

#include "engine/core/Transform.h"
#include "engine/tween/HashTween.h"
#include "engine/ui/Text.h"
#include "game/ui/SetInitials.h"
#include "game/ui/TweenHandler.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kt::test {
namespace {

using Effect = TweenHandler::e_EffectType;
using Side = TweenHandler::e_SlideFrom;

constexpr double kDt = 0.05;
constexpr glm::vec2 kHome{100.0f, 40.0f};

struct Animated {
    TweenHandler* handler = nullptr;
    UiImage* picture = nullptr;
    Text* label = nullptr;
    RectTransform* rect = nullptr;

    Transform& transform() const { return handler->transform(); }
    float Alpha() const { return label ? label->color.a : picture->color.a; }
    float Material(const char* name) const { return picture->material.GetFloat(name); }
};

class TweenHandlerWorld : public UiWorld {
public:
    // An element at kHome (its SetInitials too) with a picture, or a text label instead; `configure`
    // sets the handler's fields before it is first enabled.
    Animated Make(Effect effect, const std::function<void(TweenHandler&)>& configure = {},
                  bool text = false) {
        GameObject* object = GameObject::Create("element");
        object->SetActive(false);
        object->transform().SetParent(&canvasObject->transform(), false);
        Animated e;
        e.rect = object->AddComponent<RectTransform>();
        e.rect->anchoredPosition = kHome;
        e.rect->sizeDelta = {200, 80};
        if (text)
            e.label = object->AddComponent<Text>();
        else
            e.picture = object->AddComponent<UiImage>();
        object->AddComponent<SetInitials>()->CurrentPos = kHome;
        e.handler = object->AddComponent<TweenHandler>();
        e.handler->m_EffectType = effect;
        e.handler->effectType = 21;
        e.handler->mf_Time = 1.0f;
        e.handler->mf_Delay = 0.5f;
        e.handler->mf_AlphaVal = 0.8f;
        e.handler->mb_IsText = text;
        if (configure) configure(*e.handler);
        object->SetActive(true);
        return e;
    }
    void Advance(double seconds) { engine.RunFrames(static_cast<int>(std::lround(seconds / kDt)), kDt); }
};

using Read = std::function<float(const Animated&)>;
const Read kAnchoredX = [](const Animated& e) { return e.rect->anchoredPosition.x; };
const Read kAnchoredY = [](const Animated& e) { return e.rect->anchoredPosition.y; };
const Read kScaleX = [](const Animated& e) { return e.transform().localScale().x; };
const Read kScaleY = [](const Animated& e) { return e.transform().localScale().y; };
const Read kScaleZ = [](const Animated& e) { return e.transform().localScale().z; };
const Read kLocalX = [](const Animated& e) { return e.transform().localPosition().x; };
const Read kLocalZ = [](const Animated& e) { return e.transform().localPosition().z; };
const Read kAlpha = [](const Animated& e) { return e.Alpha(); };
const Read kFill = [](const Animated& e) { return e.picture->fillAmount; };
const Read kBlur = [](const Animated& e) { return e.Material("_MotionBlurDist"); };
const Read kGlow = [](const Animated& e) { return e.Material("_Glow"); };
const Read kGlitch = [](const Animated& e) { return e.Material("_GlitchAmount"); };

// A property looked at in the start pose and at two moments after the call (seconds).
struct Sample {
    double at;
    float value;
};
struct Row {
    const char* name;
    Effect effect;
    Side side = Side::None;
    bool text = false;
    Read read;
    float start;
    Sample mid, end;
};

void Check(const Row& row, bool entrance, const std::function<void(TweenHandler&)>& configure = {}) {
    SCOPED_TRACE(row.name);
    TweenHandlerWorld world;
    const Animated e = world.Make(
        row.effect,
        [&](TweenHandler& h) {
            h.m_SlideFrom = row.side;
            if (configure) configure(h);
        },
        row.text);
    world.Frame(); // laid out and drawn once in the start pose
    if (!entrance) {
        e.handler->Call_Anim();
        world.Advance(5.0); // entered, whatever the row's duration
    }
    EXPECT_NEAR(row.read(e), row.start, 1e-3f) << "before the call";
    entrance ? e.handler->Call_Anim() : e.handler->Reverse_Anim();
    world.Advance(row.mid.at);
    EXPECT_NEAR(row.read(e), row.mid.value, 1e-3f) << "at " << row.mid.at << " s";
    world.Advance(row.end.at - row.mid.at);
    EXPECT_NEAR(row.read(e), row.end.value, 1e-3f) << "at " << row.end.at << " s";
}

TEST(TweenHandler, EachEntranceDrivesItsPropertyFromTheStartPoseAfterTheDelay) {
    // mf_Time 1, mf_Delay 0.5, mf_AlphaVal 0.8, home (100, 40); the fades last 0.9 s, the blur starts
    // 0.25 s late and the glitch lasts 1.5 s.
    // clang-format off
    const Row rows[] = {
        {"Slide Left: anchored x", Effect::Slide, Side::Left, false, kAnchoredX, -1500, {1.0, -700}, {1.5, 100}},
        {"Slide Right: anchored x", Effect::Slide, Side::Right, false, kAnchoredX, 1500, {1.0, 800}, {1.5, 100}},
        {"Slide Up: anchored y", Effect::Slide, Side::Up, false, kAnchoredY, 1500, {1.0, 770}, {1.5, 40}},
        {"Slide Down: anchored y", Effect::Slide, Side::Down, false, kAnchoredY, -1500, {1.0, -730}, {1.5, 40}},
        {"Slide None stays", Effect::Slide, Side::None, false, kAnchoredX, 100, {1.0, 100}, {1.5, 100}},
        {"Scale: x", Effect::Scale, Side::None, false, kScaleX, 0, {1.0, 0.5f}, {1.5, 1}},
        {"Scale: z stays 0", Effect::Scale, Side::None, false, kScaleZ, 0, {1.0, 0}, {1.5, 0}},
        {"AlphaFade picture", Effect::AlphaFade, Side::None, false, kAlpha, 0, {0.95, 0.4f}, {1.4, 0.8f}},
        {"AlphaFade text", Effect::AlphaFade, Side::None, true, kAlpha, 0, {0.95, 0.4f}, {1.4, 0.8f}},
        {"ImageFill: to 0.01", Effect::ImageFill, Side::None, false, kFill, 1, {1.0, 0.505f}, {1.5, 0.01f}},
        {"Scale_X: x", Effect::Scale_X, Side::None, false, kScaleX, 0, {1.0, 0.5f}, {1.5, 1}},
        {"Scale_X: y stays", Effect::Scale_X, Side::None, false, kScaleY, 1, {1.0, 1}, {1.5, 1}},
        {"Scale_Y: y", Effect::Scale_Y, Side::None, false, kScaleY, 0, {1.0, 0.5f}, {1.5, 1}},
        {"Punch: scale", Effect::Punch, Side::None, false, kScaleX, 2, {1.0, 1.5f}, {1.5, 1}},
        {"Punch: depth", Effect::Punch, Side::None, false, kLocalZ, 1000, {1.0, 500}, {1.5, 0}},
        {"SpreadFlash: local x", Effect::SpreadFlash, Side::None, false, kLocalX, 0, {1.0, 50}, {1.5, 100}},
        {"SpreadFlash: blur", Effect::SpreadFlash, Side::None, false, kBlur, 2, {1.0, 1.5f}, {1.75, 0}},
        {"GlitchGlow: depth", Effect::GlitchGlow, Side::None, false, kLocalZ, 1000, {1.0, 500}, {1.5, 0}},
        {"GlitchGlow: glitch", Effect::GlitchGlow, Side::None, false, kGlitch, 0, {1.25, 10}, {2.0, 0}},
        // The flash counts from the call, not from the end of the delay: 3 to 0 in 0.3 s, quartic
        // in-out (half-way at half the time).
        {"SpreadFlash: glow at 0.2 s", Effect::SpreadFlash, Side::None, false, kGlow, 0, {0.35, 1.5f}, {0.5, 0}},
        {"GlitchGlow: glow at 0.35 s", Effect::GlitchGlow, Side::None, false, kGlow, 0, {0.5, 1.5f}, {0.65, 0}},
    };
    // clang-format on
    for (const Row& row : rows)
        Check(row, true);
}

TEST(TweenHandler, ExitsLeaveFromTheEnteredPose) {
    // Entered first; then the exit. mf_RevDelay 0.3, mf_FillVal 0.6.
    const auto configure = [](TweenHandler& h) {
        h.mf_RevDelay = 0.3f;
        h.mf_FillVal = 0.6f;
    };
    // clang-format off
    const Row rows[] = {
        {"Slide Left: no delay", Effect::Slide, Side::Left, false, kAnchoredX, 100, {0.5, -700}, {1.0, -1500}},
        {"Slide Up", Effect::Slide, Side::Up, false, kAnchoredY, 40, {0.5, 770}, {1.0, 1500}},
        {"AlphaFade text: after mf_RevDelay, to 0", Effect::AlphaFade, Side::None, true, kAlpha, 0.8f, {0.8, 0.4f}, {1.3, 0}},
        {"ImageFill: from mf_FillVal", Effect::ImageFill, Side::None, false, kFill, 0.01f, {0.5, 0.3f}, {1.0, 0}},
        {"Scale_X: after mf_Delay", Effect::Scale_X, Side::None, false, kScaleX, 1, {1.0, 0.5f}, {1.5, 0}},
        {"Scale_Y: after mf_Delay", Effect::Scale_Y, Side::None, false, kScaleY, 1, {1.0, 0.5f}, {1.5, 0}},
        {"Punch stays", Effect::Punch, Side::None, false, kScaleX, 1, {0.5, 1}, {1.0, 1}},
        {"SpreadFlash stays", Effect::SpreadFlash, Side::None, false, kLocalX, 100, {0.5, 100}, {1.0, 100}},
        {"GlitchGlow stays", Effect::GlitchGlow, Side::None, false, kLocalZ, 0, {0.5, 0}, {1.0, 0}},
    };
    // clang-format on
    for (const Row& row : rows)
        Check(row, false, configure);

    // The Scale exit takes 0.1 s, linear, whatever the duration and ease.
    Check({"Scale: 0.1 s linear", Effect::Scale, Side::None, false, kScaleX, 1, {0.05, 0.5f}, {0.1, 0}},
          false, [](TweenHandler& h) {
              h.mf_Time = 3.0f;
              h.effectType = 26; // back in: would dip below 1 first
          });
}

TEST(TweenHandler, APictureFadeOutHeadsForTheRecordedAlphaThenVanishes) {
    // The picture's alpha at enable time (0.5) is where the exit fade heads, from the entered 0.8;
    // the completion then sets 0. The same for an alpha fade riding along another effect.
    for (const bool alongside : {false, true}) {
        SCOPED_TRACE(alongside ? "mb_WithAlphaFade" : "AlphaFade");
        TweenHandlerWorld world;
        const Animated e = world.Make(alongside ? Effect::Scale : Effect::AlphaFade, [&](TweenHandler& h) {
            h.mb_WithAlphaFade = alongside;
            h.mf_Delay = 0.0f;
        });
        EXPECT_FLOAT_EQ(e.handler->mc_Originalcolor.a, 1.0f);
        e.picture->color.a = 0.5f;
        e.handler->gameObject().SetActive(false);
        e.handler->gameObject().SetActive(true);
        EXPECT_FLOAT_EQ(e.handler->mc_Originalcolor.a, 0.5f);
        EXPECT_FLOAT_EQ(e.Alpha(), 0.0f);
        e.handler->Call_Anim();
        world.Advance(0.45); // half of mf_Time - 0.1
        EXPECT_NEAR(e.Alpha(), 0.4f, 1e-3f);
        world.Advance(0.45);
        EXPECT_NEAR(e.Alpha(), 0.8f, 1e-3f);
        e.handler->Reverse_Anim();
        world.Advance(0.5);
        EXPECT_NEAR(e.Alpha(), 0.65f, 1e-3f);
        world.Advance(0.5);
        EXPECT_FLOAT_EQ(e.Alpha(), 0.0f);
    }
}

TEST(TweenHandler, AFadeShorterThanItsTenthOfASecondCompletesAtOnce) {
    // mf_Time 0.05: the fade's duration comes to -0.05 s, so it ends at its first step.
    TweenHandlerWorld world;
    const Animated e = world.Make(Effect::AlphaFade, [](TweenHandler& h) {
        h.mf_Time = 0.05f;
        h.mf_Delay = 0.0f;
    });
    e.handler->Call_Anim();
    world.Advance(kDt);
    EXPECT_FLOAT_EQ(e.Alpha(), 0.8f);
    EXPECT_EQ(HashTween::Count(e.handler->gameObject()), 0);
}

TEST(TweenHandler, ABackgroundIsShownAndHiddenTheMomentItIsCalled) {
    TweenHandlerWorld world;
    const Animated e = world.Make(Effect::Scale, [](TweenHandler& h) {
        h.mb_isBG = true;
        h.mf_Delay = 2.0f;
    });
    EXPECT_FALSE(e.picture->enabled());
    e.handler->Call_Anim();
    EXPECT_TRUE(e.picture->enabled());
    world.Advance(0.5);
    e.handler->Reverse_Anim();
    EXPECT_FALSE(e.picture->enabled());
}

TEST(TweenHandler, AnEntranceDuringTheExitStartsFromWhereTheElementIs) {
    TweenHandlerWorld world;
    const Animated e = world.Make(Effect::Slide, [](TweenHandler& h) {
        h.m_SlideFrom = Side::Left;
        h.mf_Delay = 0.0f;
    });
    e.handler->Call_Anim();
    world.Advance(1.0);
    e.handler->Reverse_Anim();
    world.Advance(0.5);
    ASSERT_NEAR(e.rect->anchoredPosition.x, -700.0f, 1e-3f);
    // The exit stops; the entrance runs from -700 back home.
    e.handler->Call_Anim();
    world.Advance(0.5);
    EXPECT_NEAR(e.rect->anchoredPosition.x, -300.0f, 1e-3f);
    world.Advance(0.5);
    EXPECT_NEAR(e.rect->anchoredPosition.x, 100.0f, 1e-3f);
}

TEST(TweenHandler, AnExitDuringTheEntranceRunsBesideItAndWritesLast) {
    // Both tweens of the anchored position keep running; the exit was made later, so its value is
    // the one left each frame.
    TweenHandlerWorld world;
    const Animated e = world.Make(Effect::Slide, [](TweenHandler& h) {
        h.m_SlideFrom = Side::Left;
        h.mf_Delay = 0.0f;
    });
    e.handler->Call_Anim();
    world.Advance(0.5); // at -700
    e.handler->Reverse_Anim();
    EXPECT_EQ(HashTween::Count(e.handler->gameObject()), 3); // the entrance's move and scale, the exit
    world.Advance(0.5);
    EXPECT_NEAR(e.rect->anchoredPosition.x, -1100.0f, 1e-3f);
    world.Advance(0.5);
    EXPECT_NEAR(e.rect->anchoredPosition.x, -1500.0f, 1e-3f);
}

TEST(TweenHandler, TheShaderEffectsOfAnElementWithoutAPictureAreLeftOut) {
    // A text label has no picture material: the motion plays, no material float is written.
    for (const Effect effect : {Effect::SpreadFlash, Effect::GlitchGlow}) {
        SCOPED_TRACE(static_cast<int>(effect));
        TweenHandlerWorld world;
        const Animated e = world.Make(effect, {}, /*text=*/true);
        EXPECT_EQ(e.handler->mat, nullptr);
        e.handler->Call_Anim();
        world.Advance(2.0);
        EXPECT_NEAR(e.transform().localPosition().x, 100.0f, 1e-3f);
        EXPECT_NEAR(e.transform().localPosition().z, 0.0f, 1e-3f);
        for (const char* name : {"_MotionBlurDist", "_Glow", "_GlitchAmount"})
            EXPECT_EQ(e.label->material.GetFloat(name), 0.0f) << name;
    }
}

TEST(TweenHandler, ReEnablingKeepsTheHomeOfASpreadFlash) {
    // Enabled again in its start pose (x 0), the element still enters to where it was laid out.
    TweenHandlerWorld world;
    const Animated e = world.Make(Effect::SpreadFlash, [](TweenHandler& h) { h.mf_Delay = 0.0f; });
    world.Frame();
    e.handler->gameObject().SetActive(false);
    e.handler->gameObject().SetActive(true);
    e.handler->Call_Anim();
    world.Advance(1.0);
    EXPECT_NEAR(e.transform().localPosition().x, 100.0f, 1e-3f);
    world.Frame();
    EXPECT_NEAR(e.rect->anchoredPosition.x, 100.0f, 1e-3f);
}

TEST(TweenHandlerGallery, EveryEffectEntersOnStartAndReplays) {
    EngineOptions options = Options();
    options.contentDir = std::string(KICKTURN_TEST_DATA) + "/../../content";
    Engine engine(options);
    const ScratchFile scene("kickturn-gallery-tweens", R"({"objects": [{"template": "gallery_tweens"}]})");
    const Status loaded = engine.scenes().LoadNow(scene.path());
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const std::vector<TweenHandler*> elements = FindObjectsOfType<TweenHandler>();
    ASSERT_EQ(elements.size(), 15u); // the backdrop and fourteen labelled elements
    const auto at = [&](std::string_view name) {
        for (TweenHandler* h : elements)
            if (h->gameObject().name() == name) return h;
        ADD_FAILURE() << name;
        return elements.front();
    };
    const auto slideX = [&] { return at("Slide Left")->m_rect->anchoredPosition.x; };

    engine.RunFrames(60, kDt); // 3 s
    EXPECT_NEAR(slideX(), -660.0f, 1e-3f);
    EXPECT_NEAR(at("SpreadFlash")->transform().localPosition().x, -660.0f, 1e-3f);
    EXPECT_NEAR(at("GlitchGlow")->transform().localPosition().z, 0.0f, 1e-3f);
    EXPECT_TRUE(at("Backdrop")->gameObject().GetComponent<UiImage>()->enabled());

    auto* show = FindObjectOfType<TweenHandlerReplay>();
    ASSERT_NE(show, nullptr);
    show->Exit();
    engine.RunFrames(60, kDt);
    EXPECT_NEAR(slideX(), -1500.0f, 1e-3f);
    EXPECT_FALSE(at("Backdrop")->gameObject().GetComponent<UiImage>()->enabled());
    show->Replay();
    EXPECT_TRUE(at("Backdrop")->gameObject().GetComponent<UiImage>()->enabled());
    engine.RunFrames(60, kDt);
    EXPECT_NEAR(slideX(), -660.0f, 1e-3f);
}

} // namespace
} // namespace kt::test
