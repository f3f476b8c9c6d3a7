/*
 * Pins down when component hooks are called, when destruction takes hold and in what order engine
 * systems run. Recorders append their object's name and the hook to the shared Calls list, and a
 * test compares the sequence after running frames. A frame goes through Start, the due fixed
 * steps, Update and LateUpdate, then removes what Destroy marked. The later tests check services,
 * which join the loop once first asked for, and end with component lookups by type.
 */
#include "TestEngine.h"

#include "engine/core/Find.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

using test::Calls;
using test::CallsOf;
using test::MakeRecorder;
using test::Recorder;
using Seq = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
protected:
    // The list outlives a single test, so entries from the one before must go before anything is
    // recorded.
    void SetUp() override { Calls().clear(); }
    Engine engine{test::Options()};
};

TEST_F(Lifecycle, CreationRunsAwakeAndOnEnableAtOnceThenStartBeforeTheFirstStep) {
    MakeRecorder("a");
    EXPECT_EQ(CallsOf("a"), (Seq{"Awake", "OnEnable"}));
    engine.Frame(0.02);
    EXPECT_EQ(CallsOf("a"), (Seq{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
    // The first frame used up its 0.02 s in one fixed step; 0.01 s is half a step, so FixedUpdate
    // is skipped while Update and LateUpdate still run.
    engine.Frame(0.01); // no fixed step is due
    EXPECT_EQ(CallsOf("a"), (Seq{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate",
                                 "Update", "LateUpdate"}));
}

TEST_F(Lifecycle, PassesRunInCreationOrder) {
    MakeRecorder("first");
    MakeRecorder("second");
    // Drops the Awake and OnEnable entries made at creation, leaving the passes of the frame alone
    // to compare.
    Calls().clear();
    engine.Frame(0.02);
    EXPECT_EQ(Calls(), (Seq{"first:Start", "second:Start", "first:FixedUpdate", "second:FixedUpdate",
                            "first:Update", "second:Update", "first:LateUpdate", "second:LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentIsNotUpdatedAndStartsWhenEnabled) {
    Recorder* r = MakeRecorder("a");
    r->SetEnabled(false);
    engine.RunFrames(3, 0.02);
    // Start is missing although three frames ran: it waits for the first frame in which the
    // component is enabled, and then comes after the new OnEnable.
    EXPECT_EQ(CallsOf("a"), (Seq{"Awake", "OnEnable", "OnDisable"}));
    Calls().clear();
    r->SetEnabled(true);
    engine.Frame(0.02);
    EXPECT_EQ(CallsOf("a"), (Seq{"OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectAwakensOnlyWhenActivated) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    // The parent is already inactive when the child is attached, so even Awake is held back;
    // activating the parent runs both hooks at once, without a frame.
    MakeRecorder("child", parent);
    engine.Frame(0.02);
    EXPECT_TRUE(CallsOf("child").empty());
    parent->SetActive(true);
    EXPECT_EQ(CallsOf("child"), (Seq{"Awake", "OnEnable"}));
}

TEST_F(Lifecycle, DeactivationReachesChildrenAndKeepsTheirOwnFlags) {
    GameObject* root = GameObject::Create("root");
    Recorder* a = MakeRecorder("a", root);
    Recorder* b = MakeRecorder("b", root);
    // Switched off by its own flag before the root is. It is already disabled, so the root's
    // change gives it no OnDisable, and turning the root back on does not wake it.
    b->gameObject().SetActive(false);
    Calls().clear();

    root->SetActive(false);
    EXPECT_EQ(Calls(), (Seq{"a:OnDisable"}));
    // A child keeps its own flag when a parent is switched off: activeSelf stays true while
    // activeInHierarchy follows the parent.
    EXPECT_FALSE(a->gameObject().activeInHierarchy());
    EXPECT_TRUE(a->gameObject().activeSelf());
    engine.Frame(0.02);
    EXPECT_EQ(Calls(), (Seq{"a:OnDisable"}));

    root->SetActive(true);
    EXPECT_EQ(Calls(), (Seq{"a:OnDisable", "a:OnEnable"}));
    EXPECT_FALSE(b->gameObject().activeInHierarchy());
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    Recorder* victim = MakeRecorder("victim");
    MakeRecorder("child", &victim->gameObject());
    // The references are taken while the objects live, since the raw pointers must not be used
    // once the frame has destroyed them; a Ref then reads as null.
    Ref<Recorder> ref(victim);
    Ref<GameObject> objectRef(&victim->gameObject());
    engine.Frame(0.02);
    Calls().clear();

    // Destroyed in the middle of a frame: the frame finishes with it, then it is gone.
    struct Killer : Component {
        GameObject* target = nullptr;
        void Update() override {
            Destroy(target);
            Calls().push_back(std::string("killer:alive=") +
                              (target->GetComponent<Recorder>() ? "yes" : "no"));
        }
    };
    GameObject* k = GameObject::Create("killer");
    // AddComponent has already run Awake and OnEnable when the target is set, which is early
    // enough because the target is first read in Update.
    k->AddComponent<Killer>()->target = &victim->gameObject();
    engine.Frame(0.02);

    // The killer was created last, so its Update follows those of the victim and the child. Both
    // still get LateUpdate after being marked. At the end of the frame OnDisable runs over the
    // whole family, parent first, and OnDestroy follows in the same order.
    EXPECT_EQ(Calls(), (Seq{"victim:FixedUpdate", "child:FixedUpdate", "victim:Update", "child:Update",
                            "killer:alive=yes", "victim:LateUpdate", "child:LateUpdate", "victim:OnDisable",
                            "child:OnDisable", "victim:OnDestroy", "child:OnDestroy"}));
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(engine.world().Find("victim"), nullptr);
}

TEST_F(Lifecycle, DestroyAfterADelayWaitsForTheDelay) {
    struct Case {
        double timeScale;
        int framesUntilGone; // frames of 0.02 s real time
    };
    // The delay runs in game time: 1.0 s is 50 frames of 0.02 s, and 100 frames at scale 0.5,
    // where each adds 0.01 s.
    for (const Case c : {Case{1.0, 50}, Case{0.5, 100}}) {
        SCOPED_TRACE(c.timeScale);
        Time::SetTimeScale(c.timeScale);
        GameObject* object = GameObject::Create("doomed");
        Ref<GameObject> ref(object);
        Destroy(object, 1.0);
        // Stops one frame short, so the checks around the next frame pin the exact frame in which
        // the object goes.
        engine.RunFrames(c.framesUntilGone - 1, 0.02);
        EXPECT_TRUE(ref);
        engine.Frame(0.02);
        EXPECT_FALSE(ref);
    }
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    Recorder* r = MakeRecorder("a");
    // The object is kept by reference because r dangles after the frame, while the object itself
    // stays.
    GameObject& object = r->gameObject();
    Destroy(r);
    engine.Frame(0.02);
    EXPECT_EQ(object.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(CallsOf("a"), (Seq{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate",
                                 "OnDisable", "OnDestroy"}));
    Calls().clear();
    engine.Frame(0.02);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Lifecycle, ObjectMadeDuringAPassFirstRunsOnTheNextPass) {
    struct Maker : Component {
        bool made = false;
        void Update() override {
            // The flag limits this to one object; without it, another recorder named late would be
            // made in each Update and add to the same record.
            if (!made) MakeRecorder("late");
            made = true;
        }
    };
    GameObject::Create("maker")->AddComponent<Maker>();
    engine.Frame(0.02);
    // Made in Update: woken at once; nothing more until Start, at the next pass's beginning.
    EXPECT_EQ(CallsOf("late"), (Seq{"Awake", "OnEnable"}));
    Calls().clear();
    engine.Frame(0.02);
    EXPECT_EQ(CallsOf("late"), (Seq{"Start", "FixedUpdate", "Update", "LateUpdate"}));
}

TEST_F(Lifecycle, FindsFirstComponentOfATypeAndTheMainCamera) {
    MakeRecorder("one")->SetEnabled(false);
    Recorder* two = MakeRecorder("two");
    MakeRecorder("three");
    // The disabled component was created first and is passed over, so the second one is found. The
    // argument true in the later call lets disabled ones in, giving three.
    EXPECT_EQ(FindObjectOfType<Recorder>(), two);
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 2u);
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 3u);

    GameObject::Create("side camera")->AddComponent<Camera>();
    GameObject* main = GameObject::Create("main camera");
    Camera* camera = main->AddComponent<Camera>();
    // A camera counts as main by its tag, not by its name or by being present, so two untagged
    // cameras give null.
    EXPECT_EQ(Camera::main(), nullptr); // not tagged yet
    main->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), camera);
}

} // namespace
} // namespace kt

namespace kt {
namespace {

// A service made from inside another system's hook joins the frame loop at the next hook, and the
// walk in progress is not disturbed (it used to iterate the very list the new service was added to).
struct LateSystem final : EngineSystem {
    explicit LateSystem(EngineContext&) {}
    SystemOrder order() const override { return SystemOrder::Physics; }
    void Render() override { ++renders; }
    void EndFrame() override { ++endFrames; }
    int renders = 0, endFrames = 0;
};
struct MakerSystem final : EngineSystem {
    explicit MakerSystem(EngineContext& e) : engine(e) {}
    SystemOrder order() const override { return SystemOrder::Input; }
    // Asked for in each Render, but Service returns the instance it made the first time, so a
    // single LateSystem gathers the counts.
    void Render() override { engine.Service<LateSystem>(); }
    EngineContext& engine;
};

TEST(EngineSystems, AServiceMadeDuringAHookIsCalledFromTheNextHookOn) {
    Engine engine(test::Options());
    engine.Service<MakerSystem>();
    engine.Frame(0.02);
    const LateSystem& late = engine.Service<LateSystem>();
    // Render was under way when the service was made, so this frame's Render passes it by;
    // EndFrame is a later hook and already includes it.
    EXPECT_EQ(late.renders, 0);
    EXPECT_EQ(late.endFrames, 1);
    engine.Frame(0.02);
    EXPECT_EQ(late.renders, 1);
}

// The frame calls systems in SystemOrder, whichever was made first: made in reverse order, the
// systems of every hook still run Interface first and Audio last.
std::vector<std::string>& SystemCalls() {
    static std::vector<std::string> calls;
    return calls;
}
// Each order value makes a distinct type, and services are kept by type, so four values give four
// separate systems that differ in their place alone.
template <SystemOrder Place> struct PlacedSystem final : EngineSystem {
    explicit PlacedSystem(EngineContext&) {}
    SystemOrder order() const override { return Place; }
    void Record(const char* hook) {
        SystemCalls().push_back(std::string(hook) + ":" + std::to_string(static_cast<int>(Place)));
    }
    void BeginFrame() override { Record("BeginFrame"); }
    void EndFixedStep() override { Record("EndFixedStep"); }
    void Update() override { Record("Update"); }
    void EndFrame() override { Record("EndFrame"); }
};

TEST(EngineSystems, RunInTheirListedOrderWhicheverWasMadeFirst) {
    Engine engine(test::Options());
    engine.Service<PlacedSystem<SystemOrder::Audio>>();
    engine.Service<PlacedSystem<SystemOrder::Tweens>>();
    engine.Service<PlacedSystem<SystemOrder::Animation>>();
    engine.Service<PlacedSystem<SystemOrder::Interface>>();
    SystemCalls().clear();
    // A frame of 0.02 s holds exactly one fixed step, so EndFixedStep is expected once for each
    // system.
    engine.Frame(0.02);
    std::vector<std::string> expected;
    // The hook is the outer loop because a hook runs through all systems before the next hook
    // begins.
    for (const char* hook : {"BeginFrame", "EndFixedStep", "Update", "EndFrame"})
        for (SystemOrder place :
             {SystemOrder::Interface, SystemOrder::Animation, SystemOrder::Tweens, SystemOrder::Audio})
            expected.push_back(std::string(hook) + ":" + std::to_string(static_cast<int>(place)));
    EXPECT_EQ(SystemCalls(), expected);
}

} // namespace
} // namespace kt

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"

namespace kt {
namespace {

// Lookups by base and by concrete type, asked again after the answers were kept: a base finds every
// derived component in order, a concrete type only itself, and a destroyed component is passed over.
TEST(ComponentLookup, FindsByBaseAndConcreteTypeAndSkipsDestroyed) {
    Engine engine(test::Options());
    GameObject* object = GameObject::Create("Shapes");
    auto* box = object->AddComponent<BoxCollider>();
    auto* sphere = object->AddComponent<SphereCollider>();
    // The second pass repeats the same questions, so an answer that was kept must equal the one
    // first worked out, including the null for a type the object lacks.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(object->GetComponent<Collider>(), box);
        EXPECT_EQ(object->GetComponent<SphereCollider>(), sphere);
        EXPECT_EQ(object->GetComponents<Collider>(), (std::vector<Collider*>{box, sphere}));
        EXPECT_EQ(object->GetComponent<Camera>(), nullptr);
        EXPECT_EQ(object->GetComponentInParent<BoxCollider>(), box);
    }
    Destroy(box);
    engine.Frame(0.02); // destruction takes effect at the end of the frame
    // The same question gave the box before. An answer kept from then must not survive the
    // destruction, so the next collider in order is returned.
    EXPECT_EQ(object->GetComponent<Collider>(), sphere);
}

} // namespace
} // namespace kt
