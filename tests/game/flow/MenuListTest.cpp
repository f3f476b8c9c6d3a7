// The level list of tests/game/flow/data/menu_list.json: five entries (the tutorial and four levels),
// each a button whose click calls SelectLevel(k) and whose selection calls Highlight(k), with a lock
// sign on entries 1..4, a gliding highlight and the menu sounds on the canvas.
#include "TestEngine.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/MenuItem.h"
#include "game/flow/MenuSelector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kt {
namespace {

std::vector<std::string>& Notes() {
    static std::vector<std::string> notes;
    return notes;
}

// What the entries' events call.
class MenuProbe : public Component {
public:
    void Note(const std::string& what) { Notes().push_back(what); }
};

KT_COMPONENT(MenuProbe) { t.Operation("Note", &MenuProbe::Note); }

using Strings = std::vector<std::string>;

// The list scene loaded into an engine of its own with the given settings, one frame run.
class MenuWorld {
public:
    explicit MenuWorld(std::initializer_list<std::pair<const char*, int>> settings = {}) {
        engine.Service<Renderer>().SetDrawableSize({1920, 1080});
        for (const auto& [key, value] : settings)
            engine.settings().SetInt(key, value);
        Notes().clear();
        const std::string file =
            (std::filesystem::path(__FILE__).parent_path() / "data" / "menu_list.json").string();
        loaded = engine.scenes().LoadNow(file);
        if (!loaded.ok()) return;
        list = engine.world().Find("Menu/LevelList")->GetComponent<MenuSelector>();
        sounds = engine.world().Find("Menu")->GetComponent<AudioSource>();
        glow = &engine.world().Find("Menu/Glow")->transform();
        Frame();
    }

    GameObject& Entry(int k) { return *engine.world().Find("Menu/LevelList/Entry" + std::to_string(k)); }
    GameObject* Lock(int k) {
        return engine.world().Find("Menu/LevelList/Entry" + std::to_string(k) + "/Lock");
    }
    Color LabelColour(int k) {
        return engine.world()
            .Find("Menu/LevelList/Entry" + std::to_string(k) + "/Label")
            ->GetComponent<Text>()
            ->color;
    }
    glm::vec2 EntryCentre(int k) { return Entry(k).GetComponent<RectTransform>()->screenCenter(); }
    // How far the highlight is from entry k, in canvas units (pixels at 1920 x 1080).
    float GlowDistanceTo(int k) { return glm::length(glow->position() - Entry(k).transform().position()); }

    // Runs a frame and returns the menu sounds it played.
    Strings Frame() {
        engine.Frame(1.0 / 60.0);
        Strings played;
        for (const AudioSource::OneShot& shot : sounds->TakeOneShots())
            played.push_back(shot.clip.name);
        return played;
    }
    // The notes since the last call.
    Strings TakeNotes() { return std::exchange(Notes(), {}); }
    UiSystem& ui() { return engine.Service<UiSystem>(); }

    Engine engine{test::Options()};
    Status loaded = Success();
    MenuSelector* list = nullptr;
    AudioSource* sounds = nullptr;
    Transform* glow = nullptr;
};

bool Logged(const ScopedLogCapture& log, const std::string& text) {
    for (const auto& entry : log.entries())
        if (entry.text.find(text) != std::string::npos) return true;
    return false;
}

// Either tutorial key opens the list, whatever device is in use; without them every level shows its
// lock, a level is refused with "Play Tutorial First" (the highlight still moves there, and the entry
// selected before hears nothing), and the tutorial applies.
TEST(MenuList, LevelsStayLockedUntilEitherTutorialIsDone) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<const char*, int>> settings;
        bool locked;
    };
    for (const Case& c : {Case{"fresh install", {}, true}, Case{"both keys 0", {{"TutKeyboard", 0}}, true},
                          Case{"keyboard tutorial done", {{"TutKeyboard", 1}}, false},
                          Case{"controller tutorial done", {{"TutController", 1}}, false}}) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        MenuWorld w(c.settings);
        ASSERT_TRUE(w.loaded.ok()) << w.loaded.error().message;
        EXPECT_EQ(w.list->tutorialCompleted, !c.locked);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(w.Lock(k)->activeSelf(), c.locked) << "entry " << k;
        EXPECT_EQ(w.TakeNotes(), Strings{"select 0"});

        w.list->SelectLevel(2);
        const Strings expected =
            c.locked ? Strings{"deselect 2", "select 2"} : Strings{"apply 2", "deselect 2", "select 2"};
        EXPECT_EQ(w.TakeNotes(), expected);
        EXPECT_EQ(Logged(log, "Play Tutorial First"), c.locked);
        EXPECT_EQ(w.list->index, 2);

        w.list->SelectLevel(0);
        EXPECT_EQ(w.TakeNotes(), (Strings{"apply 0", "deselect 0", "select 0"}));
    }
}

// A step of one entry glides the highlight there; a jump snaps it at once; the text of the highlighted
// entry takes the highlight colour and gives it back when left; switching the list off tells the entry
// selected last.
TEST(MenuList, HighlightGlidesOneStepAndSnapsOnAJump) {
    MenuWorld w({{"TutKeyboard", 1}});
    ASSERT_TRUE(w.loaded.ok()) << w.loaded.error().message;
    // On the first frame the list is shown the highlight is already on entry 0, not on its way there.
    EXPECT_LT(w.GlowDistanceTo(0), 0.01f);
    EXPECT_EQ(w.LabelColour(0), (Color{1, 0, 0, 1}));
    w.TakeNotes();

    w.list->SelectLevel(1);
    w.Frame();
    // 1000 units a second: a sixtieth of a second covers a sixth of the 100 between the entries.
    EXPECT_NEAR(w.GlowDistanceTo(1), 100.0f - 1000.0f / 60.0f, 0.5f);
    for (int i = 0; i < 6; ++i)
        w.Frame();
    EXPECT_LT(w.GlowDistanceTo(1), 0.01f);

    w.list->Highlight(4);
    EXPECT_LT(w.GlowDistanceTo(4), 0.01f); // before any frame
    EXPECT_EQ(w.TakeNotes(), (Strings{"apply 1", "deselect 1", "select 1", "deselect 1", "select 4"}));
    EXPECT_EQ(w.list->lastIndex, 1);
    EXPECT_EQ(w.LabelColour(4), (Color{1, 0, 0, 1}));
    EXPECT_EQ(w.LabelColour(1), Color::White);

    w.list->Highlight(3);
    w.Frame();
    EXPECT_GT(w.GlowDistanceTo(3), 50.0f);

    w.list->gameObject().SetActive(false);
    EXPECT_EQ(w.TakeNotes(), (Strings{"deselect 4", "select 3", "disable 3"}));

    // Opened again by a click in the middle of the interface's own input handling, the list starts on
    // the tutorial with the highlight already there.
    GameObject* opener = GameObject::Create("Opener");
    opener->transform().SetParent(&w.engine.world().Find("Menu")->transform(), false);
    opener->AddComponent<RectTransform>()->anchoredPosition = {600, 0};
    opener->AddComponent<UiImage>();
    auto* open = opener->AddComponent<Button>();
    open->onClick.AddListener([&] { w.list->gameObject().SetActive(true); });
    w.Frame();
    open->Select();
    w.ui().Submit();
    w.Frame();
    // (The interface may select the page's first control as well, which highlights entry 0 again.)
    const Strings notes = w.TakeNotes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), "select 0");
    for (const std::string& note : notes)
        EXPECT_TRUE(note == "select 0" || note == "deselect 0") << note;
    EXPECT_EQ(w.list->index, 0);
    EXPECT_LT(w.GlowDistanceTo(0), 0.01f);
    EXPECT_EQ(w.LabelColour(3), Color::White); // let go of when the list was switched off
}

// ApplyIndexInput wraps at both ends, and a wrap snaps the highlight.
TEST(MenuList, StepsWrapAtBothEnds) {
    struct Case {
        int from, step, to;
        bool snaps;
    };
    for (const Case& c :
         {Case{4, 1, 0, true}, Case{0, -1, 4, true}, Case{2, 1, 3, false}, Case{3, -1, 2, false}}) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.step));
        MenuWorld w({{"TutKeyboard", 1}});
        ASSERT_TRUE(w.loaded.ok()) << w.loaded.error().message;
        w.list->Highlight(c.from);
        for (int i = 0; i < 60; ++i)
            w.Frame();
        w.TakeNotes();
        w.list->indexInput = c.step;
        w.list->ApplyIndexInput();
        EXPECT_EQ(w.list->index, c.to);
        EXPECT_EQ(w.list->lastIndex, c.from);
        EXPECT_EQ(w.TakeNotes(),
                  (Strings{"deselect " + std::to_string(c.from), "select " + std::to_string(c.to)}));
        EXPECT_EQ(w.GlowDistanceTo(c.to) < 0.01f, c.snaps);
    }
}

// An entry number outside the list is refused with a warning naming the list: nothing is raised and
// the selection stays.
TEST(MenuList, EntriesOutsideTheListAreRefused) {
    MenuWorld w({{"TutKeyboard", 1}});
    ASSERT_TRUE(w.loaded.ok()) << w.loaded.error().message;
    w.list->Highlight(2);
    w.TakeNotes();
    struct Case {
        const char* call;
        std::function<void()> run;
    };
    for (const Case& c : {Case{"SelectLevel(-1)", [&] { w.list->SelectLevel(-1); }},
                          Case{"SelectLevel(5)", [&] { w.list->SelectLevel(5); }},
                          Case{"ForceSelect(7)", [&] { w.list->ForceSelect(7); }},
                          Case{"ForceSelect(-1)", [&] { w.list->ForceSelect(-1); }},
                          Case{"Highlight(5)", [&] { w.list->Highlight(5); }}}) {
        SCOPED_TRACE(c.call);
        ScopedLogCapture log;
        c.run();
        EXPECT_TRUE(Logged(log, std::string("'LevelList': ") + c.call + " refused: the entries are 0 to 4"));
        EXPECT_TRUE(w.TakeNotes().empty());
        EXPECT_EQ(w.list->index, 2);
    }
}

// Keyboard and pad steps move the interface's selection down the list and the highlight with it,
// applying nothing; Submit applies the selected entry once; a pointer hovering an entry selects and
// highlights it, and a click applies it once. Each move ticks, each click confirms (a press that
// selects and clicks at once only confirms), and a handled Cancel sounds the back.
TEST(MenuList, InterfaceNavigationMovesTheHighlightAndAClickAppliesOnce) {
    MenuWorld w({{"TutController", 1}});
    ASSERT_TRUE(w.loaded.ok()) << w.loaded.error().message;
    w.TakeNotes();

    // The page selected its first control when it came up, so the first step moves on from it.
    for (int step = 1; step <= 2; ++step) {
        w.ui().Navigate(0, -1);
        EXPECT_EQ(w.Frame(), Strings{"MenuMove"});
    }
    EXPECT_EQ(w.TakeNotes(), (Strings{"deselect 0", "select 1", "deselect 1", "select 2"}));
    EXPECT_EQ(w.list->index, 2);
    EXPECT_EQ(w.LabelColour(2), (Color{1, 0, 0, 1}));
    EXPECT_EQ(w.LabelColour(0), Color::White);

    w.ui().Submit();
    EXPECT_EQ(w.Frame(), Strings{"MenuConfirm"});
    EXPECT_EQ(w.TakeNotes(), (Strings{"apply 2", "deselect 2", "select 2"}));

    w.ui().PointerMove(0, w.EntryCentre(3));
    EXPECT_EQ(w.Frame(), Strings{"MenuMove"});
    EXPECT_EQ(w.TakeNotes(), (Strings{"deselect 2", "select 3"}));

    const glm::vec2 four = w.EntryCentre(4);
    w.ui().PointerMove(0, four);
    w.ui().PointerDown(0, four);
    w.ui().PointerUp(0, four);
    EXPECT_EQ(w.Frame(), Strings{"MenuConfirm"});
    EXPECT_EQ(w.TakeNotes(), (Strings{"deselect 3", "select 4", "apply 4", "deselect 4", "select 4"}));

    // A press held over a frame: the selection it makes is no move, its release confirms.
    const glm::vec2 one = w.EntryCentre(1);
    w.ui().PointerMove(0, one);
    w.ui().PointerDown(0, one);
    EXPECT_TRUE(w.Frame().empty());
    w.ui().PointerUp(0, one);
    EXPECT_EQ(w.Frame(), Strings{"MenuConfirm"});
    EXPECT_EQ(w.TakeNotes(), (Strings{"deselect 4", "select 1", "apply 1", "deselect 1", "select 1"}));

    w.ui().Cancel();
    EXPECT_EQ(w.Frame(), Strings{"MenuBack"});
    EXPECT_EQ(w.TakeNotes(), Strings{"cancel"});
}

} // namespace
} // namespace kt
