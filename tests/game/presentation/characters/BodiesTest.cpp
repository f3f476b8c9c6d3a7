// The rider's four bodies: the stored choice stepped by the keys and by "Next Character", wrapping and
// read as 0 when it lies outside 0..3; one press stepping it once however many pickers are enabled; the
// rider's model re-made mid-ride with its animator, ragdoll and crash handler on the new body.
#include "../visuals/VisualsTestWorld.h"

#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/SettingsStore.h"
#include "game/presentation/characters/BodytypePicker.h"
#include "game/presentation/characters/CharacterSwitchButton.h"
#include "game/presentation/crash/CrashHandler.h"

#include <optional>
#include <string>
#include <vector>

namespace kt::visualstest {
namespace {

class Bodies : public VisualsWorld {
protected:
    // A display of four body stand-ins with its picker; `shown` is the index of the one switched on.
    struct Display {
        BodytypePicker* picker = nullptr;
        std::vector<GameObject*> bodies;
        int shown() const {
            int on = -1;
            for (size_t i = 0; i < bodies.size(); ++i)
                if (bodies[i]->activeSelf()) on = on < 0 ? static_cast<int>(i) : 99; // 99: several
            return on;
        }
    };
    static Display MakeDisplay(const std::string& name) {
        Display d;
        GameObject* root = GameObject::Create(name);
        for (int i = 0; i < BodytypePicker::kBodyCount; ++i) {
            GameObject* body = GameObject::Create(name + " body " + std::to_string(i));
            body->transform().SetParent(&root->transform(), false);
            d.bodies.push_back(body);
        }
        root->SetActive(false); // fields first, then the enable shows the stored body
        d.picker = root->AddComponent<BodytypePicker>();
        for (int i = 0; i < BodytypePicker::kBodyCount; ++i)
            d.picker->bodies[static_cast<size_t>(i)] = Ref<GameObject>(d.bodies[static_cast<size_t>(i)]);
        root->SetActive(true);
        return d;
    }
    void PressKey(Key key) {
        engine().Service<InputSystem>().InjectKey(key, true);
        Step();
        engine().Service<InputSystem>().InjectKey(key, false);
        Step();
    }
};

// Each case starts from a stored value (none: a fresh install) with two displays enabled: both show the
// stored body (0 for a value outside 0..3), and one press steps the choice once, not once per picker.
TEST_F(Bodies, KeysAndNextCharacterStepTheChoiceOnceWrappingRound) {
    enum class Press { FullStop, Comma, NextCharacter };
    struct Case {
        const char* name;
        std::optional<int> stored;
        int shownBefore;
        Press press;
        int after;
    };
    const Case cases[] = {
        {"fresh install, full stop", std::nullopt, 0, Press::FullStop, 1},
        {"fresh install, comma wraps to 3", std::nullopt, 0, Press::Comma, 3},
        {"0, comma wraps to 3", 0, 0, Press::Comma, 3},
        {"3, full stop wraps to 0", 3, 3, Press::FullStop, 0},
        {"3, Next Character wraps to 0", 3, 3, Press::NextCharacter, 0},
        {"1, Next Character", 1, 1, Press::NextCharacter, 2},
        {"2, comma", 2, 2, Press::Comma, 1},
        {"7 shows 0; full stop steps from 0", 7, 0, Press::FullStop, 1},
        {"-2 shows 0; comma steps from 0", -2, 0, Press::Comma, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        if (c.stored) engine().settings().SetInt("Body", *c.stored);
        const Display first = MakeDisplay("First"), second = MakeDisplay("Second");
        GameObject::Create("Switch")->AddComponent<CharacterSwitchButton>();
        Step();
        EXPECT_EQ(first.shown(), c.shownBefore);
        EXPECT_EQ(second.shown(), c.shownBefore);
        if (c.press == Press::NextCharacter) {
            Step({.pressedAndReleased = {"Next Character"}});
            Step();
        } else {
            PressKey(c.press == Press::FullStop ? Key::Period : Key::Comma);
        }
        EXPECT_EQ(engine().settings().GetInt("Body", -100), c.after);
        EXPECT_EQ(first.shown(), c.after);
        EXPECT_EQ(second.shown(), c.after);
    }
}

// OnClick comes after the switch: its listener sees the new choice stored and shown. A picker that has
// been disabled is not refreshed, and shows the choice when it is enabled again.
TEST_F(Bodies, OnClickHearsASwitchAlreadyMadeAndOnlyEnabledPickersFollow) {
    NewWorld();
    const Display shown = MakeDisplay("Shown"), hidden = MakeDisplay("Hidden");
    hidden.picker->gameObject().SetActive(false);
    auto* button = GameObject::Create("Switch")->AddComponent<CharacterSwitchButton>();
    std::vector<std::pair<int, int>> heard; // stored, shown
    button->OnClick.AddListener(
        [&] { heard.emplace_back(engine().settings().GetInt("Body", -1), shown.shown()); });
    Step();
    for (int i = 0; i < 2; ++i) {
        Step({.pressedAndReleased = {"Next Character"}});
        Step();
    }
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));
    EXPECT_EQ(BodytypePicker::instances.size(), 1u);
    EXPECT_EQ(hidden.shown(), 0);
    hidden.picker->gameObject().SetActive(true);
    EXPECT_EQ(hidden.shown(), 2);
}

// The rider's ragdoll bodies, its board's body and the bones its crash handler restores all lie on
// `model`.
void ExpectCrashPartsOn(const PMC& rider, const GameObject& model) {
    const CrashHandler* handler = rider.gameObject().GetComponent<CrashHandler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->rbs.size(), 12u);
    for (const Ref<Rigidbody>& ref : handler->rbs) {
        const Rigidbody* body = ref.Get();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->transform().IsChildOf(model.transform())) << body->gameObject().name();
    }
    ASSERT_NE(handler->board.Get(), nullptr);
    EXPECT_TRUE(handler->board.Get()->transform().IsChildOf(model.transform()));
    ASSERT_EQ(handler->nonRagdollTransforms.size(), 4u);
    for (const Ref<Transform>& ref : handler->nonRagdollTransforms) {
        ASSERT_NE(ref.Get(), nullptr);
        EXPECT_TRUE(ref.Get()->IsChildOf(model.transform()));
    }
}

// A body switched while riding: the model is made again from the new body's template, the animator
// poses the new bones, and the crash that follows throws the new body's ragdoll (joints and all) while
// the old one is gone. Switching once crashed keeps the fallen body.
TEST_F(Bodies, SwitchMidRideThenCrashThrowsTheNewBody) {
    NewWorld();
    Plane();
    PMC* rider = FrozenRiderIn(State::Grounded, {0, 0, 0});
    ASSERT_NE(rider, nullptr);
    auto* picker = rider->gameObject().GetComponent<BodytypePicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->shownBody(), 0);
    Steps(3);
    const Ref<GameObject> old(rider->gameObject().FindChild("Model"));
    ASSERT_NE(old.Get(), nullptr);
    ExpectCrashPartsOn(*rider, *old.Get());

    engine().Service<InputSystem>().InjectKey(Key::Period, true);
    Step();
    engine().Service<InputSystem>().InjectKey(Key::Period, false);
    EXPECT_EQ(engine().settings().GetInt("Body", -1), 1);
    EXPECT_EQ(picker->shownBody(), 1);
    GameObject* model = rider->gameObject().FindChild("Model");
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model, old.Get());
    ExpectCrashPartsOn(*rider, *model);
    Step();
    EXPECT_EQ(old.Get(), nullptr) << "the old body is destroyed at the end of the frame";
    GameObject* spine = model->FindChild("Hips/Spine");
    ASSERT_NE(spine, nullptr);
    EXPECT_NE(spine->GetComponent<Joint>(), nullptr);

    // The animator plays on: the new body's knee is bent by the riding pose, away from the bind pose
    // a body of that template has when it is made.
    GameObject* knee = model->FindChild("Hips/UpperLegL/LowerLegL");
    ASSERT_NE(knee, nullptr);
    GameObject* unposed = Instantiate(TemplateRef{"rider_body_1"});
    ASSERT_NE(unposed, nullptr);
    const glm::quat bind = unposed->FindChild("Hips/UpperLegL/LowerLegL")->transform().localRotation();
    Destroy(unposed);
    Steps(20);
    EXPECT_TRUE(anim->enabled());
    EXPECT_GT(1.0f - std::abs(glm::dot(bind, knee->transform().localRotation())), 1e-3f);

    const Ref<GameObject> hips(model->FindChild("Hips"));
    const float hipsHeight = hips.Get()->transform().position().y;
    rider->velocity = {3, 0, 4};
    rider->SetState(State::Crashed, "");
    EXPECT_FALSE(anim->enabled());
    for (const Ref<Rigidbody>& ref : rider->gameObject().GetComponent<CrashHandler>()->rbs)
        EXPECT_FALSE(ref.Get()->isKinematic);
    Steps(25);
    ASSERT_NE(hips.Get(), nullptr);
    EXPECT_LT(hips.Get()->transform().position().y, hipsHeight - 0.1f) << "the new body falls";

    PressKey(Key::Period);
    EXPECT_EQ(engine().settings().GetInt("Body", -1), 2);
    EXPECT_EQ(rider->gameObject().FindChild("Model"), model) << "the fallen body stays";
    EXPECT_EQ(picker->shownBody(), 1);
}

// A rider made with a body stored shows it from its first frame, its ragdoll on that body.
TEST_F(Bodies, NewRiderShowsTheStoredBody) {
    NewWorld();
    engine().settings().SetInt("Body", 3);
    Plane();
    PMC* rider = SpawnRider({0, 0, 0});
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(rider->gameObject().GetComponent<BodytypePicker>()->shownBody(), 3);
    Step();
    GameObject* model = rider->gameObject().FindChild("Model");
    ASSERT_NE(model, nullptr);
    ExpectCrashPartsOn(*rider, *model);
    int models = 0;
    for (const Transform* child : rider->transform().children())
        models += child->gameObject().name().rfind("Model", 0) == 0;
    EXPECT_EQ(models, 1);
}

} // namespace
} // namespace kt::visualstest
