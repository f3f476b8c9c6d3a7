// The hashtable-style tweens: values and completion delivered to named receivers, ease and loop codes,
// moves and scales, stopping one object's tweens or all, and the two tween domains kept apart.
#include "TestEngine.h"
#include "TestMath.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "engine/tween/HashTween.h"
#include "engine/tween/Vec2Receivers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kt {
namespace {

// Every time used below is a whole number of these frames: 1 s is 20 steps, 0.5 s is 10 and 0.3 s
// is 6. The counts of delivered values depend on it.
constexpr double kDt = 0.05;

// An interface element's receivers, as the tweens call them.
class HashTweenProbe : public Component {
public:
    std::vector<float> alphas;
    std::vector<glm::vec2> positions;
    std::vector<std::string> events;
    void SpriteFade(float alpha) { alphas.push_back(alpha); }
    // Notes how many values had arrived by then, so that a completion delivered before the last
    // value would show.
    void OnSpriteFadeComplete() { events.push_back("complete after " + std::to_string(alphas.size())); }
    void MoveToObj(glm::vec2 position) { positions.push_back(position); }
    void Ping() { events.push_back("ping"); }
};

// The tweens find their receivers by these strings. MoveToObj goes through its own registration
// for 2-D vectors and is not an operation taking a float; the test of missing receivers relies on
// that.
KT_COMPONENT(HashTweenProbe) {
    t.Operation("SpriteFade", &HashTweenProbe::SpriteFade);
    t.Operation("OnSpriteFadeComplete", &HashTweenProbe::OnSpriteFadeComplete);
    t.Operation("Ping", &HashTweenProbe::Ping);
    RegisterVec2Receiver<HashTweenProbe>("MoveToObj", &HashTweenProbe::MoveToObj);
}

// A registered component with other operations, ahead of the probe on its object.
class HashTweenBystander : public Component {
public:
    void Other() {}
};

KT_COMPONENT(HashTweenBystander) { t.Operation("Other", &HashTweenBystander::Other); }

class HashTweens : public ::testing::Test {
protected:
    Engine engine{test::Options()};
    GameObject* element = GameObject::Create("element");
    // Added before the probe on purpose: looking up a receiver has to go on past a component that
    // lacks it.
    HashTweenBystander* bystander = element->AddComponent<HashTweenBystander>();
    HashTweenProbe* probe = element->AddComponent<HashTweenProbe>();
    void Advance(double seconds) { engine.RunFrames(static_cast<int>(std::lround(seconds / kDt)), kDt); }
};

// The arguments take the ease as an integer code, so the enum value is converted once here.
constexpr int kLinear = EaseCode(Ease::Linear);

TEST_F(HashTweens, ValueTweensDeliverEachStepAndTheCompletionToNamedReceivers) {
    HashTween::ValueTo(
        *element, 0.0f, 1.0f,
        {.time = 1.0f, .easeType = kLinear, .onUpdate = "SpriteFade", .onComplete = "OnSpriteFadeComplete"});
    // Runs beside the fade on the same object with a receiver of its own; y is 40 at both ends and
    // has to stay there.
    HashTween::ValueTo(*element, glm::vec2(-1500, 40), glm::vec2(0, 40),
                       {.time = 0.5f, .easeType = kLinear, .onUpdate = "MoveToObj"});
    Advance(1.5);
    // One value per frame for 1 s, the last one exactly the end; then the completion, once.
    ASSERT_EQ(probe->alphas.size(), 20u);
    // Index 9 is the tenth frame, 0.5 s. The first value delivered belongs to the end of the first
    // frame, so the start value 0 is not among the 20.
    EXPECT_NEAR(probe->alphas[9], 0.5f, 1e-5f);
    EXPECT_EQ(probe->alphas.back(), 1.0f);
    EXPECT_EQ(probe->events, std::vector<std::string>{"complete after 20"});
    ASSERT_EQ(probe->positions.size(), 10u);
    // The fifth of ten frames is halfway: -1500 x 0.5 = -750.
    EXPECT_NEAR(probe->positions[4].x, -750.0f, 1e-3f);
    EXPECT_EQ(probe->positions.back(), glm::vec2(0, 40));
    EXPECT_EQ(HashTween::Count(), 0);
}

TEST_F(HashTweens, ATweenStopsSilentlyWithItsReceiver) {
    auto* remote = GameObject::Create("listener")->AddComponent<HashTweenProbe>();
    // The values go to a component on another object, although the tween belongs to the element.
    const Tween tween = HashTween::ValueTo(
        *element, 2.0f, 0.0f,
        {.time = 1.0f, .receiver = remote, .onUpdate = "SpriteFade", .onComplete = "Ping"});
    Advance(0.5);
    EXPECT_EQ(remote->alphas.size(), 10u);
    // The element lives on, so it is the loss of the receiver that has to end the tween, and
    // without the completion call.
    Destroy(&remote->gameObject());
    Advance(1.0);
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(probe->alphas.empty()) << "the receiver given, not the element's own";
    EXPECT_TRUE(probe->events.empty());
}

TEST(HashTweenKinds, MovesAndScalesDriveTheirAxes) {
    // An element at local (1, 2, 3) under a parent at (10, 0, 0); linear over 1 s, looked at after
    // 0.5 s and 1 s.
    struct Case {
        const char* name;
        std::function<Tween(GameObject&)> make;
        bool world; // reads the world position, else the local position, or the scale
        bool scale;
        // Expected at 0.5 s and at 1 s. The element's world x starts at 11, so moving to 14 passes
        // 12.5, while the local move from 1 to 3 passes 2. The scale starts at 1, so ScaleBy with
        // (2, 4, 1) is at (1.5, 2.5, 1) halfway. Axes that are not given keep their start value.
        glm::vec3 mid, end;
    };
    const HashTween::Args linear{.time = 1.0f, .easeType = kLinear};
    HashTween::Args local = linear;
    local.isLocal = true;
    // clang-format off
    const std::vector<Case> cases = {
        {"MoveTo world", [&](GameObject& o) { return HashTween::MoveTo(o, {14, 2, 3}, linear); },
         true, false, {12.5f, 2, 3}, {14, 2, 3}},
        {"MoveTo local", [&](GameObject& o) { return HashTween::MoveTo(o, {3, 2, 3}, local); },
         false, false, {2, 2, 3}, {3, 2, 3}},
        {"MoveAxesTo local z", [&](GameObject& o) { return HashTween::MoveAxesTo(o, {.z = 0.0f}, local); },
         false, false, {1, 2, 1.5f}, {1, 2, 0}},
        {"ScaleTo", [&](GameObject& o) { return HashTween::ScaleTo(o, {3, 3, 3}, linear); },
         false, true, {2, 2, 2}, {3, 3, 3}},
        {"ScaleTo uniform", [&](GameObject& o) { return HashTween::ScaleTo(o, 0.0f, linear); },
         false, true, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
        {"ScaleAxesTo x and y", [&](GameObject& o) { return HashTween::ScaleAxesTo(o, {.x = 0.0f, .y = 2.0f}, linear); },
         false, true, {0.5f, 1.5f, 1}, {0, 2, 1}},
        {"ScaleBy", [&](GameObject& o) { return HashTween::ScaleBy(o, {2, 4, 1}, linear); },
         false, true, {1.5f, 2.5f, 1}, {2, 4, 1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(test::Options());
        GameObject* parent = GameObject::Create("parent");
        parent->transform().SetPosition({10, 0, 0});
        GameObject* object = GameObject::Create("element");
        object->transform().SetParent(&parent->transform(), false);
        object->transform().SetLocalPosition({1, 2, 3});
        const Transform& t = object->transform();
        // Reads afresh at each call; the scale flag is looked at first, so the world flag matters
        // just for moves.
        const auto read = [&] {
            return c.scale ? t.localScale() : c.world ? t.position() : t.localPosition();
        };
        const Tween tween = c.make(*object);
        engine.RunFrames(10, kDt);
        test::ExpectNear(read(), c.mid);
        engine.RunFrames(10, kDt);
        test::ExpectNear(read(), c.end);
        EXPECT_FALSE(tween.IsPlaying());
    }
}

TEST_F(HashTweens, AxesLeftOutStayWithWhateverElseMovesThem) {
    element->transform().SetLocalPosition({1, 2, 1000});
    HashTween::MoveAxesTo(*element, {.z = 0.0f}, {.time = 1.0f, .isLocal = true});
    Advance(0.5);
    // Writes back the z the tween has reached and changes x and y alone. A tween that wrote all
    // three axes from its start would bring back 1 and 2.
    element->transform().SetLocalPosition({7, 8, element->transform().localPosition().z});
    Advance(0.5);
    test::ExpectNear(element->transform().localPosition(), {7, 8, 0});
}

TEST_F(HashTweens, LoopCodesPlayOnceLoopOrPingPong) {
    // A value from 0 to 1 over 1 s, linear; looked at after 1.25 s and 5.25 s.
    struct Case {
        // Code 0 plays once, 1 starts over and 2 goes back and forth. At 5.25 s five passes are
        // done: the restarting tween is at 0.25, while the other is on a backward pass at 0.75.
        // The finished one has sent nothing since its final 1.
        int loopType;
        float at1_25, at5_25;
        bool completes;
    };
    for (const Case& c :
         {Case{0, 1.0f, 1.0f, true}, Case{1, 0.25f, 0.25f, false}, Case{2, 0.75f, 0.75f, false}}) {
        SCOPED_TRACE(c.loopType);
        Engine fresh(test::Options());
        GameObject* object = GameObject::Create("element");
        auto* receiver = object->AddComponent<HashTweenProbe>();
        HashTween::ValueTo(*object, 0.0f, 1.0f,
                           {.time = 1.0f,
                            .easeType = kLinear,
                            .loopType = c.loopType,
                            .onUpdate = "SpriteFade",
                            .onComplete = "Ping"});
        fresh.RunFrames(25, kDt);
        EXPECT_NEAR(receiver->alphas.back(), c.at1_25, 1e-5f);
        // 25 + 80 = 105 frames, which is 5.25 s.
        fresh.RunFrames(80, kDt);
        EXPECT_NEAR(receiver->alphas.back(), c.at5_25, 1e-5f);
        EXPECT_EQ(receiver->events.size(), c.completes ? 1u : 0u);
        EXPECT_EQ(HashTween::Count(), c.completes ? 0 : 1);
    }
}

TEST_F(HashTweens, DurationsAtOrBelowZeroEndAtTheirFirstStep) {
    // A fade a tenth of a second shorter than an effect of 0.05 s comes to -0.05 s.
    for (const float time : {0.0f, -0.05f}) {
        SCOPED_TRACE(time);
        Engine fresh(test::Options());
        GameObject* object = GameObject::Create("element");
        auto* receiver = object->AddComponent<HashTweenProbe>();
        HashTween::ValueTo(*object, 0.0f, 0.8f,
                           {.time = time,
                            .easeType = kLinear,
                            .onUpdate = "SpriteFade",
                            .onComplete = "OnSpriteFadeComplete"});
        // Dividing the elapsed time by these durations gives no usable progress: 0.05 / -0.05 is
        // -1. So the tween has to go straight to its end value and complete within this single
        // frame.
        fresh.RunFrames(1, kDt);
        ASSERT_FALSE(receiver->alphas.empty());
        EXPECT_EQ(receiver->alphas.back(), 0.8f);
        EXPECT_EQ(receiver->events.size(), 1u);
        EXPECT_EQ(HashTween::Count(), 0);
    }
}

TEST_F(HashTweens, ScaleByPingPongPulsesBetweenTheScaleAndItsMultiple) {
    element->transform().SetLocalScale({2, 2, 2});
    // The multiple is taken from the scale at the start, 2 x 1.3 = 2.6, and kept for all the
    // passes. Applying it anew on each pulse would make the second peak 2.6 x 1.3 = 3.38. The
    // factor 1.0 leaves z at 2.
    HashTween::ScaleBy(*element, {1.3f, 1.3f, 1.0f}, {.time = 0.3f, .easeType = kLinear, .loopType = 2});
    const Transform& t = element->transform();
    for (int pulse = 0; pulse < 3; ++pulse) {
        SCOPED_TRACE(pulse);
        Advance(0.3);
        test::ExpectNear(t.localScale(), {2.6f, 2.6f, 2});
        Advance(0.3);
        test::ExpectNear(t.localScale(), {2, 2, 2});
    }
}

TEST_F(HashTweens, DelayAndRealTime) {
    // On real time with the game stopped; the start is the scale found when the delay has passed.
    Time::SetTimeScale(0.0);
    HashTween::ScaleTo(*element, {3, 3, 3},
                       {.time = 1.0f, .delay = 0.5f, .easeType = kLinear, .ignoreTimeScale = true});
    Advance(0.25);
    // Changed during the delay, so the tween has to start from 2. After 0.5 s of its 1 s it is
    // then at 2.5; a start of 1, read when the tween was made, would give 2.
    element->transform().SetLocalScale({2, 2, 2});
    Advance(0.25);
    test::ExpectNear(element->transform().localScale(), {2, 2, 2});
    Advance(0.5);
    test::ExpectNear(element->transform().localScale(), {2.5f, 2.5f, 2.5f});
}

TEST_F(HashTweens, BadCodesAndMissingReceiversAreReportedWhenTheTweenIsMade) {
    ScopedLogCapture log;
    // Four mistakes in one call, each with its own message: both codes are unknown, MoveToObj
    // exists but takes a vector, and Nope is not registered.
    HashTween::ValueTo(
        *element, 0.0f, 1.0f,
        {.time = 1.0f, .easeType = 40, .loopType = 7, .onUpdate = "MoveToObj", .onComplete = "Nope"});
    // Ping takes no argument and is still accepted for updates, so this call must add nothing to
    // the log.
    HashTween::ValueTo(*element, 0.0f, 1.0f, {.time = 1.0f, .easeType = kLinear, .onUpdate = "Ping"});
    EXPECT_TRUE(log.sink().Contains("unknown tween ease code 40; playing linear"));
    EXPECT_TRUE(log.sink().Contains("unknown tween loop code 7; playing once"));
    EXPECT_TRUE(log.sink().Contains(
        "tween of object 'element': no component has an operation 'MoveToObj' taking a float"));
    EXPECT_TRUE(
        log.sink().Contains("tween of object 'element': no component has an operation 'Nope' taking no "
                            "argument"));
    const size_t reported = log.entries().size();
    // Exactly four also shows that the second tween reported nothing.
    EXPECT_EQ(reported, 4u);
    Advance(1.0);
    EXPECT_EQ(log.entries().size(), reported) << "nothing more while they run";
    EXPECT_EQ(HashTween::Count(), 0) << "the bad codes played linear, once";
    // An operation without an argument takes the values and ignores them.
    EXPECT_EQ(probe->events.size(), 20u);
}

// Stopping leaves things where they are: element is at 1.5 halfway from 1 to 2, while the other
// object goes on to 2. The second round starts from there, so stopping everything halfway to 1
// leaves 1.25 and 1.5.
TEST_F(HashTweens, StopEndsOneObjectsTweensOrAllWhereTheyAre) {
    GameObject* other = GameObject::Create("other");
    const HashTween::Args linear{.time = 1.0f, .easeType = kLinear};
    HashTween::ScaleTo(*element, {2, 2, 2}, linear);
    HashTween::ValueTo(*element, 0.0f, 1.0f, {.time = 1.0f, .onUpdate = "SpriteFade", .onComplete = "Ping"});
    HashTween::ScaleTo(*other, {2, 2, 2}, linear);
    Advance(0.5);
    EXPECT_EQ(HashTween::Stop(*element), 2);
    EXPECT_EQ(HashTween::Count(*element), 0);
    // Taken right after stopping, so that any value delivered later shows as a difference.
    const size_t alphas = probe->alphas.size();
    Advance(0.75);
    test::ExpectNear(element->transform().localScale(), {1.5f, 1.5f, 1.5f});
    EXPECT_EQ(probe->alphas.size(), alphas);
    EXPECT_TRUE(probe->events.empty()) << "stopping does not complete";
    test::ExpectNear(other->transform().localScale(), {2, 2, 2});

    HashTween::ScaleTo(*element, {1, 1, 1}, linear);
    HashTween::ScaleTo(*other, {1, 1, 1}, linear);
    Advance(0.5);
    EXPECT_EQ(HashTween::Stop(), 2);
    Advance(0.75);
    test::ExpectNear(element->transform().localScale(), {1.25f, 1.25f, 1.25f});
    test::ExpectNear(other->transform().localScale(), {1.5f, 1.5f, 1.5f});
}

TEST_F(HashTweens, EachFrontEndStopsOnlyItsOwnTweens) {
    Transform& t = element->transform();
    const Tween table = HashTween::ScaleTo(*element, {2, 2, 2}, {.time = 1.0f});
    const Tween fluent = Tweens::MoveLocalX(t, 1.0f, 1.0f);
    // Both tweens are on this object, yet the count is 1: Kill by object and KillAll pass over the
    // tween made by the other front end, even though both hand out the same handle type.
    EXPECT_EQ(Tweens::Kill(*element), 1);
    EXPECT_EQ(Tweens::KillAll(), 0);
    EXPECT_TRUE(table.IsPlaying());
    EXPECT_FALSE(fluent.IsPlaying());

    const Tween fluent2 = Tweens::MoveLocalX(t, 1.0f, 1.0f);
    // The same check the other way round: stopping by object and stopping everything both leave
    // the fluent move alone, and it goes on to reach its end.
    EXPECT_EQ(HashTween::Stop(*element), 1);
    EXPECT_EQ(HashTween::Stop(), 0);
    EXPECT_TRUE(fluent2.IsPlaying());
    EXPECT_FALSE(table.IsPlaying());
    Advance(1.0);
    EXPECT_EQ(t.localPosition().x, 1.0f);
}

} // namespace
} // namespace kt
