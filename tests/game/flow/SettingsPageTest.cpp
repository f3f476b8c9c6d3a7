// The settings page as shipped and the settings behind it: the language button's cycling, the start
// language, the volume groups, the pause while the page is open in a level, and the page's texts
// fitting their boxes in German in a small window.
#include "game/skater/RiderTestWorld.h"

#include "ScratchFile.h"
#include "app/ride/RideLoop.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/render/Renderer.h"
#include "engine/services/Localization.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/FrameRateCapButton.h"
#include "game/flow/FullScreenSetting.h"
#include "game/flow/LanguageButton.h"
#include "game/flow/SettingsApplier.h"
#include "game/flow/SettingsPanel.h"
#include "game/flow/StoredSettings.h"
#include "game/flow/VolumeSetting.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

namespace kt::ridertest {
namespace {

class SettingsPage : public RiderWorld {
protected:
    SettingsStore& settings() { return engine().settings(); }
    Localization& localization() { return engine().Service<Localization>(); }
    GameObject* Find(const std::string& path) { return engine().world().Find(path); }
    SettingsPanel& Panel() { return *Find("Settings")->GetComponent<SettingsPanel>(); }

    // Tables of their own, so that the cases do not depend on the shipped languages.
    void Tables(const std::vector<std::string>& codes) {
        if (codes.empty()) (void)localization().LoadFolder("/nonexistent/locales", "locales"); // read: none
        for (const std::string& code : codes)
            ASSERT_EQ(localization().AddTable(code, R"({"language.name": "name of )" + code + R"("})", code),
                      "");
    }
    LanguageButton& MakeLanguageButton() {
        GameObject* object = GameObject::Create("Language");
        object->SetActive(false);
        label_ = object->AddComponent<Text>();
        auto* button = object->AddComponent<LanguageButton>();
        button->label = Ref<Text>(label_);
        object->SetActive(true);
        return *button;
    }

    Text* label_ = nullptr;
};

TEST_F(SettingsPage, LanguageButtonCyclesWrapsAndRemembers) {
    struct Case {
        const char* name;
        std::vector<std::string> tables;
        std::string current; // made current before the button is enabled; "" leaves English
        std::vector<std::string> afterEachApply;
    };
    const std::vector<Case> cases = {
        {"from the current code, wrapping", {"en", "de", "fr"}, "de", {"fr", "en", "de", "fr"}},
        {"a current code missing from the list starts at the first", {"de", "fr"}, "", {"de", "fr", "de"}},
        {"one language stays", {"en"}, "", {"en", "en"}},
        {"no languages: nothing changes", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        Tables(c.tables);
        if (!c.current.empty()) {
            ASSERT_TRUE(localization().SetCurrentLanguage(c.current));
        }
        LanguageButton& button = MakeLanguageButton();
        EXPECT_EQ(button.allLanguageCodes, localization().languageCodes());
        for (const std::string& expected : c.afterEachApply) {
            button.Apply();
            EXPECT_EQ(localization().currentLanguage(), expected);
            EXPECT_EQ(settings().GetString("Language"), expected);
            EXPECT_EQ(label_->text, "name of " + expected);
        }
        if (c.afterEachApply.empty()) {
            button.Apply();
            button.Apply();
            EXPECT_EQ(localization().currentLanguage(), "en");
            EXPECT_FALSE(settings().HasKey("Language"));
        }
    }
}

TEST_F(SettingsPage, StartLanguageRule) {
    const std::vector<std::string> codes = {"en", "de", "es", "fr", "pt-BR"};
    struct Case {
        std::string stored;
        std::vector<std::string> system;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", {"de_DE"}, "de"},
        {"", {"de"}, "de"},
        {"", {"pt_BR.UTF-8"}, "pt-BR"},
        {"", {"pt-BR"}, "pt-BR"},
        {"", {"pt_PT"}, "pt-BR"},       // no Portuguese of Portugal: the Brazilian table is Portuguese
        {"", {"xx_XX", "es_MX"}, "es"}, // the first preferred language with a table
        {"", {"xx_YY"}, "en"},
        {"", {"C"}, "en"},
        {"", {}, "en"},          // headless and scripted starts give no system languages
        {"fr", {"de_DE"}, "fr"}, // a stored choice wins
        {"zz", {"de_DE"}, "de"}, // a stored code without a table does not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "stored '" << c.stored << "', system " << testing::PrintToString(c.system));
        EXPECT_EQ(StoredSettings::StartLanguage(c.stored, c.system, codes), c.expected);
    }
}

// What the window reads of the system, through the rule: the locale variables as a desktop sets them.
TEST(SettingsStart, SystemLocaleVariablesGiveTheStartLanguage) {
    const std::vector<std::string> codes = {"en", "de", "es", "fr", "pt-BR"};
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* v = std::getenv(name);
        saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        unsetenv(name);
    }
    struct Case {
        const char* lang;
        std::string expected;
    };
    for (const Case& c : {Case{"de_DE.UTF-8", "de"}, Case{"pt_BR.UTF-8", "pt-BR"}, Case{"xx_XX.UTF-8", "en"},
                          Case{"C.UTF-8", "en"}}) {
        SCOPED_TRACE(c.lang);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(StoredSettings::StartLanguage("", SystemPreferredLanguages(), codes), c.expected);
    }
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

// Through the ride loop, as the runners start: the script's settings are written before the start
// language is chosen, and the system's languages count only where the window filled them in.
TEST(SettingsStart, RideStartsInTheRuleLanguage) {
    struct Case {
        const char* name;
        const char* scriptSettings;
        std::vector<std::string> system;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"script, no system languages (sim, --input, --record)", "{}", {}, "en"},
        {"a player's own start on a German system", "{}", {"de_DE"}, "de"},
        {"a system without a table", "{}", {"xx_YY"}, "en"},
        {"the script's settings win", R"({"Language": "fr"})", {"de_DE"}, "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScratchFile script("kickturn-start-language",
                                       std::string(R"({"dt": 0.02, "settings": )") + c.scriptSettings +
                                           R"(, "segments": [{"ticks": 1}]})");
        RideOptions options;
        options.scene = "flat";
        options.script = script.path();
        options.problemsToConsole = false;
        RideLoop loop(options);
        ASSERT_TRUE(loop.CheckOutputs() && loop.Start());
        loop.engine().Service<Platform>().systemLanguages = c.system;
        ASSERT_TRUE(loop.Load());
        EXPECT_EQ(CurrentLocalization().currentLanguage(), c.expected);
    }
}

// A scripted ride through the page by clicks, as a player's taps: the gear opens it, the language and
// cap rows change their keys, and the trace shows the writes with their values.
TEST(SettingsStart, ClicksThroughThePageAreTracedWithTheirValues) {
    const test::ScratchFile scene("kickturn-settings-scene",
                                  R"({"objects": [{"template": "settings_panel"}]})");
    const test::ScratchFile script("kickturn-settings-clicks", R"({"segments": [{"ticks": 2},
        {"ticks": 1, "click": "Settings/Opener/Gear"}, {"ticks": 2},
        {"ticks": 1, "click": "Settings/Page/Panel/Language"},
        {"ticks": 1, "click": "Settings/Page/Panel/Frame Rate"},
        {"ticks": 1, "click": "Settings/Page/Panel/Close"}, {"ticks": 1}]})");
    const std::string trace = testing::TempDir() + "/kickturn-settings-trace.jsonl";
    RideOptions options;
    options.scene = scene.path();
    options.script = script.path();
    options.trace = trace;
    options.problemsToConsole = false;
    {
        RideLoop loop(options);
        ASSERT_TRUE(loop.CheckOutputs() && loop.Start() && loop.Load());
        while (loop.Continues())
            ASSERT_TRUE(loop.Step(0.0));
        EXPECT_EQ(CurrentLocalization().currentLanguage(), "de");
        EXPECT_EQ(loop.engine().targetFrameRate, 120);
        EXPECT_EQ(loop.Finish(), 0);
    }
    std::vector<std::string> settingLines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.find(R"("kind":"setting")") != std::string::npos) settingLines.push_back(line);
    std::remove(trace.c_str());
    EXPECT_EQ(settingLines, (std::vector<std::string>{
                                R"({"frame":5,"kind":"setting","key":"Language","value":"de"})",
                                R"({"frame":6,"kind":"setting","key":"FrameRateCap","value":120})",
                            }));
}

TEST_F(SettingsPage, VolumesAreStoredAndScaleTheirGroups) {
    AudioSystem& audio = engine().Service<AudioSystem>();
    audio.Open(AudioOutputOptions::LoopbackOnly());
    ASSERT_TRUE(audio.isOpen());
    ASSERT_TRUE(audio.clips().AddPcm("Tone", 1, 48000, std::vector<float>(4800, 0.25f)));
    auto source = [](const char* group) {
        AudioSource* s = GameObject::Create(group)->AddComponent<AudioSource>();
        s->clip = AudioClipRef{"Tone"};
        s->loop = true;
        s->volume = 0.5f;
        if (*group) s->group = group;
        s->Play();
        return s;
    };
    AudioSource* music = source("Music");
    AudioSource* effects = source(""); // a source names no group: it is an effect

    GameObject* row = GameObject::Create("Music Volume");
    row->SetActive(false);
    auto* slider = row->AddComponent<Slider>();
    slider->maxValue = 100;
    slider->wholeNumbers = true;
    auto* setting = row->AddComponent<VolumeSetting>();
    setting->slider = Ref<Slider>(slider);
    settings().SetInt("MusicVolume", 30);
    row->SetActive(true);
    EXPECT_EQ(slider->value, 30.0f) << "the slider shows the stored volume";

    struct Case {
        float slid;
        int stored;
        float musicGain;
    };
    for (const Case& c : {Case{40.4f, 40, 0.2f}, Case{0.0f, 0, 0.0f}, Case{130.0f, 100, 0.5f}}) {
        SCOPED_TRACE(c.slid);
        setting->SetVolume(c.slid);
        Step();
        EXPECT_EQ(settings().GetInt("MusicVolume"), c.stored);
        EXPECT_NEAR(audio.Probe(*music).gain, c.musicGain, 1e-4f);
        EXPECT_NEAR(audio.Probe(*effects).gain, 0.5f, 1e-4f) << "the other group keeps its volume";
    }

    // A scene's start applies what is stored (out-of-range values clamped), whatever the page did.
    settings().SetInt("EffectsVolume", 250);
    settings().SetInt("MusicVolume", -5);
    GameObject::Create("Applier")->AddComponent<SettingsApplier>();
    Step();
    const AudioMixer& mixer = engine().Service<AudioMixer>();
    EXPECT_EQ(mixer.GroupVolume("Music"), 0.0f);
    EXPECT_EQ(mixer.GroupVolume("Effects"), 1.0f);
    EXPECT_NEAR(audio.Probe(*effects).gain, 0.5f, 1e-4f);
}

// Full screen and the cap reach the platform (and the cap the engine's target) at once; headless they
// are only kept there.
TEST_F(SettingsPage, FullScreenAndFrameRateCapAreStoredAndRequested) {
    Platform& platform = engine().Service<Platform>();
    GameObject* row = GameObject::Create("Frame Rate");
    row->SetActive(false);
    Text* value = row->AddComponent<Text>();
    auto* cap = row->AddComponent<FrameRateCapButton>();
    cap->label = Ref<Text>(value);
    auto* fullScreen = row->AddComponent<FullScreenSetting>();
    GameObject* tick = GameObject::Create("Check");
    fullScreen->check = Ref<GameObject>(tick);
    row->SetActive(true);
    EXPECT_EQ(value->text, "60") << "absent: 60";
    EXPECT_FALSE(tick->activeSelf()) << "absent: windowed";

    for (int expected : {120, 144, 0, 30, 60}) {
        SCOPED_TRACE(expected);
        cap->Apply();
        EXPECT_EQ(settings().GetInt("FrameRateCap"), expected);
        EXPECT_EQ(platform.frameRateCap, expected);
        EXPECT_EQ(engine().targetFrameRate, expected);
        EXPECT_EQ(value->text, expected == 0 ? "No limit" : std::to_string(expected));
    }
    settings().SetInt("FrameRateCap", 75); // not one the button offers: the next is the first
    cap->Apply();
    EXPECT_EQ(settings().GetInt("FrameRateCap"), 30);
    for (int i = 0; i < 4; ++i)
        cap->Apply(); // on to no cap
    ASSERT_TRUE(CurrentLocalization().SetCurrentLanguage("de"));
    EXPECT_EQ(value->text, "Unbegrenzt") << "the label follows the language";

    for (bool expected : {true, false}) {
        fullScreen->Toggle();
        EXPECT_EQ(settings().GetInt("FullScreen"), expected ? 1 : 0);
        EXPECT_EQ(platform.fullScreen, expected);
        EXPECT_EQ(tick->activeSelf(), expected);
    }
}

TEST_F(SettingsPage, OpenPageStopsTheRideAndEitherCloseGivesItBack) {
    Plane();
    engine().Service<Renderer>().SetDrawableSize({1280, 720});
    PMC* rider = RiderIn(State::Grounded, {0, 0, -10}, kIdentityRotation, {0, 0, 4});
    ASSERT_NE(Instantiate(TemplateRef{"settings_panel"}), nullptr);
    GameObject* page = Find("Settings/Page");
    ASSERT_FALSE(page->activeSelf()) << "hidden at start";
    Steps(5);
    const float* alpha = &page->GetComponent<CanvasGroup>()->alpha;

    const std::function<void()> toggleAction = [this] {
        Step({.held = {"Toggle Settings"}});
        Step();
    };
    const std::function<void()> cancel = [this] {
        engine().Service<UiSystem>().Cancel();
        Step();
    };
    for (const auto& [name, close] :
         {std::pair{"the same action", toggleAction}, std::pair{"Cancel", cancel}}) {
        SCOPED_TRACE(name);
        toggleAction();
        ASSERT_TRUE(Panel().isOpen());
        EXPECT_TRUE(page->activeInHierarchy());
        EXPECT_EQ(Time::timeScale(), 0.0);
        const glm::vec3 held = rider->transform().position();
        Steps(20);
        EXPECT_EQ(rider->transform().position(), held) << "the ride waits while the page is open";
        EXPECT_EQ(*alpha, 1.0f) << "the page fades in on real time";

        close();
        EXPECT_FALSE(Panel().isOpen());
        EXPECT_FALSE(page->activeInHierarchy());
        EXPECT_EQ(Time::timeScale(), 1.0);
        Steps(5);
        EXPECT_GT(rider->transform().position().z, held.z + 0.2f) << "and rolls on once it closes";
    }

    // By touch: the gear in the corner opens the page and hides while it is open.
    GameObject* gear = Find("Settings/Opener/Gear");
    ASSERT_TRUE(gear->activeInHierarchy());
    const glm::vec2 at = gear->GetComponent<RectTransform>()->screenCenter();
    engine().Service<UiSystem>().PointerDown(1, at);
    Step();
    engine().Service<UiSystem>().PointerUp(1, at);
    Step();
    EXPECT_TRUE(Panel().isOpen());
    EXPECT_FALSE(gear->activeInHierarchy());

    // A page left open when its scene goes gives the clock back: the time scale outlives scenes.
    ASSERT_EQ(Time::timeScale(), 0.0);
    Destroy(Find("Settings"));
    Step();
    EXPECT_EQ(Time::timeScale(), 1.0);
}

// In German (and in Brazilian Portuguese, whose language name is the longest value) at 800 x 600
// every text of the page that shrinks fits its box, and every label lies in its row and every row in
// the panel once the panel has widened to its longest label.
TEST_F(SettingsPage, LongLanguagesFitTheirBoxesAt800x600) {
    const auto inside = [](const RectTransform& inner, const RectTransform& outer) {
        const auto a = inner.screenCorners(), b = outer.screenCorners();
        return a[0].x >= b[0].x - 0.5f && a[2].x <= b[2].x + 0.5f && a[1].y >= b[1].y - 0.5f &&
               a[0].y <= b[0].y + 0.5f;
    };
    const auto rectOf = [](const Transform* t) { return t->gameObject().GetComponent<RectTransform>(); };
    for (const char* language : {"de", "pt-BR"}) {
        SCOPED_TRACE(language);
        NewWorld();
        engine().Service<Renderer>().SetDrawableSize({800, 600});
        ASSERT_TRUE(CurrentLocalization().SetCurrentLanguage(language));
        ASSERT_NE(Instantiate(TemplateRef{"settings_panel"}), nullptr);
        Panel().Open();
        Steps(4); // the scaler's refresh waits two frames for the labels' layout

        const RectTransform& panel = *Find("Settings/Page/Panel")->GetComponent<RectTransform>();
        int labels = 0;
        std::function<void(GameObject&)> walk = [&](GameObject& object) {
            if (!object.activeInHierarchy()) return;
            if (Text* text = object.GetComponent<Text>()) {
                SCOPED_TRACE(text->text);
                const RectTransform& box = *object.GetComponent<RectTransform>();
                const auto corners = box.screenCorners();
                if (text->bestFit && text->renderedTexture()) {
                    EXPECT_LE(text->renderedTexture()->width(), corners[2].x - corners[0].x + 1.0f);
                    EXPECT_LE(text->renderedTexture()->height(), corners[0].y - corners[1].y + 1.0f);
                }
                const Transform* row = object.transform().parent();
                if (object.name() == "Label" && row->parent()->gameObject().name() == "Panel") {
                    ++labels;
                    EXPECT_TRUE(inside(box, *rectOf(row)));
                    EXPECT_TRUE(inside(*rectOf(row), panel));
                }
            }
            for (Transform* child : object.transform().children())
                walk(child->gameObject());
        };
        walk(*Find("Settings/Page"));
        EXPECT_EQ(labels, 12); // the eleven rows' and the close button's
        // The whole panel, and the hint line under it, on the screen.
        const auto corners = panel.screenCorners();
        EXPECT_GE(corners[0].x, 0.0f);
        EXPECT_LE(corners[2].x, 800.0f);
        for (const char* name : {"Settings/Page/Panel", "Settings/Page/Panel/Hint"}) {
            SCOPED_TRACE(name);
            const auto c = Find(name)->GetComponent<RectTransform>()->screenCorners();
            EXPECT_GE(c[1].y, 0.0f);
            EXPECT_LE(c[0].y, 600.0f);
        }
    }
}

} // namespace
} // namespace kt::ridertest
