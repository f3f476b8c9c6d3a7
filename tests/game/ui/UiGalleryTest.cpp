// The interface gallery scene: its boards shown one at a time, moving on by themselves when asked to,
// and the tween board's elements entering again each time it is shown.
#include "TestEngine.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedDevice.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/GalleryBoards.h"
#include "game/ui/GalleryPageToggle.h"
#include "game/ui/PageAnimHandler.h"
#include "game/ui/TweenHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kt {
namespace {

constexpr double kDt = 0.05;

std::vector<std::string> Shown(const GalleryBoards& gallery) {
    std::vector<std::string> names;
    for (const Ref<GameObject>& board : gallery.boards)
        if (board.Get() && board.Get()->activeSelf()) names.push_back(board.Get()->name());
    return names;
}

TEST(UiGallery, ShowsOneBoardAtATimeAndReplaysABoardShownAgain) {
    EngineOptions options = test::Options();
    options.contentDir = std::string(KICKTURN_TEST_DATA) + "/../../content";
    Engine engine(options);
    const Status loaded = engine.scenes().LoadNow("UIGallery");
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    auto* gallery = FindObjectOfType<GalleryBoards>();
    ASSERT_NE(gallery, nullptr);
    ASSERT_EQ(gallery->boards.size(), 3u);
    engine.RunFrames(1, kDt);
    EXPECT_EQ(Shown(*gallery), std::vector<std::string>{"Gallery Tweens"});

    // The slide home of the tween board's "Slide Left" element (entered after 3 s).
    const auto slideLeft = [] {
        for (TweenHandler* h : FindObjectsOfType<TweenHandler>())
            if (h->gameObject().name() == "Slide Left") return h->m_rect->anchoredPosition.x;
        ADD_FAILURE() << "no Slide Left";
        return 0.0f;
    };
    engine.RunFrames(60, kDt);
    const float home = slideLeft();

    struct Step {
        int index; // shown with Show
        const char* board;
    };
    for (const Step& step :
         {Step{1, "GalleryPages"}, Step{5, "UI Gallery Small"}, Step{-3, "Gallery Tweens"}}) {
        gallery->Show(step.index);
        engine.RunFrames(1, kDt);
        EXPECT_EQ(Shown(*gallery), std::vector<std::string>{step.board}) << "Show(" << step.index << ")";
    }
    // Shown again, the tween board starts over from its start poses and enters again.
    EXPECT_NE(slideLeft(), home);
    engine.RunFrames(60, kDt);
    EXPECT_FLOAT_EQ(slideLeft(), home);

    // The page board: each press of "Menu Apply" (not each frame it is held) enters or leaves the page.
    gallery->Show(1);
    auto* toggle = FindObjectOfType<GalleryPageToggle>();
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(toggle->page.Get(), nullptr);
    for (bool expected : {true, false, true}) {
        Input::GetScriptedDevice().SetFrame(FrameInput{.held = {"Menu Apply"}});
        engine.RunFrames(3, kDt);
        Input::GetScriptedDevice().SetFrame(FrameInput{});
        engine.RunFrames(1, kDt);
        EXPECT_EQ(toggle->entered, expected);
    }
    gallery->Show(0);

    // Moving on by itself: a board a second.
    gallery->secondsPerBoard = 1.0f;
    engine.RunFrames(20, kDt);
    EXPECT_EQ(Shown(*gallery), std::vector<std::string>{"GalleryPages"});
    engine.RunFrames(20, kDt);
    EXPECT_EQ(Shown(*gallery), std::vector<std::string>{"UI Gallery Small"});
}

} // namespace
} // namespace kt
