// The fluent tweens: their clock (frame timing, delay, loops, real time), every kind of property,
// relative moves that add up, shakes, sequences, kill and complete by target, and targets that die.
#include "TestEngine.h"
#include "TestMath.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kt {
namespace {

// Frames of 0.05 s land on the times the tests look at.
constexpr double kDt = 0.05;

// Rounds to the nearest whole frame, because a quotient such as 0.55 / 0.05 need not come out as
// exactly 11 in doubles and truncating it could lose a frame. A time that is no multiple of dt is
// therefore not met exactly: 0.02 s at 0.05 s a frame runs no frame at all.
void Advance(Engine& engine, double seconds, double dt = kDt) {
    engine.RunFrames(static_cast<int>(std::lround(seconds / dt)), dt);
}

// Properties that belong to no engine component, tweened through accessors.
class TweenedThing : public Component {
public:
    float value = 0.0f;
    glm::vec2 point{0.0f};
    Color color{0.2f, 0.4f, 0.6f, 1.0f};
    std::string text;
};

// The accessors capture a copy of the component's address, so they don't depend on the reference
// parameter, which is gone when the first step runs. The component is also passed as the target,
// which is what lets the tests stop the tween through it or by destroying it. Linear easing makes
// the expected values plain fractions: 0.25 s into 1 s from 0 to 1 is 0.25. The handle is
// returned, so callers can go on chaining loops and callbacks.
Tween TweenValue(TweenedThing& thing, float to, float duration) {
    TweenedThing* p = &thing;
    return Tweens::To(
               thing, [p] { return p->value; }, [p](float v) { p->value = v; }, to, duration)
        .SetEase(Ease::Linear);
}

// The members are initialised in the order they are declared, and each initialiser relies on the
// ones before it: the engine has to exist before the object is created, and the object before its
// transform and component are taken. Keep that order when adding members. Tests that loop over
// cases build a further engine of their own for each case.
class FluentTweens : public ::testing::Test {
protected:
    Engine engine{test::Options()};
    GameObject* object = GameObject::Create("mover");
    Transform& t = object->transform();
    TweenedThing* thing = object->AddComponent<TweenedThing>();
    // The qualification is needed: inside the class the plain name finds this member and hides the
    // free function.
    void Advance(double seconds, double dt = kDt) { kt::Advance(engine, seconds, dt); }
};

// ---- The clock ------------------------------------------------------------------------------------

class TweenClockProbe : public Component {
public:
    // Entries read "what@frame", so one comparison checks the order of the callbacks as well as
    // the frame each came in.
    std::vector<std::string> marks;
    void Mark(const char* what) {
        marks.push_back(std::string(what) + "@" + std::to_string(Time::frameCount()));
    }
    void MarkInvoke() { Mark("invoke"); }
    // All three wait the same 0.5 s and are made in the same call, so any difference in their
    // marks comes from how they are scheduled. The delayed call is made before the scale tween,
    // and the test expects their marks in that order.
    void Start() override {
        Tweens::DelayedCall(0.5f, [this] { Mark("delayed call"); });
        Tweens::Scale(transform(), 2.0f, 0.5f).OnComplete([this] { Mark("tween"); });
        Invoke("MarkInvoke", 0.5);
    }
};

// Invoke is given the operation's name as a string, so the method has to be registered under that
// same string.
KT_COMPONENT(TweenClockProbe) { t.Operation("MarkInvoke", &TweenClockProbe::MarkInvoke); }

TEST(TweenClock, CountsFromTheFrameItIsMadeInLikeADelayedOperation) {
    // Made in Start on frame 1; 0.5 s of game time later is frame 26, or 51 at half speed.
    for (const double timeScale : {1.0, 0.5}) {
        SCOPED_TRACE(timeScale);
        Engine engine(test::Options());
        Time::SetTimeScale(timeScale);
        auto* probe = GameObject::Create("probe")->AddComponent<TweenClockProbe>();
        // At 0.02 s a frame, 0.5 s is 25 frames, which counted from frame 1 gives 26. At half
        // speed a frame is worth 0.01 s, so it takes 50 frames and ends on 51. Running 60 covers
        // both.
        engine.RunFrames(60, 0.02);
        const std::string at = std::to_string(timeScale == 1.0 ? 26 : 51);
        // In the frame the tweens (stepped after the updates, in the order they were made) come before
        // the frame's delayed operations.
        EXPECT_EQ(probe->marks,
                  (std::vector<std::string>{"delayed call@" + at, "tween@" + at, "invoke@" + at}));
    }
}

TEST_F(FluentTweens, DelayWaitsAndTheStartIsReadWhenItHasPassed) {
    t.SetLocalPosition({0.0f, 0.0f, 0.0f});
    int starts = 0;
    Tweens::MoveLocalX(t, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
    Advance(0.25);
    t.SetLocalPosition({5.0f, 0.0f, 0.0f}); // moved by someone else during the delay
    // The clock now stands at 0.45 s, one frame short of the delay's end, so neither the position
    // nor the start callback may have been touched.
    Advance(0.2);
    EXPECT_EQ(t.localPosition().x, 5.0f);
    EXPECT_EQ(starts, 0);
    Advance(0.55); // 0.5 s into the tween proper
    EXPECT_EQ(starts, 1);
    // Halfway from the 5 found when the delay ended to the target 1 is 3. A start value read when
    // the tween was made would have been 0 and would give 0.5 here.
    EXPECT_NEAR(t.localPosition().x, 3.0f, 1e-5f);
    Advance(0.5);
    // Compared without a tolerance: the last step has to land on the end value itself, not on a
    // sum of steps close to it.
    EXPECT_EQ(t.localPosition().x, 1.0f);
    EXPECT_FALSE(Tweens::IsTweening(t));
}

TEST_F(FluentTweens, LoopsRestartOrYoyoAndCompleteAfterTheLastPass) {
    // A linear tween of a value from 0 to 1 over 1 s, looked at after the times given.
    struct Case {
        // The total number of passes, the first included; -1 repeats without end.
        int loops;
        LoopType type;
        // Times count from the start of the tween and must ascend, since the loop below advances
        // by the difference from the previous one.
        std::vector<std::pair<double, float>> samples; // (seconds, value)
        bool endsAfter3s;
    };
    // In a yoyo every second pass runs backward: 1.25 s is 0.25 into the second pass, so the value
    // is 0.75, and two passes end at 0 while three end at 1. At 10.25 s ten passes are done and
    // the eleventh runs forward, giving 0.25; at 11.25 s the next one runs backward, giving 0.75.
    // A restarting tween that ends at 2.0 s stays at 1 and does not jump back to 0.
    const std::vector<Case> cases = {
        {2, LoopType::Restart, {{0.5, 0.5f}, {1.25, 0.25f}, {2.0, 1.0f}}, true},
        {2, LoopType::Yoyo, {{0.5, 0.5f}, {1.25, 0.75f}, {2.0, 0.0f}}, true},
        {3, LoopType::Yoyo, {{1.25, 0.75f}, {2.25, 0.25f}, {3.0, 1.0f}}, true},
        {-1, LoopType::Yoyo, {{1.25, 0.75f}, {10.25, 0.25f}, {11.25, 0.75f}}, false},
        {-1, LoopType::Restart, {{1.25, 0.25f}, {10.5, 0.5f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
        Engine fresh(test::Options());
        auto* holder = GameObject::Create("holder")->AddComponent<TweenedThing>();
        int completions = 0;
        const Tween tween =
            TweenValue(*holder, 1.0f, 1.0f).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
        double now = 0.0;
        for (const auto& [at, value] : c.samples) {
            // The qualified name picks the free function, because the fixture's own Advance hides
            // it and would step the fixture's engine instead of this one.
            kt::Advance(fresh, at - now);
            now = at;
            EXPECT_NEAR(holder->value, value, 1e-5f) << "at " << at << " s";
        }
        // Brings every case to at least 3.5 s, past the longest finite one. Samples ending at 2.0
        // s get 1.5 s more, and those ending at 10.5 s get just the extra 0.5 s.
        kt::Advance(fresh, std::max(0.0, 3.0 - now) + 0.5);
        EXPECT_EQ(tween.IsPlaying(), !c.endsAfter3s);
        // One call for the whole tween, not one for each pass.
        EXPECT_EQ(completions, c.endsAfter3s ? 1 : 0);
    }
}

TEST_F(FluentTweens, RealTimeTweensIgnoreTheTimeScale) {
    // SetUpdate(true) puts this tween on real time; the value tween below stays on game time for
    // comparison.
    Tweens::MoveLocalX(t, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    const Tween scaled = TweenValue(*thing, 1.0f, 1.0f);
    // With game time stopped, ten frames still bring 0.5 s of real time: the move gets halfway
    // while the value stays at its start.
    Time::SetTimeScale(0.0);
    Advance(0.5);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-5f);
    EXPECT_EQ(thing->value, 0.0f);
    Time::SetTimeScale(0.5);
    Advance(0.5);
    EXPECT_EQ(t.localPosition().x, 1.0f);
    // The second half second at scale 0.5 is 0.25 s of game time, so the scaled tween is a quarter
    // through when the other one is done.
    EXPECT_NEAR(thing->value, 0.25f, 1e-5f);
    EXPECT_TRUE(scaled.IsPlaying());
}

// ---- What tweens drive ----------------------------------------------------------------------------

TEST(FluentTweenKinds, EachKindDrivesItsPropertyToItsEnd) {
    // A child at local (1, 0, 0) of a parent at (10, 0, 0), with an audio source and accessor values;
    // every tween linear over 1 s, looked at after 0.5 s and 1 s.
    struct Scene {
        // What a case may drive or read; it is rebuilt for each case from that case's own engine.
        Transform* t;
        AudioSource* audio;
        TweenedThing* thing;
    };
    using Make = std::function<Tween(Scene&)>;
    using Read = std::function<glm::vec4(Scene&)>;
    // Every reader packs its property into four components, unused ones zero, so that one
    // comparison loop serves positions, directions, colours and single numbers.
    const Read local = [](Scene& s) { return glm::vec4(s.t->localPosition(), 0.0f); };
    const Read world = [](Scene& s) { return glm::vec4(s.t->position(), 0.0f); };
    const Read scale = [](Scene& s) { return glm::vec4(s.t->localScale(), 0.0f); };
    const Read forward = [](Scene& s) { return glm::vec4(s.t->forward(), 0.0f); };
    const Read color = [](Scene& s) {
        const Color c = s.thing->color;
        return glm::vec4(c.r, c.g, c.b, c.a);
    };
    // These build accessors for a given scene. The init-capture copies the component pointer, so
    // the accessors keep no reference to the Scene struct.
    const auto getColor = [](Scene& s) { return [p = s.thing] { return p->color; }; };
    const auto setColor = [](Scene& s) { return [p = s.thing](const Color& c) { p->color = c; }; };
    struct Case {
        const char* name;
        Make make;
        Read read;
        // Expected readings at 0.5 s and at 1 s.
        glm::vec4 mid, end;
    };
    // The sine and cosine of 45 degrees, about 0.7071. With a turn of a degrees about y, forward
    // is (sin a, 0, cos a), so half of 90 degrees gives (h, 0, h). RotateBy 270 stands at 135
    // degrees halfway, which is (h, 0, -h); a turn taking the shorter way round would be at -45
    // degrees and show (-h, 0, h).
    const float h = std::sqrt(0.5f);
    // clang-format off
    const std::vector<Case> cases = {
        {"Move", [](Scene& s) { return Tweens::Move(*s.t, {13, 0, 2}, 1); }, world, {12, 0, 1, 0}, {13, 0, 2, 0}},
        {"MoveLocal", [](Scene& s) { return Tweens::MoveLocal(*s.t, {3, 0, 0}, 1); }, local, {2, 0, 0, 0}, {3, 0, 0, 0}},
        {"MoveLocalZ", [](Scene& s) { return Tweens::MoveLocalZ(*s.t, 4, 1); }, local, {1, 0, 2, 0}, {1, 0, 4, 0}},
        {"MoveY", [](Scene& s) { return Tweens::MoveY(*s.t, 2, 1); }, world, {11, 1, 0, 0}, {11, 2, 0, 0}},
        {"Scale", [](Scene& s) { return Tweens::Scale(*s.t, 3.0f, 1); }, scale, {2, 2, 2, 0}, {3, 3, 3, 0}},
        {"Rotate", [](Scene& s) { return Tweens::Rotate(*s.t, glm::vec3(0, 90, 0), 1); }, forward,
         {h, 0, h, 0}, {1, 0, 0, 0}},
        {"RotateBy past a half turn", [](Scene& s) { return Tweens::RotateBy(*s.t, {0, 270, 0}, 1); }, forward,
         {h, 0, -h, 0}, {-1, 0, 0, 0}},
        {"Volume", [](Scene& s) { return Tweens::Volume(*s.audio, 0.0f, 1); },
         [](Scene& s) { return glm::vec4(s.audio->volume); }, glm::vec4(0.5f), glm::vec4(0.0f)},
        {"Pitch", [](Scene& s) { return Tweens::Pitch(*s.audio, 0.5f, 1); },
         [](Scene& s) { return glm::vec4(s.audio->pitch); }, glm::vec4(0.75f), glm::vec4(0.5f)},
        {"ColorTo", [&](Scene& s) { return Tweens::ColorTo(*s.thing, getColor(s), setColor(s), {1, 0, 0, 0}, 1); },
         color, {0.6f, 0.2f, 0.3f, 0.5f}, {1, 0, 0, 0}},
        {"Fade", [&](Scene& s) { return Tweens::Fade(*s.thing, getColor(s), setColor(s), 0.0f, 1); },
         color, {0.2f, 0.4f, 0.6f, 0.5f}, {0.2f, 0.4f, 0.6f, 0.0f}},
        {"To a 2-D vector",
         [](Scene& s) {
             // The component pointer is copied out first, so that the accessors capture it by
             // value and not the scene reference.
             TweenedThing* p = s.thing;
             return Tweens::To(*p, [p] { return p->point; }, [p](const glm::vec2& v) { p->point = v; }, glm::vec2(4, -2), 1);
         },
         [](Scene& s) { return glm::vec4(s.thing->point, 0, 0); }, {2, -1, 0, 0}, {4, -2, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(test::Options());
        GameObject* parent = GameObject::Create("parent");
        // The offset of 10 tells the two spaces apart: the child stands at world x 11 and local x
        // 1. Move to world 13 therefore passes 12, while MoveLocal to 3 passes 2.
        parent->transform().SetPosition({10, 0, 0});
        GameObject* child = GameObject::Create("child");
        child->transform().SetParent(&parent->transform(), false);
        // Set after parenting, so the numbers are in the parent's space whatever the attachment
        // did to the position.
        child->transform().SetLocalPosition({1, 0, 0});
        Scene scene{&child->transform(), child->AddComponent<AudioSource>(),
                    child->AddComponent<TweenedThing>()};
        // The ease is set here once for all the cases. No frame has run since the tween was made,
        // so it applies from the first step.
        const Tween tween = c.make(scene).SetEase(Ease::Linear);
        Advance(engine, 0.5);
        const glm::vec4 mid = c.read(scene);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(mid[i], c.mid[i], 1e-5f) << "halfway, component " << i;
        Advance(engine, 0.5);
        const glm::vec4 end = c.read(scene);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(end[i], c.end[i], 1e-5f) << "at the end, component " << i;
        // The tween must be over in the same frame in which it reaches its end.
        EXPECT_FALSE(tween.IsPlaying());
    }
}

// Red is changed halfway and has to survive the second half, so each step may change just the
// alpha of the colour it reads at that moment. Writing back the colour found at the start would
// reset red to 0.2.
TEST_F(FluentTweens, FadeKeepsTheColourOthersSetMeanwhile) {
    TweenedThing* p = thing;
    Tweens::Fade(
        *p, [p] { return p->color; }, [p](const Color& c) { p->color = c; }, 0.0f, 1.0f)
        .SetEase(Ease::Linear);
    Advance(0.5);
    thing->color.r = 0.9f;
    Advance(0.5);
    EXPECT_EQ(thing->color, (Color{0.9f, 0.4f, 0.6f, 0.0f}));
}

// Each relative move has to add what it gained since its last step; if it wrote start plus offset,
// the two x moves would overwrite each other and end at 2. Here x is 1 + 1 + 1 = 3 whatever the
// eases, y is 1 + 1 = 2 with its move over at 0.75 s, and z is 1 + 3 = 4. The object has no
// parent, so the local move and the world moves share their axes.
TEST_F(FluentTweens, RelativeMovesOnOneObjectAddUp) {
    t.SetPosition({1, 1, 1});
    Tweens::MoveRelative(t, {1, 0, 0}, 1.0f).SetEase(Ease::OutQuad);
    Tweens::MoveRelative(t, {1, 0, 0}, 1.0f).SetEase(Ease::InBack);
    Tweens::MoveLocalRelative(t, {0, 1, 0}, 0.5f).SetDelay(0.25f);
    Advance(0.5);
    t.SetPosition(t.position() + glm::vec3(0, 0, 3)); // an absolute change made meanwhile stays too
    Advance(0.5);
    test::ExpectNear(t.position(), {3, 2, 4});
}

TEST_F(FluentTweens, TextIsTypedOutCharacterByCharacter) {
    struct Case {
        const char* from;
        const char* to;
        bool richText;
        // Also the time in seconds to run, since the tween lasts 1 s and is linear.
        double progress;
        const char* shown;
    };
    // The number of characters shown is the progress times the length, rounded down: 13 x 0.4 =
    // 5.2 shows 5. With rich text the tags are not counted and appear whole: "a<b>bc</b>d" has 4
    // characters, so 0.5 shows "a<b>b" and 0.75 shows "a<b>bc" with the closing tag still to come.
    // Without it "<" counts like any other character. Old text is replaced from the left, and what
    // sticks out beyond the new text is gone at the end.
    const std::vector<Case> cases = {
        {"", "Change Player", true, 0.4, "Chang"},
        {"", "Größe", true, 0.6, "Grö"}, // characters, not bytes
        {"", "a<b>bc</b>d", true, 0.5, "a<b>b"},
        {"", "a<b>bc</b>d", true, 0.75, "a<b>bc"},
        {"", "a<b>bc</b>d", true, 1.0, "a<b>bc</b>d"},
        {"", "a<b>c", false, 0.4, "a<"},
        {"xxxx", "ab", true, 0.5, "axxx"}, // typed over the old text
        {"xxxx", "ab", true, 1.0, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to << " at " << c.progress);
        Engine fresh(test::Options());
        auto* label = GameObject::Create("label")->AddComponent<TweenedThing>();
        label->text = c.from;
        Tweens::Text(
            *label, [label] { return label->text; }, [label](const std::string& s) { label->text = s; }, c.to,
            1.0f, c.richText)
            .SetEase(Ease::Linear);
        kt::Advance(fresh, c.progress);
        EXPECT_EQ(label->text, c.shown);
    }
}

// ---- Shakes ---------------------------------------------------------------------------------------

std::vector<glm::vec3> ShakeTrace(uint64_t seed) {
    EngineOptions options = test::Options();
    // The seed has to be in the options before the engine is built from them; it is what makes two
    // traces comparable.
    options.randomSeed = seed;
    Engine engine(options);
    Transform& camera = GameObject::Create("camera")->transform();
    camera.SetLocalPosition({1, 2, 3});
    Tweens::ShakePosition(camera, 0.4f, 0.75f, 15, 90.0f, true);
    std::vector<glm::vec3> trace;
    // 22 frames of 0.02 s make 0.44 s, two frames more than the shake takes, so the trace also
    // shows the camera at rest afterwards.
    for (int frame = 0; frame < 22; ++frame) {
        engine.Frame(0.02);
        trace.push_back(camera.localPosition());
    }
    return trace;
}

TEST(Shake, ReturnsToItsStartAndRepeatsForASeed) {
    const std::vector<glm::vec3> a = ShakeTrace(7);
    // Compared exactly, frame by frame: the same seed has to give the same floats, not just a
    // similar shake.
    EXPECT_EQ(a, ShakeTrace(7));
    EXPECT_NE(a, ShakeTrace(8));
    const glm::vec3 start{1, 2, 3};
    test::ExpectNear(a.back(), start);
    // Index 19 is the twentieth frame, which is 20 x 0.02 = 0.4 s.
    test::ExpectNear(a[19], start); // done after its 0.4 s
    // The largest swing in the first and in the last third of the shake.
    float early = 0.0f, late = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) {
        const float off = glm::length(a[i] - start);
        // The strength of 0.75 bounds the length of the whole offset, not each axis by itself; the
        // small addition allows for float rounding.
        EXPECT_LE(off, 0.75f + 1e-5f);
        // Indices 0 to 6 are the first 0.14 s. The late group starts at 0.28 s and includes the
        // frames at rest, which add nothing to a maximum.
        if (i < 7) early = std::max(early, off);
        if (i >= 13) late = std::max(late, off);
    }
    // Needed beside the upper bound above, which a camera that stood still would also meet.
    EXPECT_GT(early, 0.3f) << "it shakes";
    EXPECT_LT(late, 0.5f * early) << "and fades out";
}

// The shake ends at 0.5 s, in the middle of the move. If it put back the position it had started
// from, the distance moved so far would be lost and z would end short of 2. So it has to take back
// just its own offset.
TEST_F(FluentTweens, ShakeAddsToMovesRunningAtTheSameTime) {
    t.SetLocalPosition({0, 0, 0});
    Tweens::ShakePosition(t, 0.5f, 1.0f);
    Tweens::MoveLocalRelative(t, {0, 0, 2}, 1.0f);
    Advance(1.0);
    test::ExpectNear(t.localPosition(), {0, 0, 2});
}

// ---- Sequences ------------------------------------------------------------------------------------

TEST_F(FluentTweens, SequencePlacesTweensByAppendJoinInsertAndIntervals) {
    t.SetLocalPosition({0, 0, 0});
    std::vector<std::pair<std::string, double>> starts;
    // Builds a callback that records its name and the time since the sequence was made; the 1.0
    // taken off is the second the clock runs before that.
    const auto mark = [&](const char* what) {
        return [&starts, what] { starts.emplace_back(what, Time::time() - 1.0); };
    };
    Advance(1.0); // so that the clock's own time is not the sequence's
    const auto part = [&](glm::vec3 by, const char* name) {
        return Tweens::MoveLocalRelative(t, by, 0.5f).OnStart(mark(name));
    };
    // Before the last step A and B lie at 0, D at 0.25 and C at 0.5; the interval runs from 1.0 to
    // 1.5 and the callback sits at 1.5. PrependInterval then shifts everything by 0.5, including
    // what was inserted at a fixed time, so D starts at 0.75 and the whole takes 2.0 s.
    const TweenSequence sequence = Tweens::Sequence()
                                       .Append(part({1, 0, 0}, "A"))
                                       .Join(part({0, 1, 0}, "B"))
                                       .Append(part({1, 0, 0}, "C"))
                                       .Insert(0.25f, part({0, 0, 1}, "D"))
                                       .AppendInterval(0.5f)
                                       .AppendCallback(mark("callback"))
                                       .PrependInterval(0.5f)
                                       .OnComplete(mark("end"));
    EXPECT_FLOAT_EQ(sequence.Duration(), 2.0f);
    Advance(2.5);
    // Sorted by time, not by the order of the calls above: D was inserted after C was appended but
    // starts before it. At 2.0 s the callback comes before the sequence's own completion.
    const std::vector<std::pair<std::string, double>> expected = {
        {"A", 0.5}, {"B", 0.5}, {"D", 0.75}, {"C", 1.0}, {"callback", 2.0}, {"end", 2.0}};
    // An assertion, because the loop below indexes both lists by the expected length.
    ASSERT_EQ(starts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(starts[i].first, expected[i].first);
        EXPECT_NEAR(starts[i].second, expected[i].second, 1e-6) << starts[i].first;
    }
    test::ExpectNear(t.localPosition(), {2, 1, 1});

    // Prepend pushes the value tween back by 0.25 s. At 0.25 s the move from x = 2 to 0 is just
    // done and the value untouched; at 0.5 s the value is 0.25 / 0.5 = half way.
    const TweenSequence prepended =
        Tweens::Sequence().Append(TweenValue(*thing, 1.0f, 0.5f)).Prepend(Tweens::MoveLocalX(t, 0.0f, 0.25f));
    EXPECT_FLOAT_EQ(prepended.Duration(), 0.75f);
    Advance(0.25);
    EXPECT_EQ(t.localPosition().x, 0.0f);
    EXPECT_EQ(thing->value, 0.0f);
    Advance(0.25);
    EXPECT_NEAR(thing->value, 0.5f, 1e-5f);
}

TEST_F(FluentTweens, SequenceLoopsRunTheTimelineAgainOrBackward) {
    // Two relative moves in turn: x by 1, then y by 1, 0.5 s each, linear; looked at in the middle of
    // the second move, then of the second pass's first move, then at the end.
    struct Case {
        LoopType type;
        // At 1.25 s the yoyo is 0.25 s into its way back, which is 0.75 s on the timeline: x still
        // 1, y at a half. The restarted sequence is at 0.25 s with the first pass's moves taken
        // back, so it ends at (1, 1, 0) and not at (2, 2, 0).
        glm::vec3 at1_25, atEnd;
    };
    for (const Case& c :
         {Case{LoopType::Yoyo, {1, 0.5f, 0}, {0, 0, 0}}, Case{LoopType::Restart, {0.5f, 0, 0}, {1, 1, 0}}}) {
        SCOPED_TRACE(c.type == LoopType::Yoyo ? "yoyo" : "restart");
        Engine fresh(test::Options());
        Transform& mover = GameObject::Create("mover")->transform();
        Tweens::Sequence()
            .Append(Tweens::MoveLocalRelative(mover, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
            .Append(Tweens::MoveLocalRelative(mover, {0, 1, 0}, 0.5f).SetEase(Ease::Linear))
            .SetLoops(2, c.type);
        kt::Advance(fresh, 0.75);
        test::ExpectNear(mover.localPosition(), {1, 0.5f, 0});
        kt::Advance(fresh, 0.5);
        test::ExpectNear(mover.localPosition(), c.at1_25);
        // Brings the total to 2.25 s, past the 2 s that two passes of 1 s take.
        kt::Advance(fresh, 1.0);
        test::ExpectNear(mover.localPosition(), c.atEnd);
    }
}

TEST_F(FluentTweens, SequenceTakesOnlyTweensThatHaveNotRun) {
    ScopedLogCapture log;
    const Tween running = TweenValue(*thing, 1.0f, 1.0f);
    // Two frames are enough for the tween to count as started.
    Advance(0.1);
    const TweenSequence sequence = Tweens::Sequence().Append(running);
    // The refused tween adds no length to the sequence and goes on playing by itself, with a
    // single message in the log.
    EXPECT_EQ(sequence.Duration(), 0.0f);
    EXPECT_TRUE(running.IsPlaying());
    EXPECT_EQ(log.sink().Count("a tween that has started running cannot be added to a sequence"), 1);
}

// ---- Kill and complete ----------------------------------------------------------------------------

TEST(FluentTweenControl, KillAndCompleteByTargetWithOrWithoutCallbacks) {
    struct Case {
        const char* name;
        // Receives both the object and the handle, so a case can reach the tween either way.
        std::function<void(GameObject&, const Tween&)> act;
        float x;         // where the killed tween leaves its object
        int completions; // its OnComplete calls
    };
    // The tween's target is the transform, yet naming its object reaches it too. Kill leaves x at
    // 0.5 unless its flag asks for completion, which moves x to 1 and calls OnComplete. Complete
    // moves x to 1 in each case, and its flag decides whether OnComplete is called.
    const std::vector<Case> cases = {
        {"kill", [](GameObject& o, const Tween&) { Tweens::Kill(o.transform()); }, 0.5f, 0},
        {"kill by the object", [](GameObject& o, const Tween&) { Tweens::Kill(o); }, 0.5f, 0},
        {"kill by handle", [](GameObject&, const Tween& tw) { tw.Kill(); }, 0.5f, 0},
        {"kill completing", [](GameObject& o, const Tween&) { Tweens::Kill(o.transform(), true); }, 1.0f, 1},
        {"complete silently", [](GameObject& o, const Tween&) { Tweens::Complete(o.transform(), false); },
         1.0f, 0},
        {"complete with callbacks", [](GameObject& o, const Tween&) { Tweens::Complete(o, true); }, 1.0f, 1},
        {"complete by handle", [](GameObject&, const Tween& tw) { tw.Complete(false); }, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(test::Options());
        GameObject* target = GameObject::Create("target");
        GameObject* bystander = GameObject::Create("bystander");
        int completions = 0;
        const Tween tween =
            Tweens::MoveLocalX(target->transform(), 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
                ++completions;
            });
        // The same move on another object, to show that acting on the target leaves it alone.
        Tweens::MoveLocalX(bystander->transform(), 1.0f, 1.0f);
        Advance(engine, 0.5);
        EXPECT_TRUE(Tweens::IsTweening(target->transform()));
        c.act(*target, tween);
        // Checked before another frame runs: the tween has to be gone as soon as the call returns.
        EXPECT_FALSE(Tweens::IsTweening(target->transform()));
        EXPECT_FALSE(tween.IsPlaying());
        // Long enough for the bystander to finish, and for a tween that was still alive after all
        // to move the target on or complete a second time.
        Advance(engine, 1.0);
        EXPECT_NEAR(target->transform().localPosition().x, c.x, 1e-5f);
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(bystander->transform().localPosition().x, 1.0f) << "other targets play on";
    }
}

TEST_F(FluentTweens, KillByTargetReachesIntoSequences) {
    GameObject* other = GameObject::Create("other");
    const TweenSequence sequence = Tweens::Sequence()
                                       .Append(Tweens::MoveLocalX(other->transform(), 1.0f, 0.5f))
                                       .Append(Tweens::MoveLocalX(t, 1.0f, 0.5f));
    // Just the first child is running now; the one on this fixture's transform is not due until
    // 0.5 s. It already counts as tweening its target, and killing by that target ends the whole
    // sequence, counted as one.
    Advance(0.1);
    EXPECT_TRUE(Tweens::IsTweening(t));
    EXPECT_EQ(Tweens::Kill(t), 1);
    EXPECT_FALSE(sequence.IsPlaying());
}

TEST_F(FluentTweens, CompletingAnEndlessLoopEndsTheCurrentPass) {
    TweenValue(*thing, 1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    Advance(1.5); // halfway back
    // An endless loop has no last pass, so completing goes to the end of the pass under way. That
    // pass runs backward, from 1 to 0, so the value ends at 0 and not at 1.
    EXPECT_EQ(Tweens::Complete(*thing, false), 1);
    EXPECT_EQ(thing->value, 0.0f);
    EXPECT_EQ(Tweens::RunningCount(), 0);
}

// ---- Targets that die, callbacks that meddle ------------------------------------------------------

TEST(FluentTweenTargets, TweensOfADestroyedTargetStopSilently) {
    // Each case makes a tween on `doomed` (or linked to it) and destroys it halfway.
    struct Case {
        const char* name;
        std::function<Tween(GameObject& doomed, GameObject& other)> make;
    };
    // The linked tween moves the other object, which lives on, so its link alone can stop it. The
    // sequence loops without end, so it would still be running at the end of the test if its
    // child's target did not stop it.
    const std::vector<Case> cases = {
        {"transform", [](GameObject& d, GameObject&) { return Tweens::MoveLocalX(d.transform(), 1, 1); }},
        {"accessors",
         [](GameObject& d, GameObject&) { return TweenValue(*d.AddComponent<TweenedThing>(), 1, 1); }},
        {"linked",
         [](GameObject& d, GameObject& o) { return Tweens::MoveLocalX(o.transform(), 1, 1).SetLink(d); }},
        {"in a sequence with a loop",
         [](GameObject& d, GameObject&) {
             // Converted to the plain handle, so that this case returns the same type as the
             // others.
             return Tween(Tweens::Sequence().Append(Tweens::Scale(d.transform(), 2.0f, 1)).SetLoops(-1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(test::Options());
        GameObject* doomed = GameObject::Create("doomed");
        GameObject* other = GameObject::Create("other");
        int updates = 0, completions = 0;
        const Tween tween =
            c.make(*doomed, *other).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completions; });
        Advance(engine, 0.5);
        Destroy(doomed);
        engine.Frame(kDt); // the object goes at the end of this frame
        // Taken after the frame in which the object goes, since the tween may still have stepped
        // during that frame.
        const int updatesBefore = updates;
        // The clock reaches 2.05 s, well past the 1 s duration, so a tween that had survived would
        // have updated again and, unless endless, completed.
        Advance(engine, 1.5);
        EXPECT_EQ(updates, updatesBefore);
        EXPECT_EQ(completions, 0);
        EXPECT_FALSE(tween.IsPlaying());
        EXPECT_EQ(Tweens::RunningCount(), 0);
    }
}

// Both children would end at 1 s. The one whose target is destroyed at 0.5 s drops out without its
// OnComplete, while its neighbour reaches 1 and the sequence still completes once.
TEST_F(FluentTweens, SequenceSkipsAChildWhoseTargetIsGoneAndPlaysTheRest) {
    GameObject* doomed = GameObject::Create("doomed");
    int doomedDone = 0, done = 0;
    Tweens::Sequence()
        .Append(Tweens::MoveLocalX(doomed->transform(), 1.0f, 1.0f).OnComplete([&] { ++doomedDone; }))
        .Join(Tweens::MoveLocalX(t, 1.0f, 1.0f))
        .OnComplete([&] { ++done; });
    Advance(0.5);
    Destroy(doomed);
    Advance(1.0);
    EXPECT_EQ(t.localPosition().x, 1.0f);
    EXPECT_EQ(doomedDone, 0);
    EXPECT_EQ(done, 1);
}

TEST_F(FluentTweens, CallbacksMayKillAndMakeTweens) {
    TweenedThing* second = GameObject::Create("second")->AddComponent<TweenedThing>();
    // A tween that kills itself on its first step, one that chains another on completion, and one
    // that kills everything when it starts after a delay.
    Tween self;
    // The callback refers to the variable, not to a copy of the handle, so it sees the value
    // assigned here. That works because the first step comes with the next frame, after the
    // assignment.
    self = TweenValue(*second, 5.0f, 1.0f).OnUpdate([&] { self.Kill(); });
    bool chainDone = false;
    // The second tween is made inside the first one's completion, while tweens are being stepped.
    // It starts from the 1 just reached, and both take 0.2 + 0.2 = 0.4 s, which fits into the 0.5
    // s run below.
    TweenValue(*thing, 1.0f, 0.2f).OnComplete([&] {
        TweenValue(*thing, 2.0f, 0.2f).OnComplete([&] { chainDone = true; });
    });
    Advance(0.5);
    EXPECT_EQ(thing->value, 2.0f);
    EXPECT_TRUE(chainDone);
    // One linear step towards 5 is 5 x 0.05 = 0.25; had the tween not killed itself, the value
    // would be 2.5 by now.
    EXPECT_LT(second->value, 0.5f);
    Tweens::MoveLocalX(t, 1.0f, 1.0f);
    // Kills every fluent tween from within a callback, the delayed call itself among them, so the
    // count afterwards has to be zero.
    Tweens::DelayedCall(0.1f, [] { Tweens::KillAll(); });
    Advance(0.5);
    EXPECT_EQ(Tweens::RunningCount(), 0);
    EXPECT_LT(t.localPosition().x, 0.5f);
}

} // namespace
} // namespace kt
