// The settings panel's width follows its widest label: the background and the items grow by what the
// widest text exceeds the base text width and go back to their base widths when the labels shorten;
// it refreshes in its first frame, and a refresh asked for runs two frames later, once the new labels are
// laid out.
#include "engine/ui/UiTestWorld.h"

#include "game/flow/SettingsMenuScaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace kt {
namespace {

TEST(SettingsMenuScaler, WidensToTheWidestLabel) {
    test::UiWorld world;
    RectTransform* background = world.Element("Background", {.size = {540.0f, 600.0f}});
    std::vector<RectTransform*> items, texts;
    GameObject* holder = GameObject::Create("Scaler");
    holder->SetActive(false);
    auto* scaler = holder->AddComponent<SettingsMenuScaler>();
    scaler->background = Ref<RectTransform>(background);
    for (int i = 0; i < 3; ++i) {
        items.push_back(world.Element("Item", {.size = {480.0f, 80.0f}}, &background->gameObject()));
        texts.push_back(world.Element("Label", {.size = {200.0f, 40.0f}}, &items.back()->gameObject()));
        scaler->items.emplace_back(items.back());
        scaler->texts.emplace_back(texts.back());
    }
    texts[1]->sizeDelta.x = 400.0f;
    holder->SetActive(true);
    world.engine.Frame(0.02);
    EXPECT_FLOAT_EQ(background->size().x, 638.0f) << "refreshed in its first frame";
    EXPECT_FLOAT_EQ(items[0]->size().x, 578.0f);

    struct Case {
        const char* name;
        std::vector<float> widths;
        float backgroundWidth, itemWidth;
    };
    for (const Case& c : {Case{"short labels", {200.0f, 302.0f, 10.0f}, 540.0f, 480.0f},
                          Case{"one long label", {200.0f, 350.0f, 320.0f}, 588.0f, 528.0f},
                          Case{"back to short", {100.0f, 100.0f, 100.0f}, 540.0f, 480.0f}}) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i]->sizeDelta.x = c.widths[i];
        scaler->DelayedRefresh();
        scaler->DelayedRefresh(); // a second request replaces the first
        for (int frame = 0; frame < 3; ++frame)
            world.engine.Frame(0.02);
        EXPECT_FLOAT_EQ(background->size().x, c.backgroundWidth);
        EXPECT_FLOAT_EQ(background->size().y, 600.0f) << "heights stay";
        for (const RectTransform* item : items)
            EXPECT_FLOAT_EQ(item->size().x, c.itemWidth);
    }
}

} // namespace
} // namespace kt
