// Particle systems, headless: when bursts and the rate emit, how runs start and end, how particles
// move, age and die, what the renderer receives, and data that must not break them.
#include "engine/effects/EffectsFixture.h"

#include "TestMath.h"
#include "engine/core/World.h"
#include "engine/effects/EffectsSystem.h"
#include "engine/math/Math.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kt::test {
namespace {

using ParticleSystemTest = EffectsTest;

// Particle counts after each frame, from the frame in which the system was made.
std::vector<int> CountsOver(Engine& engine, ParticleSystem& system, int frames, double seconds) {
    // Entry i is the count at run time i * seconds, because a new run spends its first frame at
    // time 0. The engine must not advance between making the system and this call, or the entries
    // shift.
    std::vector<int> counts;
    for (int i = 0; i < frames; ++i) {
        engine.Frame(seconds);
        counts.push_back(system.particleCount());
    }
    return counts;
}

TEST_F(ParticleSystemTest, BurstFiresOnTheFirstFrameWhoseRunTimeReachesIt) {
    struct Case {
        const char* name;
        ParticleBurst burst;
        double frameSeconds;
        std::vector<int> counts;
    };
    // A burst is time, count, cycles and interval; one without cycles fires once, and cycles 0
    // repeats until the system's own cycle ends, that end included. An interval of 0.25 s is
    // therefore due at 0, 0.25, 0.5, 0.75 and 1.0 s, which 10 Hz frames reach at 0, 0.3, 0.5, 0.8
    // and 1.0: entries 0, 3, 5, 8 and 10 step up. MakeSystem's 100 s lifetime keeps the counts
    // from falling.
    const Case cases[] = {
        {"at 0: the frame of Play", {0.0f, 3}, 0.1, {3, 3, 3}},
        {"between frames: the next one", {0.05f, 4}, 0.1, {0, 4, 4}},
        {"on a frame", {0.1f, 4}, 0.1, {0, 4, 4}},
        {"half a second at 10 Hz", {0.5f, 2}, 0.1, {0, 0, 0, 0, 0, 2, 2}},
        {"repeated three times", {0.2f, 2, 3, 0.1f}, 0.1, {0, 0, 2, 4, 6, 6}},
        {"every 0.25 s to the cycle's end", {0.0f, 1, 0, 0.25f}, 0.1, {1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5}},
        {"at the cycle's end", {1.0f, 2}, 0.1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2}},
        {"after the cycle's end: never", {1.5f, 2}, 0.1, std::vector<int>(20, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* system = MakeSystem([&](ParticleSystem& s) { s.bursts = {c.burst}; });
        EXPECT_EQ(CountsOver(engine, *system, static_cast<int>(c.counts.size()), c.frameSeconds), c.counts);
        // The frame collects the billboards of all systems, so this equality holds only while no
        // other system is drawn. That is why each case ends by destroying its object and running
        // one more frame.
        EXPECT_EQ(static_cast<int>(frame().billboards.size()), system->particleCount());
        Destroy(&system->gameObject());
        engine.Frame(0.1);
    }
    // At 60 frames a second, a burst at 0.5 s fires on the 31st frame (run time 30/60).
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) { s.bursts = {{0.5f, 7}}; });
    // Entry 29 is run time 29/60, about 0.483 s, and entry 30 is 0.5 s. As 1/60 has no exact
    // binary form, this also pins that rounding does not push the burst to the following frame.
    const std::vector<int> counts = CountsOver(engine, *system, 32, 1.0 / 60.0);
    EXPECT_EQ(counts[29], 0);
    EXPECT_EQ(counts[30], 7);
}

TEST_F(ParticleSystemTest, RateEmitsItsCountPerSecondWhateverTheFrameTime) {
    for (const double seconds : {0.1, 1.0 / 60.0, 1.0 / 144.0, 0.07}) {
        SCOPED_TRACE(seconds);
        ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
            s.rateOverTime = 10.0f;
            s.duration = 1.0f;
        });
        engine.Frame(seconds); // time 0: nothing yet
        EXPECT_EQ(system->particleCount(), 0);
        double runTime = 0.0;
        // Emission ends once the run time reaches the duration. The limit of 1000 frames only
        // keeps the test from hanging if it never does; the count check below would then fail.
        for (int i = 0; i < 1000 && system->isEmitting(); ++i) {
            engine.Frame(seconds);
            // The frame at time 0 is left out of the sum, so this equals the system's own run
            // time.
            runTime += seconds;
        }
        // Stops here on a wrong count, since the loop below reads ten entries in order of birth.
        // With 0.07 s frames emission ends after 15 of them, at 1.05 s: the first particle is then
        // 0.95 s old and the last 0.05 s. The last was therefore born at 1.0 s, inside the frame,
        // and the overshoot past the duration added no more.
        ASSERT_EQ(system->particleCount(), 10);
        // Spread evenly over the second, not bunched at frames: born at 0.1, 0.2, ... 1.0 s.
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(system->particles()[static_cast<size_t>(i)].age, runTime - 0.1 * (i + 1), 1e-4);
        Destroy(&system->gameObject());
        engine.Frame(0.1);
    }
}

TEST_F(ParticleSystemTest, SetBurstBeyondTheListGrowsIt) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        // Keeps the run from starting, so that the edits below are all made before time 0 and one
        // frame can show their sum.
        s.playOnAwake = false;
        s.bursts = {{0.0f, 1}};
    });
    system->SetBurst(3, {0.0f, 5});
    ASSERT_EQ(system->burstCount(), 4);
    EXPECT_EQ(system->GetBurst(0).count, 1); // untouched
    EXPECT_EQ(system->GetBurst(1).count, 0); // the gap holds empty bursts
    EXPECT_EQ(system->GetBurst(2).count, 0);
    EXPECT_EQ(system->GetBurst(3).count, 5);
    EXPECT_EQ(system->GetBurst(9).count, 0); // reading beyond: an empty burst, the list unchanged
    system->SetBurst(0, {0.0f, 2});          // within the list: replaces
    EXPECT_EQ(system->burstCount(), 4);
    {
        // The capture starts just before the refused call, so the count covers that call. The name
        // 'Effect' in the message is the one MakeSystem gives its object.
        ScopedLogCapture log;
        system->SetBurst(-1, {0.0f, 50});
        EXPECT_EQ(system->burstCount(), 4);
        EXPECT_EQ(log.sink().Count("ParticleSystem 'Effect': burst index -1 refused"), 1);
    }
    system->Play();
    engine.Frame(0.1);
    // The list is now 2, 0, 0 and 5, all at time 0. A total of 7 shows that the replaced burst of
    // 1 is gone, the gap emits nothing and the refused 50 went nowhere.
    EXPECT_EQ(system->particleCount(), 7);
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsWhenEnabledOtherwiseItWaitsForPlay) {
    ParticleSystem* spawned = MakeSystem([](ParticleSystem& s) { s.bursts = {{0.0f, 4}}; });
    ParticleSystem* waiting = MakeSystem([](ParticleSystem& s) {
        s.playOnAwake = false;
        s.bursts = {{0.0f, 4}};
    });
    // No frame has run yet: MakeSystem activates the object last, and that alone starts the run.
    // Emission waits for the next frame.
    EXPECT_TRUE(spawned->isPlaying());
    EXPECT_FALSE(waiting->isPlaying());
    engine.RunFrames(3, 0.1);
    EXPECT_EQ(spawned->particleCount(), 4);
    EXPECT_EQ(waiting->particleCount(), 0);

    // Code sets the burst, then plays: the run starts at time 0 on the next simulated frame.
    waiting->SetBurst(0, {0.0f, 9});
    waiting->Play();
    engine.Frame(0.1);
    EXPECT_EQ(waiting->particleCount(), 9);

    // Spawned and configured in the same frame, before the effects step: the new burst counts.
    ParticleSystem* configured = MakeSystem([](ParticleSystem& s) { s.bursts = {{0.0f, 4}}; });
    // The run has already started here, but its burst at time 0 is read only when the frame
    // simulates it, so 6 particles come out and not 4.
    configured->SetBurst(0, {0.0f, 6});
    engine.Frame(0.1);
    EXPECT_EQ(configured->particleCount(), 6);
}

TEST_F(ParticleSystemTest, OneShotRunEndsWithItsLastParticleAndThenTheStopActionApplies) {
    struct Case {
        ParticleStopAction action;
        bool activeAfter, aliveAfter;
    };
    for (const Case& c :
         {Case{ParticleStopAction::None, true, true}, Case{ParticleStopAction::Disable, false, true},
          Case{ParticleStopAction::Destroy, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.action));
        ParticleSystem* system = MakeSystem([&](ParticleSystem& s) {
            // Both times are chosen around the 0.1 s frames. The cycle ends at 0.3 while the
            // particles live to 0.55, between two frames, which leaves a stretch where the system
            // plays without emitting and keeps rounding from deciding the frame of death.
            s.duration = 0.3f;
            s.startLifetime = 0.55f;
            s.bursts = {{0.0f, 2}};
            s.stopAction = c.action;
        });
        // The raw system pointer dangles once the Destroy action has run. The Ref reads as null
        // then, so it is asked first and the system is touched only if its object still exists.
        const Ref<GameObject> object(&system->gameObject());
        engine.RunFrames(3, 0.1); // run time 0.2
        EXPECT_TRUE(system->isEmitting());
        engine.Frame(0.1); // 0.3: the cycle is over
        EXPECT_FALSE(system->isEmitting());
        // Emitting and playing end separately: the cycle's end stops emission, while the run goes
        // on as long as a particle lives.
        EXPECT_TRUE(system->isPlaying());
        EXPECT_EQ(system->particleCount(), 2);
        engine.RunFrames(2, 0.1); // ages 0.5: still alive
        EXPECT_TRUE(system->isPlaying());
        engine.Frame(0.1); // age 0.6: gone, the run is over
        // The stop action takes effect within the frame that ends the run; no further frame is
        // needed before the object is gone. For Destroy the activeAfter value is never read, as
        // the branch below is skipped.
        ASSERT_EQ(object.Get() != nullptr, c.aliveAfter);
        if (GameObject* o = object.Get()) {
            EXPECT_FALSE(system->isPlaying());
            EXPECT_EQ(o->activeSelf(), c.activeAfter);
            Destroy(o);
        }
        engine.Frame(0.1);
    }
}

TEST_F(ParticleSystemTest, LoopingSystemRepeatsItsBurstsEachCycleUntilStopped) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.looping = true;
        s.duration = 0.3f;
        s.startLifetime = 0.45f;
        s.bursts = {{0.0f, 2}};
        s.stopAction = ParticleStopAction::Destroy;
    });
    const Ref<GameObject> object(&system->gameObject());
    // Bursts at run time 0, 0.3, 0.6, 0.9; each pair lives 0.45 s.
    EXPECT_EQ(CountsOver(engine, *system, 10, 0.1), (std::vector<int>{2, 2, 2, 4, 4, 2, 4, 4, 2, 4}));
    // Cycles count from 0: run time 0.9 with a duration of 0.3 is the start of the fourth, index
    // 3.
    EXPECT_EQ(system->cycle(), 3);
    EXPECT_TRUE(system->isEmitting());

    system->Stop(); // the live particles run out, then the stop action
    // At the stop, run time 0.9, one pair is 0.3 s old and the other new. Four frames later the
    // older pair is dead and the newer is 0.4 s old. The burst due at 1.2 must not have fired, or
    // four would be left. One more frame takes the last pair past 0.45 s and ends the run.
    engine.RunFrames(4, 0.1);
    EXPECT_EQ(system->particleCount(), 2);
    engine.Frame(0.1);
    EXPECT_EQ(object.Get(), nullptr);

    ParticleSystem* cleared = MakeSystem([](ParticleSystem& s) {
        s.looping = true;
        s.bursts = {{0.0f, 3}};
    });
    engine.Frame(0.1);
    // The particles go at once, without a frame, while the end of the run is checked only after
    // the next one. The default stop action must leave the object alive, because Play is called on
    // it again below.
    cleared->Stop(ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(cleared->particleCount(), 0);
    engine.Frame(0.1);
    EXPECT_FALSE(cleared->isPlaying());
    cleared->Play(); // a new run from time 0
    engine.Frame(0.1);
    EXPECT_EQ(cleared->particleCount(), 3);
}

TEST_F(ParticleSystemTest, ParticlesDieWhenTheirLifetimeIsOver) {
    ParticleSystem* fixed = MakeSystem([](ParticleSystem& s) {
        s.startLifetime = 0.25f;
        s.bursts = {{0.0f, 4}};
    });
    // The ages seen are 0, 0.1, 0.2 and 0.3, so the fourth frame is the first beyond 0.25.
    EXPECT_EQ(CountsOver(engine, *fixed, 4, 0.1), (std::vector<int>{4, 4, 4, 0}));

    // Random lives between 0.1 and 1 s: fewer as they age, each younger than its own lifetime, all
    // gone once the longest is over.
    ParticleSystem* random = MakeSystem([](ParticleSystem& s) {
        s.startLifetime = {0.1f, 1.0f};
        s.bursts = {{0.0f, 200}};
    });
    std::vector<int> counts;
    for (int i = 0; i < 10; ++i) { // ages 0 .. 0.9
        engine.Frame(0.1);
        counts.push_back(random->particleCount());
        for (const Particle& p : random->particles())
            EXPECT_LT(p.age, p.lifetime);
    }
    EXPECT_EQ(counts.front(), 200);
    // Read backwards the counts ascend, which means they never rise over time; equal neighbours
    // are allowed.
    EXPECT_TRUE(std::is_sorted(counts.rbegin(), counts.rend()));
    // Entry 5 is age 0.5. With lives spread evenly over 0.1 to 1 s, about 0.5 / 0.9 of the 200
    // remain, some 111. The bounds are wide so that the check does not hang on one random
    // sequence, yet it fails if the lives all sit at one end of the range.
    EXPECT_GT(counts[5], 40);
    EXPECT_LT(counts[5], 160);
    // Death comes when the age reaches the lifetime, not only when it passes it, so even a full
    // 1.0 s life is over now.
    engine.Frame(0.1); // age 1.0
    EXPECT_EQ(random->particleCount(), 0);
}

// Every billboard of a run with random start values, in a fresh engine.
std::vector<Billboard> RunOnce(uint64_t engineSeed, uint32_t systemSeed, int drawsBefore) {
    EngineOptions options = Options();
    options.randomSeed = engineSeed;
    Engine engine(options);
    for (int i = 0; i < drawsBefore; ++i)
        (void)Random::Value(); // other users of the engine's stream
    // Built by hand and not by MakeSystem, so lifetime, duration and playOnAwake keep their
    // defaults. The 40 billboards expected below need a run that starts by itself and particles
    // that outlive its 0.4 s.
    GameObject* object = GameObject::Create("Effect");
    object->SetActive(false);
    auto* system = object->AddComponent<ParticleSystem>();
    system->randomSeed = systemSeed;
    system->shape = {ParticleShapeType::Sphere, 0.5f};
    system->startSpeed = {1.0f, 3.0f};
    system->startSize = {0.1f, 0.4f};
    system->startRotation = {0.0f, 360.0f};
    system->startColor = {Color::Red, Color::Yellow};
    system->rateOverTime = 50.0f;
    system->bursts = {{0.0f, 20}};
    object->SetActive(true);
    engine.RunFrames(5, 0.1);
    // Returned by value, so the billboards outlast the engine, which is local and ends with this
    // call.
    return engine.Service<Renderer>().lastFrame().billboards;
}

// Compares exactly and in order, with no tolerance: a repeated seed has to repeat every draw, not
// just come close. Texture and blending are left out, as RunOnce sets neither.
bool Same(const std::vector<Billboard>& a, const std::vector<Billboard>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || a[i].size != b[i].size || a[i].rotation != b[i].rotation ||
            !(a[i].color == b[i].color))
            return false;
    return true;
}

TEST(ParticleSystemSeed, TheSameSeedGivesTheSameParticles) {
    // No fixture here, as RunOnce makes an engine of its own for each call. A system seed of 0
    // means the particles depend on the engine's random stream, so both the engine seed and
    // earlier draws change them; any other seed is used by itself.
    const std::vector<Billboard> first = RunOnce(7, 0, 0);
    // Rules out an empty match, since Same is also true for two empty lists. The count is 20 from
    // the burst plus 50 * 0.4 = 20 from the rate.
    ASSERT_EQ(first.size(), 40u);                // the burst, and 0.4 s of the rate
    EXPECT_TRUE(Same(first, RunOnce(7, 0, 0)));  // same engine seed
    EXPECT_FALSE(Same(first, RunOnce(8, 0, 0))); // another engine seed
    EXPECT_FALSE(Same(first, RunOnce(7, 0, 1))); // the engine's stream moved on before the run
    // A system seed repeats its particles whatever the engine's stream did.
    EXPECT_TRUE(Same(RunOnce(7, 99, 0), RunOnce(8, 99, 3)));
}

TEST_F(ParticleSystemTest, ParticlesFlyAlongTheShapeInTheirSimulationSpace) {
    const glm::quat facingRight = AngleAxis(90.0f, kUp); // forward turns to +X
    auto make = [&](ParticleSimulationSpace space) {
        ParticleSystem* s = MakeSystem(
            [&](ParticleSystem& p) {
                p.shape = {ParticleShapeType::Cone, 0.0f, 0.0f}; // a single line forward
                p.startSpeed = 2.0f;
                p.simulationSpace = space;
                p.bursts = {{0.0f, 1}};
            },
            {0, 1, 0});
        // MakeSystem takes only a position, so the turn is applied after activation. That is still
        // in time, because the burst leaves in the first frame, which has not run yet.
        s->transform().SetRotation(facingRight);
        return s;
    };
    ParticleSystem* local = make(ParticleSimulationSpace::Local);
    ParticleSystem* world = make(ParticleSimulationSpace::World);
    // The first of the six frames is run time 0, leaving 0.5 s at speed 2: one unit along +X from
    // (0, 1, 0). Both spaces agree as long as the emitters stay put.
    engine.RunFrames(6, 0.1); // half a second of flight
    ExpectNear(local->WorldPosition(local->particles()[0]), {1, 1, 0});
    ExpectNear(world->WorldPosition(world->particles()[0]), {1, 1, 0});
    // Moving the emitters carries local particles along and leaves world ones where they are.
    local->transform().SetPosition({0, 5, 0});
    world->transform().SetPosition({0, 5, 0});
    // One more frame brings the flight to 0.6 s, so x is 1.2 for both. Only the local particle
    // takes on the emitter's new height of 5.
    engine.Frame(0.1);
    ExpectNear(local->WorldPosition(local->particles()[0]), {1.2f, 5, 0});
    ExpectNear(world->WorldPosition(world->particles()[0]), {1.2f, 1, 0});
    ExpectNear(frame().billboards[0].position, {1.2f, 5, 0});

    // Gravity from the physics settings (9.81 down), scaled by the modifier: exact for any frame time.
    ParticleSystem* falling = MakeSystem([](ParticleSystem& p) {
        p.gravityModifier = 0.5f;
        p.bursts = {{0.0f, 1}};
    });
    // The uneven steps are deliberate: simple step-by-step integration would give a result that
    // depends on them. The first frame is time 0, so the fall lasts 0.05 + 0.1 + 0.05 + 0.1 + 0.1
    // = 0.4 s, and 0.5 * (0.5 * 9.81) * 0.4 * 0.4 is about 0.392 down.
    for (const double seconds : {0.1, 0.05, 0.1, 0.05, 0.1, 0.1})
        engine.Frame(seconds);
    ExpectNear(falling->particles()[0].position, {0, -0.5f * 0.5f * 9.81f * 0.4f * 0.4f, 0}, 1e-5f);

    // Sphere, cone and box: start points inside the shape, directions as the shape says.
    struct Shape {
        ParticleShape shape;
        // The farthest a start point may lie from the emitter. For the box that is a corner, at
        // half of each side: (0.5, 1, 0.25), about 1.15 away.
        float maxDistance;
    };
    for (const Shape& s :
         {Shape{{ParticleShapeType::Sphere, 0.5f}, 0.5f}, Shape{{ParticleShapeType::Cone, 0.5f, 30.0f}, 0.5f},
          Shape{{ParticleShapeType::Box, 0.0f, 0.0f, {1, 2, 0.5f}},
                glm::length(glm::vec3(0.5f, 1, 0.25f))}}) {
        SCOPED_TRACE(static_cast<int>(s.shape.type));
        ParticleSystem* p = MakeSystem([&](ParticleSystem& q) {
            q.shape = s.shape;
            q.startSpeed = 1.0f;
            q.bursts = {{0.0f, 50}};
        });
        // A single frame, run time 0, so the particles have not moved and their positions are
        // still the start points. The speed of 1 gives each velocity a length, without which it
        // could not be normalized below.
        engine.Frame(0.1);
        for (const Particle& particle : p->particles()) {
            EXPECT_LE(glm::length(particle.position), s.maxDistance + 1e-5f);
            const glm::vec3 direction = glm::normalize(particle.velocity);
            switch (s.shape.type) {
            case ParticleShapeType::Sphere:
                // A dot product near 1 means the particle flies straight out from the centre,
                // through its own start point.
                EXPECT_GT(glm::dot(direction, glm::normalize(particle.position)), 0.999f);
                break;
            // The emitter is not turned, so its axis is +Z, and z of a unit direction is the
            // cosine of its angle to that axis. At least cos 30, about 0.866, means inside the
            // cone.
            case ParticleShapeType::Cone: EXPECT_GE(direction.z, std::cos(30.0f * kDeg2Rad) - 1e-5f); break;
            case ParticleShapeType::Box: ExpectNear(direction, kForward); break;
            }
        }
    }
}

TEST_F(ParticleSystemTest, BillboardsCarryColourAndSizeOverLifetime) {
    auto texture = std::make_shared<Texture>(Image(2, 2));
    ParticleSystem* system = MakeSystem([&](ParticleSystem& s) {
        s.startLifetime = 1.0f;
        s.startSize = 0.4f;
        s.startRotation = 30.0f;
        s.angularVelocity = 90.0f;
        s.startColor = Color{1.0f, 0.5f, 0.0f, 1.0f};
        s.colorOverLifetime.keys = {{0.0f, Color::White}, {1.0f, Color{1, 1, 1, 0}}};
        s.sizeOverLifetime = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
        s.additive = true;
        s.texture = texture;
        s.bursts = {{0.0f, 1}};
    });
    engine.Frame(0.1);
    ASSERT_EQ(frame().billboards.size(), 1u);
    EXPECT_FLOAT_EQ(frame().billboards[0].size.x, 0.4f);
    EXPECT_FLOAT_EQ(frame().billboards[0].color.a, 1.0f);
    engine.RunFrames(5, 0.1); // half its life
    ASSERT_EQ(frame().billboards.size(), 1u);
    // At age 0.5 of 1 s the curve and the alpha key both give one half: size 0.4 * 0.5 = 0.2 and
    // alpha 0.5. The rotation is 30 + 90 * 0.5 = 75. The reference points into the renderer's last
    // frame, so it is read before the engine runs again.
    const Billboard& b = frame().billboards[0];
    EXPECT_NEAR(b.size.x, 0.2f, 1e-5f);
    EXPECT_NEAR(b.size.y, 0.2f, 1e-5f);
    EXPECT_NEAR(b.color.a, 0.5f, 1e-5f);
    EXPECT_NEAR(b.color.g, 0.5f, 1e-5f); // the start colour, tinted by a white key
    EXPECT_NEAR(b.rotation, 75.0f, 1e-3f);
    EXPECT_TRUE(b.additive);
    EXPECT_EQ(b.texture, texture.get());

    // Disabled or about to be destroyed: simulated no more and not drawn.
    system->SetEnabled(false);
    engine.Frame(0.1);
    EXPECT_TRUE(frame().billboards.empty());
    // Enabled again first, so that the empty frame below is due to the destruction and not to the
    // disabling above.
    system->SetEnabled(true);
    Destroy(&system->gameObject());
    engine.Frame(0.1);
    EXPECT_TRUE(frame().billboards.empty());
}

TEST_F(ParticleSystemTest, MaxParticlesCapsEmission) {
    // The burst alone exceeds the cap, and the rate would add 100 per frame. The direct Emit
    // further down has to respect the same limit.
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.maxParticles = 10;
        s.rateOverTime = 1000.0f;
        s.bursts = {{0.0f, 25}};
    });
    engine.RunFrames(3, 0.1);
    EXPECT_EQ(system->particleCount(), 10);
    system->Emit(5);
    EXPECT_EQ(system->particleCount(), 10);
}

TEST_F(ParticleSystemTest, ZerosAndExtremesInDataGiveNoNaNAndNoEndlessFrame) {
    struct Case {
        const char* name;
        std::function<void(ParticleSystem&)> set;
    };
    const Case cases[] = {
        {"zero duration, one shot", [](ParticleSystem& s) { s.duration = 0.0f; }},
        {"zero duration, looping",
         [](ParticleSystem& s) {
             // A cycle without length never uses up any frame time, so a loop that steps from
             // cycle to cycle has to be bounded in some other way.
             s.duration = 0.0f;
             s.looping = true;
             s.rateOverTime = 50.0f;
         }},
        {"zero lifetime",
         [](ParticleSystem& s) {
             s.startLifetime = 0.0f;
             s.rateOverTime = 100.0f;
         }},
        {"negative lifetime",
         [](ParticleSystem& s) {
             s.startLifetime = {-1.0f, 0.0f};
         }},
        {"zero size and shape",
         [](ParticleSystem& s) {
             // Every start point is the centre, so no direction can be derived from the position:
             // normalizing a zero vector would give NaN.
             s.startSize = 0.0f;
             s.shape = {ParticleShapeType::Sphere, 0.0f};
         }},
        {"zero box",
         [](ParticleSystem& s) {
             s.shape = {ParticleShapeType::Box, 0.0f, 0.0f, {0, 0, 0}};
         }},
        {"cone angle 90",
         [](ParticleSystem& s) {
             // At 90 degrees the tangent runs off towards infinity, so a spread computed from it
             // would not stay usable.
             s.shape = {ParticleShapeType::Cone, 0.0f, 90.0f};
             s.startSpeed = 1.0f;
         }},
        {"zero interval, endless cycles",
         [](ParticleSystem& s) {
             // Cycles 0 asks for repeats until the cycle's end and the interval of 0 never gets
             // there: taken literally, an endless number of bursts in one frame.
             s.bursts = {{0.0f, 1, 0, 0.0f}};
             s.looping = true;
         }},
        {"negative counts and times",
         [](ParticleSystem& s) {
             s.bursts = {{-1.0f, -5, -2, -1.0f}};
         }},
        {"zero max particles",
         [](ParticleSystem& s) {
             s.maxParticles = 0;
             s.rateOverTime = 10.0f;
         }},
        {"zero lifetime curve and gradient keys at one time",
         [](ParticleSystem& s) {
             s.sizeOverLifetime = AnimationCurve::Constant(0.0f, 0.0f, 0.0f);
             // Two keys at the same time leave a span of zero to blend over, a division by zero if
             // done plainly. The curve above has the same trouble, with a length of 0.
             s.colorOverLifetime.keys = {{0.5f, Color::Red}, {0.5f, Color::Blue}};
             s.startLifetime = {0.0f, 0.3f};
             s.rateOverTime = 30.0f;
         }},
        {"zero duration after a delay",
         [](ParticleSystem& s) {
             s.duration = 0.0f;
             s.startDelay = 0.15f;
             s.looping = true;
         }},
    };
    auto finite = [](float v) { return std::isfinite(v); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The burst of 3 comes first and the case's own settings after it, so a case may replace
        // it while the others still have something to emit.
        ParticleSystem* system = MakeSystem([&](ParticleSystem& s) {
            s.bursts = {{0.0f, 3}};
            c.set(s);
        });
        // The frame of 0.0 s is a case of its own: whatever divides by the frame time would turn
        // into NaN or infinity there.
        for (const double seconds : {0.1, 0.0, 1.0 / 60.0, 0.1}) {
            engine.Frame(seconds);
            for (const Billboard& b : frame().billboards) {
                EXPECT_TRUE(finite(b.position.x) && finite(b.position.y) && finite(b.position.z));
                EXPECT_TRUE(finite(b.size.x) && b.size.x >= 0.0f && finite(b.rotation));
                EXPECT_TRUE(finite(b.color.r) && finite(b.color.g) && finite(b.color.b) && finite(b.color.a));
            }
        }
        // A ceiling against runaway emission, which finite values alone would not reveal.
        EXPECT_LE(system->particleCount(), 1000);
        Destroy(&system->gameObject());
        engine.Frame(0.1);
    }
    // A huge time scale on a short loop still ends its frame.
    ParticleSystem* fast = MakeSystem([](ParticleSystem& s) {
        s.looping = true;
        s.duration = 0.0f;
        s.bursts = {{0.0f, 1}};
    });
    // Steps the system directly by 100000 s; returning at all is part of the check. The loop must
    // also still be emitting, so a bound on the work may not end the run.
    fast->Simulate(1e5);
    EXPECT_TRUE(fast->isEmitting());
    engine.Frame(0.1);
    EXPECT_GT(fast->particleCount(), 0);
}

TEST_F(ParticleSystemTest, FieldsComeFromTemplateData) {
    // The data mixes accepted spellings on purpose: colours with six and with eight digits, whole
    // numbers for float fields, and curve keys as pairs of time and value.
    const std::string text =
        R"({"objects": [{"name": "Sparks", "components": [{"type": "ParticleSystem", "fields": {
        "duration": 0.5, "looping": false, "playOnAwake": false, "startDelay": 0.1, "stopAction": "Destroy",
        "startLifetime": {"min": 0.2, "max": 0.6}, "startSpeed": {"min": 3, "max": 3},
        "startColor": {"min": "#FFD040", "max": "#FF8000FF"}, "gravityModifier": 1, "simulationSpace": "World",
        "maxParticles": 64, "randomSeed": 5, "rateOverTime": 0,
        "bursts": [{"time": 0, "count": 12}, {"time": 0.2, "count": 4, "cycles": 2, "interval": 0.05}],
        "shape": {"type": "Sphere", "radius": 0.1},
        "colorOverLifetime": {"keys": [{"time": 0, "color": "#FFFFFFFF"}, {"time": 1, "color": "#FFFFFF00"}]},
        "sizeOverLifetime": [[0, 1], [1, 0]], "additive": true}}]}]})";
    auto source = JsonSource::Parse(text, "sparks.json");
    ASSERT_TRUE(source.ok()) << source.error().message;
    // Build turns the parsed data into objects and asks the callback for any template named in it.
    // Awaken is a separate step afterwards, so playOnAwake is already false by then and the system
    // stays idle.
    auto built = SceneBuilder::Build(
        source.value(), [this](const std::string& name) { return engine.scenes().GetTemplate(name); });
    ASSERT_TRUE(built.ok()) << built.error().message;
    SceneBuilder::Awaken(built.value());
    const auto* s = built.value().roots[0]->GetComponent<ParticleSystem>();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->duration, 0.5f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->stopAction, ParticleStopAction::Destroy);
    EXPECT_FLOAT_EQ(s->startLifetime.max, 0.6f);
    EXPECT_EQ(s->simulationSpace, ParticleSimulationSpace::World);
    EXPECT_EQ(s->randomSeed, 5u);
    ASSERT_EQ(s->burstCount(), 2);
    EXPECT_EQ(s->GetBurst(1).cycles, 2);
    EXPECT_EQ(s->shape.type, ParticleShapeType::Sphere);
    EXPECT_EQ(s->colorOverLifetime.keys.size(), 2u);
    EXPECT_EQ(s->sizeOverLifetime.length(), 2u);
    EXPECT_TRUE(s->additive);

    // The line break inside the literal matters: "shape" sits on its second line, and the check
    // for "bad.json:2" below depends on that.
    const std::string bad =
        R"({"objects": [{"name": "Sparks", "components": [{"type": "ParticleSystem", "fields": {
        "shape": {"type": "Torus"}}}]}]})";
    auto badSource = JsonSource::Parse(bad, "bad.json");
    // The text is valid JSON, so parsing must succeed. The unknown shape is refused only by Build,
    // which matches the values to the component's fields.
    ASSERT_TRUE(badSource.ok());
    auto refused = SceneBuilder::Build(
        badSource.value(), [this](const std::string& name) { return engine.scenes().GetTemplate(name); });
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("bad.json:2"), std::string::npos) << refused.error().message;
    EXPECT_NE(refused.error().message.find("shape"), std::string::npos) << refused.error().message;
}

} // namespace
} // namespace kt::test
