// Trick input: the lookup in a trick set, the steady times that start, switch and end an air trick,
// the grind trick's board alignment, and switching or letting go of a grind trick on the rail.
#include "RiderTestWorld.h"

#include <memory>

namespace kt::ridertest {
namespace {

TEST(Trick, LookupMatchesTheExactCueAndTheFirstEntry) {
    const auto aerial = [](const char* name, Dir cue) {
        Aerial a;
        a.name = name;
        a.inputCue = cue;
        return a;
    };
    const auto grindTrick = [](const char* name, Dir cue) {
        kt::Grind g;
        g.name = name;
        g.inputCue = cue;
        return g;
    };
    TrickSet set;
    set.tricks = {aerial("first up", Dir::Up), aerial("second up", Dir::Up), aerial("down", Dir::Down)};
    set.grinds = {grindTrick("plain", Dir::None), grindTrick("left", Dir::Left)};
    const Aerial* found = &set.tricks[2];
    EXPECT_TRUE(set.GetAerialTrick(Dir::Up, found));
    EXPECT_EQ(found, &set.tricks[0]);
    // Up and left together is its own direction; a miss clears the out argument.
    EXPECT_FALSE(set.GetAerialTrick(static_cast<Dir>(5), found));
    EXPECT_EQ(found, nullptr);
    const kt::Grind* grind = nullptr;
    EXPECT_TRUE(set.GetGrindTrick(Dir::None, grind));
    EXPECT_EQ(grind->name, "plain");
    EXPECT_FALSE(set.GetGrindTrick(Dir::Up, grind));
    EXPECT_EQ(grind, nullptr);
}

class TrickInAir : public RiderWorld {
protected:
    PMC* Flying() {
        PMC* r = RiderIn(State::Airborne, {0, 500, 0});
        r->autoAlign = false;
        r->OnAirTrick.AddListener([this, r] { seen.push_back(Seen(*r)); });
        r->OnAirTrickSwitch.AddListener([this, r] { seen.push_back(Seen(*r)); });
        r->OnAirTrickRelease.AddListener([this, r] { seen.push_back(Seen(*r)); });
        return r;
    }
    // What a listener sees: the current and the last trick.
    static std::string Seen(const PMC& r) {
        return std::string(r.CurrentAerial() ? r.CurrentAerial()->name : "none") + "/" +
               (r.LastAerial() ? r.LastAerial()->name : "none");
    }
    std::vector<std::string> seen;
};

const FrameInput kUp{.held = {"Trick Up"}};
const FrameInput kUpLeft{.held = {"Trick Up", "Trick Left"}};
const FrameInput kUpDown{.held = {"Trick Up", "Trick Down"}};

TEST_F(TrickInAir, StartsOnceTheInputHasBeenSteadyForTheEnterTime) {
    PMC* r = Flying();
    // A tap of 0.08 s starts nothing.
    Steps(5, kUp);
    Steps(10);
    EXPECT_TRUE(events.lines.empty());
    // Held on: the tick that changes the input counts as 0, and 0.1 s later the grab starts.
    EXPECT_EQ(TicksToNextEvent(kUp), 5);
    EXPECT_EQ(events.lines, std::vector<std::string>{"AirTrick"});
    EXPECT_EQ(seen, std::vector<std::string>{"Nosegrab/none"}) << "listeners already see the new grab";
    EXPECT_TRUE(r->inAirTrick);
    EXPECT_EQ(r->LastAerial(), r->CurrentAerial());
}

TEST_F(TrickInAir, ChangedInputSwitchesOrReleasesAfterTheChangeTime) {
    struct Case {
        const char* name;
        FrameInput changed;
        std::string event;
        std::string seenByListener;
        const char* current;
        const char* last;
    };
    for (const Case& c :
         {Case{"to a registered grab", kUpLeft, "AirTrickSwitch", "Stalefish/Nosegrab", "Stalefish",
               "Stalefish"},
          Case{"to an unregistered input", kUpDown, "AirTrickRelease", "none/Nosegrab", "none", "none"},
          Case{"to no input", {}, "AirTrickRelease", "Nosegrab/Nosegrab", "none", "Nosegrab"}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        seen.clear();
        PMC* r = Flying();
        ASSERT_EQ(TicksToNextEvent(kUp), 5);
        Steps(3, kUp);
        seen.clear();
        // 0.2 s to switch; a release of every direction needs only 0.05 s.
        EXPECT_EQ(TicksToNextEvent(c.changed), c.changed.held.empty() ? 3 : 10);
        EXPECT_EQ(events.lines.back(), c.event);
        EXPECT_EQ(seen, std::vector<std::string>{c.seenByListener});
        EXPECT_EQ(r->CurrentAerial() ? r->CurrentAerial()->name : "none", c.current);
        EXPECT_EQ(r->LastAerial() ? r->LastAerial()->name : "none", c.last);
        EXPECT_EQ(r->inAirTrick, r->CurrentAerial() != nullptr);
        Steps(20, c.changed);
        EXPECT_EQ(events.lines.size(), 2u) << "nothing more while the input stays";
    }
}

// With an end time above the change time a failed switch leaves the grab flagged but empty until the
// end time has passed; the rider rides on and releases it then.
TEST_F(TrickInAir, EndTimeAboveChangeTimeReleasesLaterWithoutAGrab) {
    PMC* r = Flying();
    r->trickEndThreshhold = 0.3f;
    ASSERT_EQ(TicksToNextEvent(kUp), 5);
    Steps(11, kUpDown); // the switch fails at 0.2 s
    EXPECT_TRUE(r->inAirTrick);
    EXPECT_EQ(r->CurrentAerial(), nullptr);
    Steps(4, kUpDown);
    EXPECT_TRUE(r->inAirTrick);
    Step(kUpDown); // 0.3 s
    EXPECT_EQ(events.lines, (std::vector<std::string>{"AirTrick", "AirTrickRelease"}));
    EXPECT_FALSE(r->inAirTrick);
    ExpectFinite(*r);
}

// The rider's trick set without its grind for no direction.
void WithoutPlainGrind(PMC& r) {
    auto set = std::make_shared<TrickSet>(*r.tricks.get());
    std::erase_if(set->grinds, [](const kt::Grind& g) { return g.inputCue == Dir::None; });
    r.tricks = AssetRef<TrickSet>("without plain grind", set);
}

class TrickOnRail : public RiderWorld {
protected:
    // An airborne rider holding `input` steadily, then put onto a rail along +x and asking to grind.
    PMC* GrindWith(FrameInput input, float rawSteer = 0.0f, void (*tune)(PMC&) = nullptr) {
        // Rolled: over no ground the exit then has the board to right, which takes it some ticks.
        Rail({-20, 1, 0}, {20, 1, 0}, GrindSpline::SplineType::Rail, kIdentityRotation, 40.0f);
        PMC* r = RiderIn(State::Airborne, {-10, 40, 0});
        if (tune) tune(*r);
        r->autoAlign = false;
        Steps(8, input);
        r->transform().SetPosition({-10, 1, 0});
        r->velocity = {4, 0, 0};
        input.held.push_back("Grind");
        if (rawSteer != 0.0f) input.axes["Steer"] = rawSteer;
        Step(input);
        return r;
    }
};

TEST_F(TrickOnRail, ChosenGrindSetsTheBoardAlignment) {
    struct Case {
        const char* name;
        std::vector<std::string> held;
        float steer;
        const char* grind;
        Align alignment;
    };
    for (const Case& c :
         {Case{"boardslide", {"Trick Left"}, 0, "Boardslide", Align::Ortho},
          Case{"boardslide steering right", {"Trick Left"}, 0.5f, "Boardslide", Align::OrthoReverse},
          Case{"boardslide steering left", {"Trick Left"}, -0.5f, "Boardslide", Align::OrthoReverse},
          Case{"lipslide", {"Trick Right"}, 0, "Lipslide", Align::OrthoReverse},
          Case{"lipslide steering", {"Trick Right"}, 0.5f, "Lipslide", Align::OrthoReverse},
          Case{"50-50 steering", {}, 0.5f, "50-50", Align::Tangent},
          Case{"noseslide", {"Trick Up", "Trick Left"}, 0, "Noseslide", Align::Ortho}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        PMC* r = GrindWith({.held = c.held}, c.steer);
        ASSERT_EQ(r->state, State::Grinding);
        ASSERT_NE(r->CurrentGrind(), nullptr);
        EXPECT_EQ(r->CurrentGrind()->name, c.grind);
        EXPECT_EQ(r->CurrentGrindAlignment(), c.alignment);
    }
}

TEST_F(TrickOnRail, ChangingOrReleasingTheDirectionOnTheRail) {
    struct Case {
        const char* name;
        bool setHasPlainGrind;
        FrameInput changed;
        std::string event;
        const char* grindAfter;
        Align alignmentAfter;
        bool exiting;
    };
    for (const Case& c :
         {Case{"to the plain grind",
               true,
               {.held = {"Grind"}},
               "GrindTrickSwitch",
               "50-50",
               Align::Tangent,
               false},
          Case{"to a lipslide",
               true,
               {.held = {"Grind", "Trick Right"}},
               "GrindTrickSwitch",
               "Lipslide",
               Align::OrthoReverse,
               false},
          // Without a grind for no direction, letting go ends the trick and with it the grind.
          Case{"with no plain grind",
               false,
               {.held = {"Grind"}},
               "GrindTrickRelease",
               "none",
               Align::Ortho,
               true}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        PMC* r = GrindWith({.held = {"Trick Left"}}, 0.0f, c.setHasPlainGrind ? nullptr : &WithoutPlainGrind);
        ASSERT_EQ(r->state, State::Grinding);
        ASSERT_EQ(r->CurrentGrind()->name, "Boardslide");
        Steps(3, {.held = {"Grind", "Trick Left"}});
        events.Clear();
        EXPECT_EQ(TicksToNextEvent(c.changed), 10) << "0.2 s of the changed input";
        EXPECT_EQ(events.lines, std::vector<std::string>{c.event});
        EXPECT_EQ(r->CurrentGrind() ? r->CurrentGrind()->name : "none", c.grindAfter);
        EXPECT_EQ(r->inGrindTrick, r->CurrentGrind() != nullptr);
        EXPECT_EQ(r->CurrentGrindAlignment(), c.alignmentAfter);
        EXPECT_EQ(r->exitGrind, c.exiting) << "a released grind trick begins the exit on the same tick";
        EXPECT_EQ(r->state, State::Grinding);
        // Over no ground the exit settles on world up and the rider rides on in numbers.
        Steps(40, c.changed);
        ExpectFinite(*r);
    }
}

TEST_F(TrickOnRail, DirectionsAreIgnoredOnceTheExitHasBegun) {
    // A slow turn: the board, rolled in with the rail, takes longer to right itself than a switch needs.
    PMC* r =
        GrindWith({.held = {"Trick Left"}}, 0.0f, [](PMC& p) { p.grindAlignmentRotationSpeed = 100.0f; });
    ASSERT_EQ(r->state, State::Grinding);
    Steps(20, {.held = {"Grind", "Trick Left"}});
    events.Clear();
    Step({.held = {"Trick Left"}}); // "Grind" let go
    ASSERT_TRUE(r->exitGrind);
    Steps(12, {.held = {"Trick Right"}}); // past the 0.2 s a switch needs
    EXPECT_EQ(events.Count("GrindTrickSwitch"), 0);
    EXPECT_EQ(events.Count("GrindTrickRelease"), 0);
    ASSERT_NE(r->CurrentGrind(), nullptr);
    EXPECT_EQ(r->CurrentGrind()->name, "Boardslide");
}

} // namespace
} // namespace kt::ridertest
