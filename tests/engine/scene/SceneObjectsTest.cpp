// Objects built from scene and template files: their properties, poses, hooks and references.
#include "TestEngine.h"
#include "TestMath.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kt {
namespace {

using test::Calls;
using test::CallsOf;
using Seq = std::vector<std::string>;

// Notes its hooks as "label:Hook"; OnValidate shows the value it sees.
class LoadProbe : public Component {
public:
    // A hook that ran before the fields were set would be noted under '?', and the lookups by
    // label would miss it.
    std::string label = "?";
    int value = 0;
    // Refers to a whole object, while buddy refers to a component on one, so both kinds of
    // reference are resolved in these tests.
    Ref<GameObject> link;
    Ref<LoadProbe> buddy;

    // The value is read at the moment of the call. Were fields set after this hook, the probe
    // expected to note OnValidate(5) would note OnValidate(0).
    void OnValidate() override { Note("OnValidate(" + std::to_string(value) + ")"); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    // All probes append to the same list, which keeps the order between objects. CallsOf(label)
    // picks out the hooks of one label, without the prefix.
    void Note(const std::string& hook) { Calls().push_back(label + ":" + hook); }
};

KT_COMPONENT(LoadProbe) {
    t.Field("label", &LoadProbe::label);
    t.Field("value", &LoadProbe::value);
    t.Field("link", &LoadProbe::link);
    t.Field("buddy", &LoadProbe::buddy);
}

using test::ExpectNear;

class SceneObjects : public ::testing::Test {
protected:
    void SetUp() override { Calls().clear(); }

    // Returns void so that ASSERT_TRUE can be used. A failed ASSERT leaves only this function; the
    // calling test carries on, and its own lookups then report what is absent.
    void Load(const char* scene) {
        const Status loaded = engine.scenes().LoadNow(scene);
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    }
    // Reports a failed lookup and still returns null, so a caller must check the result before
    // using it.
    GameObject* Find(const char* path) {
        GameObject* found = engine.world().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    // Find has already reported an object that does not exist; the check here only avoids calling
    // through null.
    LoadProbe* Probe(const char* path) {
        GameObject* found = Find(path);
        return found ? found->GetComponent<LoadProbe>() : nullptr;
    }

    Engine engine{test::Options()};
};

TEST_F(SceneObjects, NameIdTagLayerAndLocalPoseComeFromTheFile) {
    Load("load_objects");
    GameObject* rider = Find("Rider");
    GameObject* board = Find("Rider/Board");
    ASSERT_TRUE(rider && board);
    EXPECT_EQ(rider->tag(), "Player");
    EXPECT_EQ(rider->layer(), 3);
    EXPECT_EQ(board->layer(), 6);
    // The board hangs below a rider tagged Player on layer 3, yet has a tag and a layer of its
    // own: neither is passed down from the parent.
    EXPECT_EQ(board->tag(), "Untagged");
    EXPECT_EQ(Probe("Rider")->link.Get(), board) << "\"#deck\" names the object with that id";
    EXPECT_NE(Find("GameObject"), nullptr) << "an entry without a name";

    EXPECT_EQ(rider->transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(board->transform().localPosition(), glm::vec3(0, -0.5f, 0.25f));
    EXPECT_LT(QuatAngle(board->transform().localRotation(), Euler(0, 90, 0)), 0.01f);
    EXPECT_EQ(board->transform().localScale(), glm::vec3(2));
    // The rider's (1, 2, 3) plus the local offset (0, -0.5, 0.25) gives (1, 1.5, 3.25). The
    // board's own turn and its scale of 2 act on what is below it and do not move it.
    ExpectNear(board->transform().position(), glm::vec3(1, 1.5f, 3.25f));
}

TEST_F(SceneObjects, FieldsAreSetBeforeOnValidateAndInactiveObjectsWaitForActivation) {
    Load("load_objects");
    struct Case {
        const char* label;
        Seq hooks;
    };
    // The sequences stop at different points. Sleeper and Dreamer are validated but not awake, and
    // Muted is awake but not enabled.
    const Case loaded[] = {
        {"Rider", {"OnValidate(5)", "Awake", "OnEnable"}},
        {"Sleeper", {"OnValidate(0)"}},
        {"Dreamer", {"OnValidate(0)"}},
        {"Muted", {"OnValidate(0)", "Awake"}},
    };
    for (const Case& c : loaded) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CallsOf(c.label), c.hooks);
    }

    // Leaves only the hooks caused by the activation in the list, so it can be compared whole.
    Calls().clear();
    Find("Sleeper")->SetActive(true);
    // Activating Sleeper wakes Dreamer as well. Each object gets Awake and OnEnable before the
    // next one begins, and OnValidate does not run again.
    EXPECT_EQ(Calls(), (Seq{"Sleeper:Awake", "Sleeper:OnEnable", "Dreamer:Awake", "Dreamer:OnEnable"}));
}

TEST_F(SceneObjects, TemplateInstancesTakeOverridesAndChildrenAndKeepTheirReferencesInside) {
    Load("load_instances");
    GameObject* a = Find("Rider A");
    GameObject* b = Find("Rider B");
    GameObject* boardA = Find("Rider A/Board");
    GameObject* boardB = Find("Rider B/Board");
    ASSERT_TRUE(a && b && boardA && boardB);
    // Asks the world directly, since the fixture's Find would report the expected null as a
    // failure.
    EXPECT_EQ(engine.world().Find("Rider"), nullptr) << "an instance takes the name given in the scene";
    EXPECT_EQ(a->tag(), "Player");
    ExpectNear(boardA->transform().position(), glm::vec3(1, 0.1f, 0));
    ExpectNear(boardB->transform().position(), glm::vec3(5, 0.1f, 0));

    // A template's own references resolve within each instance.
    EXPECT_EQ(a->GetComponent<LoadProbe>()->link.Get(), boardA);
    EXPECT_EQ(b->GetComponent<LoadProbe>()->link.Get(), boardB);
    // link points down to the board and buddy back up to the rider, so neither object could be
    // finished before the other: references can only be filled in once both exist.
    EXPECT_EQ(boardA->GetComponent<LoadProbe>()->buddy.Get(), a->GetComponent<LoadProbe>());
    EXPECT_EQ(boardB->GetComponent<LoadProbe>()->buddy.Get(), b->GetComponent<LoadProbe>());

    // Overrides touch their instance only, and are in place when OnValidate runs.
    EXPECT_EQ(boardA->GetComponent<LoadProbe>()->value, 2);
    // 2 is the value the template gives, as the Instantiate test also shows; 9 is the override for
    // this instance.
    EXPECT_EQ(boardB->GetComponent<LoadProbe>()->value, 9);
    EXPECT_EQ(CallsOf("boardB"), (Seq{"OnValidate(9)", "Awake", "OnEnable"}));

    GameObject* helmet = Find("Rider B/Helmet");
    ASSERT_NE(helmet, nullptr);
    EXPECT_EQ(b->transform().childCount(), 2u);
    // A has only its Board. A second child here would mean that the helmet added to B had found
    // its way into the shared template.
    EXPECT_EQ(a->transform().childCount(), 1u);
    ExpectNear(helmet->transform().position(), glm::vec3(5, 1.5f, 0));

    // The scene's references reach into instances by path.
    LoadProbe* onlooker = Probe("Onlooker");
    EXPECT_EQ(onlooker->link.Get(), boardB);
    EXPECT_EQ(onlooker->buddy.Get(), a->GetComponent<LoadProbe>());
}

TEST_F(SceneObjects, InstantiateReturnsAnAwakeHierarchyAtThePose) {
    const glm::quat facing = Euler(0, 90, 0);
    GameObject* rider = Instantiate(TemplateRef{"load_rider"}, glm::vec3(3, 0, 4), facing);
    ASSERT_NE(rider, nullptr);
    // Both objects are validated before either wakes, then they wake parent first. No frame has
    // run yet, so all of this happens inside Instantiate.
    EXPECT_EQ(Calls(), (Seq{"rider:OnValidate(1)", "board:OnValidate(2)", "rider:Awake", "rider:OnEnable",
                            "board:Awake", "board:OnEnable"}));
    ExpectNear(rider->transform().position(), glm::vec3(3, 0, 4));
    EXPECT_LT(QuatAngle(rider->transform().rotation(), facing), 0.01f);
    GameObject* board = rider->FindChild("Board");
    ASSERT_NE(board, nullptr);
    // The board's offset of 0.1 lies along y, the axis of the turn, so the 90 degrees leave it
    // alone: (3, 0, 4) + (0, 0.1, 0).
    ExpectNear(board->transform().position(), glm::vec3(3, 0.1f, 4));
    EXPECT_EQ(rider->GetComponent<LoadProbe>()->link.Get(), board);

    GameObject* second = Instantiate(TemplateRef{"load_rider"}, glm::vec3(-3, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(second, nullptr);
    // The first instance is still in the world, so a reference that resolved by name across the
    // whole world could land on the wrong Board.
    EXPECT_EQ(second->GetComponent<LoadProbe>()->link.Get(), second->FindChild("Board"));
}

TEST_F(SceneObjects, RefusedInstantiateLogsAndLeavesNothing) {
    struct Case {
        const char* templ;
        const char* message;
    };
    const Case cases[] = {
        {"load_nowhere", "data/templates/load_nowhere.json: cannot open the file"},
        {"load_loop", "data/templates/load_loop.json:5: object 'Again': template 'load_loop' contains itself "
                      "(load_loop > load_loop)"},
    };
    const size_t before = engine.world().objects().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        // Made anew for each case, so the count of 1 below covers this case alone and also shows
        // that the message is not logged twice.
        ScopedLogCapture log;
        EXPECT_EQ(Instantiate(TemplateRef{c.templ}, glm::vec3(0), glm::quat(1, 0, 0, 0)), nullptr);
        EXPECT_EQ(log.sink().Count(c.message), 1);
        EXPECT_EQ(engine.world().objects().size(), before);
    }
}

} // namespace
} // namespace kt
