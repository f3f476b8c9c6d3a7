// The developer readout of the rider's values and the rider page's hint: what the labels show, the
// largest axle angle kept across a respawn, the toggle key, and the hint's three tweens.
#include "../visuals/VisualsTestWorld.h"

#include "engine/input/InputSystem.h"
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/presentation/characters/PlayerControllerDebug.h"
#include "game/presentation/characters/SelectorForTamsel.h"

#include <string>

namespace kt::visualstest {
namespace {

class Readout : public VisualsWorld {
protected:
    PlayerControllerDebug* readout = nullptr;

    void MakeReadout() {
        GameObject* object = Instantiate(TemplateRef{"debug_readout"});
        ASSERT_NE(object, nullptr);
        readout = object->GetComponent<PlayerControllerDebug>();
        ASSERT_NE(readout, nullptr);
    }
    // A rider past its first frame whose tick is switched off, so that the values set here stay.
    PMC* StillRider() {
        PMC* rider = SpawnRider({0, 0, 0});
        if (!rider) return nullptr;
        Step();
        rider->SetEnabled(false);
        return rider;
    }
    static std::string Label(const Ref<Text>& label) { return label.Get() ? label.Get()->text : "<none>"; }
};

TEST_F(Readout, LabelsShowTheRidersValues) {
    NewWorld();
    Plane();
    MakeReadout();
    PMC* rider = StillRider();
    ASSERT_NE(rider, nullptr);
    struct Case {
        float pumpPreloadTime, load;
        const char* pump;
    };
    // The pump's share runs from half its preload time to the whole of it.
    for (const Case& c : {Case{0.15f, 0.1125f, "50%"}, Case{0.15f, 0.05f, "0%"}, Case{0.15f, 0.15f, "100%"},
                          Case{0.0f, 0.0f, "0%"}}) {
        SCOPED_TRACE(c.load);
        rider->velocity = {3, 0, -4};
        rider->state = State::Airborne;
        rider->currentRotationPreload = -0.426f;
        rider->perAxleGroundNormalDif = 7.25f;
        rider->pumpPreloadTime = c.pumpPreloadTime;
        rider->currentPumpLoad = c.load;
        rider->takeOffHeight = 1.0f;
        rider->highestPointThisAir = 3.26f;
        Step();
        EXPECT_EQ(Label(readout->speed), "5.0");
        EXPECT_EQ(Label(readout->state), "Airborne");
        EXPECT_EQ(Label(readout->rotationPreload), "-43%");
        EXPECT_EQ(Label(readout->axleGroundNormalDif), "7.2"); // 7.25 is exact: halves go to even
        EXPECT_EQ(Label(readout->maxAxleGroundNormalDif), "7.25");
        EXPECT_EQ(Label(readout->pumpPreload), c.pump);
        EXPECT_EQ(Label(readout->airHeight), "2.3");
    }
}

// The largest angle only grows, and a respawned rider (announced, the old one destroyed) does not
// reset it; the readout follows the new rider.
TEST_F(Readout, MaximumKeptAcrossARespawn) {
    NewWorld();
    Plane();
    MakeReadout();
    PMC* first = StillRider();
    ASSERT_NE(first, nullptr);
    first->perAxleGroundNormalDif = 12.5f;
    Step();
    EXPECT_EQ(Label(readout->maxAxleGroundNormalDif), "12.50");
    Destroy(&first->gameObject());
    PMC* second = StillRider();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(readout->playerTarget.Get(), second);
    for (const float dif : {3.0f, 0.0f}) {
        second->perAxleGroundNormalDif = dif;
        Step();
        EXPECT_EQ(Label(readout->axleGroundNormalDif), dif == 3.0f ? "3.0" : "0.0");
        EXPECT_EQ(Label(readout->maxAxleGroundNormalDif), "12.50");
        EXPECT_FLOAT_EQ(readout->axleGroundNormalDifBuffer, 12.5f);
    }
    second->perAxleGroundNormalDif = 15.0f;
    Step();
    EXPECT_EQ(Label(readout->maxAxleGroundNormalDif), "15.00");
}

TEST_F(Readout, ToggleKeyShowsAndHidesThePanelWhichStartsHidden) {
    NewWorld();
    MakeReadout();
    Step();
    GameObject* panel = readout->panel.Get();
    ASSERT_NE(panel, nullptr);
    for (const bool shown : {false, true, false}) {
        EXPECT_EQ(panel->activeSelf(), shown);
        engine().Service<InputSystem>().InjectKey(PlayerControllerDebug::kToggleKey, true);
        Step();
        engine().Service<InputSystem>().InjectKey(PlayerControllerDebug::kToggleKey, false);
        Step();
    }
}

// The hint types itself out, the image flashes pink and comes back to its own colour, and the label
// shrinks away after 3 s.
TEST_F(Readout, HintTypesFlashesAndShrinks) {
    NewWorld();
    GameObject* hint = GameObject::Create("Hint");
    auto* image = hint->AddComponent<UiImage>();
    const Color own{0.1f, 0.2f, 0.3f, 0.8f};
    image->color = own;
    GameObject* guideObject = GameObject::Create("Guide");
    guideObject->transform().SetParent(&hint->transform(), false);
    auto* guide = guideObject->AddComponent<Text>();
    hint->AddComponent<SelectorForTamsel>()->guide = Ref<Text>(guide);
    struct Moment {
        double at; // seconds since the first frame
        std::string text;
        bool pink; // red well above the image's own
        float scale;
    };
    double now = 0.0;
    for (const Moment& m : {Moment{0.4, "", false, 1.0f}, Moment{1.6, SelectorForTamsel::kHint, false, 1.0f},
                            Moment{2.3, SelectorForTamsel::kHint, true, 1.0f},
                            Moment{4.0, SelectorForTamsel::kHint, false, 0.0f}}) {
        SCOPED_TRACE(m.at);
        for (; now < m.at - 1e-9; now += ridertest::kStep)
            Step();
        EXPECT_EQ(guide->text, m.text);
        EXPECT_EQ(image->color.r > 0.9f, m.pink);
        EXPECT_NEAR(guideObject->transform().localScale().x, m.scale, 1e-4f);
    }
    EXPECT_NEAR(image->color.r, own.r, 1e-4f);
    EXPECT_NEAR(image->color.a, own.a, 1e-4f);
}

} // namespace
} // namespace kt::visualstest
