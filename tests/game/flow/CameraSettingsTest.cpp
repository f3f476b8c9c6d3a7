// The settings page's camera rows in the Park scene: the preset button cycles and names the preset in
// the current language, the field-of-view slider stores whole degrees in range and shows them, and
// both reach the gameplay rig at once while the page holds the ride paused.
#include "game/skater/RiderTestWorld.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Localization.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/flow/CameraFovSetting.h"
#include "game/flow/CameraSettings.h"
#include "game/flow/SettingsPanel.h"
#include "game/presentation/camera/CameraControllerStatic.h"

namespace kt::ridertest {
namespace {

class CameraRows : public RiderWorld {
protected:
    GameObject* Find(const std::string& path) { return engine().world().Find(path); }
    void LoadPark() {
        NewWorld();
        ASSERT_TRUE(engine().scenes().LoadNow("Park").ok());
        Steps(3);
    }
    std::string ValueText(const std::string& path) { return Find(path)->GetComponent<Text>()->text; }
};

TEST_F(CameraRows, TheRowsStoreTheViewAndTheRigTakesItAtOnceOverAPausedRide) {
    LoadPark();
    ASSERT_TRUE(CurrentLocalization().SetCurrentLanguage("de"));
    auto* rig = Find("Camera Rig")->GetComponent<CameraControllerStatic>();
    ASSERT_NE(rig, nullptr);
    Transform& camera = *rig->cameraTransform.Get();
    Find("Settings")->GetComponent<SettingsPanel>()->Open();
    Step();
    ASSERT_EQ(Time::timeScale(), 0.0);
    const glm::vec3 rider = PlayerMainController::LatestInstance.Get()->transform().position();

    Button& preset = *Find("Settings/Page/Panel/Camera")->GetComponent<Button>();
    const std::string label = "Settings/Page/Panel/Camera/Value/Text";
    EXPECT_EQ(ValueText(label), "Standard");
    struct Press {
        int stored;
        const char* shown;
    };
    for (const Press& p :
         {Press{1, "Nah"}, Press{2, "Hoch"}, Press{3, "Tief"}, Press{0, "Standard"}, Press{1, "Nah"}}) {
        SCOPED_TRACE(p.shown);
        const glm::vec3 before = camera.localPosition();
        preset.Click();
        EXPECT_EQ(engine().settings().GetInt(CameraSettings::kPresetKey), p.stored);
        EXPECT_EQ(ValueText(label), p.shown);
        EXPECT_EQ(static_cast<int>(rig->viewPreset()), p.stored);
        EXPECT_GT(glm::length(camera.localPosition() - before), 0.1f); // moved in the same frame
    }

    Slider& fov = *Find("Settings/Page/Panel/Field Of View/Slider")->GetComponent<Slider>();
    const std::string degrees = "Settings/Page/Panel/Field Of View/Value";
    EXPECT_EQ(ValueText(degrees), "60\u00B0");
    struct Slide {
        float value;
        int stored;
    };
    for (const Slide& s : {Slide{77.4f, 77}, Slide{89.6f, 90}, Slide{61.0f, 61}}) {
        SCOPED_TRACE(s.value);
        fov.SetValue(s.value);
        EXPECT_EQ(engine().settings().GetInt(CameraSettings::kFovKey), s.stored);
        EXPECT_EQ(ValueText(degrees), std::to_string(s.stored) + "\u00B0");
        EXPECT_EQ(camera.gameObject().GetComponent<Camera>()->fieldOfView, static_cast<float>(s.stored));
    }
    // Called from data with anything: kept in range.
    Find("Settings/Page/Panel/Field Of View")->GetComponent<CameraFovSetting>()->SetFov(300.0f);
    EXPECT_EQ(engine().settings().GetInt(CameraSettings::kFovKey), CameraSettings::kMaxFov);

    // Still paused: the ride has not moved, the view stays where the settings put it.
    const glm::vec3 view = camera.localPosition();
    Steps(5);
    EXPECT_EQ(PlayerMainController::LatestInstance.Get()->transform().position(), rider);
    ExpectNear(camera.localPosition(), view, 1e-5f);
}

// A new scene takes the stored view from its first frame; the page shows the stored values.
TEST_F(CameraRows, ASceneStartsWithTheStoredView) {
    NewWorld();
    engine().settings().SetInt(CameraSettings::kPresetKey, 2);
    engine().settings().SetInt(CameraSettings::kFovKey, 75);
    ASSERT_TRUE(engine().scenes().LoadNow("Park").ok());
    Step();
    auto* rig = Find("Camera Rig")->GetComponent<CameraControllerStatic>();
    EXPECT_EQ(rig->viewPreset(), CameraSettings::Preset::High);
    EXPECT_EQ(rig->cameraTransform.Get()->gameObject().GetComponent<Camera>()->fieldOfView, 75.0f);
    Find("Settings")->GetComponent<SettingsPanel>()->Open();
    Step();
    EXPECT_EQ(Find("Settings/Page/Panel/Field Of View/Slider")->GetComponent<Slider>()->value, 75.0f);
    EXPECT_EQ(ValueText("Settings/Page/Panel/Camera/Value/Text"), "High");
}

} // namespace
} // namespace kt::ridertest
