// An interface built from scene data: a menu whose controls call operations named in the file.
#include "engine/ui/UiTestWorld.h"

#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <filesystem>

namespace kt {
namespace {

std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

// The target of the menu's events.
class UiProbe : public Component {
public:
    void Hit(int n) { Heard().push_back("Hit " + std::to_string(n)); }
    void Volume(float v) { Heard().push_back("Volume " + std::to_string(v)); }
};

KT_COMPONENT(UiProbe) {
    t.Operation("Hit", &UiProbe::Hit);
    t.Operation("Volume", &UiProbe::Volume);
}

class UiSceneData : public ::testing::Test {
protected:
    void SetUp() override {
        Heard().clear();
        engine.Service<Renderer>().SetDrawableSize({1920, 1080});
        const std::string file =
            (std::filesystem::path(__FILE__).parent_path() / "data" / "ui_menu.json").string();
        const Status loaded = engine.scenes().LoadNow(file);
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        engine.Frame(1.0 / 60.0);
    }
    UiSystem& ui() { return engine.Service<UiSystem>(); }
    void Frame() { engine.Frame(1.0 / 60.0); }

    Engine engine{test::Options()};
};

TEST_F(UiSceneData, MenuFromDataDrawsAndCallsItsOperations) {
    const std::vector<UiQuad>& quads = engine.Service<Renderer>().lastFrame().ui;
    // Panel (nine slices), title, button (nine slices) and its icon, slider and fill, progress bar.
    ASSERT_EQ(quads.size(), 9u + 1u + 9u + 1u + 1u + 1u + 1u);
    EXPECT_NEAR(quads[0].color.a, (0xE0 / 255.0f) * 0.5f, 1e-5f);
    const UiQuad& title = quads[9];
    ASSERT_NE(title.texture, nullptr);
    EXPECT_NEAR((title.corners[1].x + title.corners[2].x) * 0.5f, 960.0f, 1.0f);
    EXPECT_NEAR(title.corners[1].y, 50.0f + 40.0f, 1.0f); // 50 panel inset + 40 from its top
    const UiQuad& progress = quads.back();
    EXPECT_EQ(progress.fill, UiQuad::Fill::Horizontal);
    EXPECT_FLOAT_EQ(progress.fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(progress.glow, 0.5f);
    EXPECT_FLOAT_EQ(progress.glitchAmount, 0.1f);

    // The canvas's first control, the button, is selected from the start, and Submit clicks it: Hit(7);
    // so does a tap on it (it is centred 100 units above the middle); Cancel raises the canvas's own call.
    ui().Submit();
    ui().PointerDown(0, {960, 440});
    ui().PointerUp(0, {990, 450});
    ui().Cancel();
    Frame();
    // The slider (x 760..1160, 50 below the middle) hands its value to Volume(float).
    ui().PointerDown(5, {860, 590});
    Frame();
    EXPECT_EQ(Heard(),
              (std::vector<std::string>{"Hit 7", "Hit 7", "Hit -1", "Volume " + std::to_string(0.25f)}));
    GameObject* fill = engine.world().Find("Menu/Panel/Volume/Fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax.x, 0.25f);
}

TEST_F(UiSceneData, BadInterfaceFieldsNameTheirPlace) {
    struct Case {
        const char* component;
        const char* fields;
        const char* mentions;
    };
    for (const Case& c : {Case{"UiImage", R"({"sprite": "Circel"})", "sprite"},
                          Case{"Text", R"({"alignment": "Middle"})", "alignment"},
                          Case{"UiImage", R"({"material": {"_Gloww": 1}})", "_Gloww"},
                          Case{"Slider", R"({"fillRect": "Nowhere"})", "fillRect"}}) {
        SCOPED_TRACE(c.fields);
        const std::string text = std::string(R"({"objects": [{"name": "E", "components": [{"type": ")") +
                                 c.component + R"(", "fields": )" + c.fields + "}]}]}";
        auto source = JsonSource::Parse(text, "inline.json");
        ASSERT_TRUE(source.ok());
        auto built = SceneBuilder::Build(
            source.value(), [this](const std::string& name) { return engine.scenes().GetTemplate(name); });
        ASSERT_FALSE(built.ok());
        EXPECT_NE(built.error().message.find("inline.json:1"), std::string::npos) << built.error().message;
        EXPECT_NE(built.error().message.find(c.mentions), std::string::npos) << built.error().message;
    }
}

} // namespace
} // namespace kt
