// The interface's cost per frame: a busy HUD (100 panels of 3 images, 40 texts, 20 buttons) laid
// out and collected, against a frame of the same number of plain objects in the same run.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

kt::EngineOptions BenchOptions() {
    kt::EngineOptions options;
    options.inMemorySettings = true;
    return options;
}

// The parent must not be null, since its transform is taken at once. The RectTransform is returned
// only through its object, so callers chain AddComponent on the result.
kt::GameObject* Element(kt::GameObject* parent, glm::vec2 position, glm::vec2 size) {
    kt::GameObject* o = kt::GameObject::Create("E");
    o->transform().SetParent(&parent->transform(), false);
    auto* rt = o->AddComponent<kt::RectTransform>();
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return o;
}

// 1 canvas + 300 + 40 + 20 = 361 objects.
void BuildHud() {
    // Create takes no engine, so each caller constructs its Engine before calling this.
    kt::GameObject* canvas = kt::GameObject::Create("Canvas");
    canvas->AddComponent<kt::Canvas>();
    for (int i = 0; i < 100; ++i) {
        // Lays the panels in a 10 by 10 grid, where the integer division gives the row: i = 37 is
        // column 7, row 3, so x = 350 and y = -130. Steps of 150 and 90 leave gaps of 10 between
        // panels of 140 by 80.
        kt::GameObject* panel =
            Element(canvas, {(i % 10) * 150.0f - 700.0f, (i / 10) * 90.0f - 400.0f}, {140, 80});
        // The panel's own image is the first of its three, so a panel adds three objects and not
        // four.
        panel->AddComponent<kt::UiImage>()->sprite = kt::UiSprite::RoundedRect;
        Element(panel, {-30, 0}, {40, 40})->AddComponent<kt::UiImage>()->sprite = kt::UiSprite::Star;
        auto* bar = Element(panel, {20, -20}, {80, 10})->AddComponent<kt::UiImage>();
        bar->fillMethod = kt::UiImage::FillMethod::Horizontal;
        bar->fillAmount = 0.5f;
    }
    for (int i = 0; i < 40; ++i) {
        // Rows 20 apart with boxes 40 high, so neighbouring texts overlap by half.
        auto* text = Element(canvas, {0.0f, i * 20.0f - 400.0f}, {600, 40})->AddComponent<kt::Text>();
        text->text = "Score <b>" + std::to_string(i * 1000) + "</b>";
        text->fontSize = 24;
    }
    for (int i = 0; i < 20; ++i) {
        kt::GameObject* b = Element(canvas, {800.0f, i * 45.0f - 450.0f}, {200, 40});
        b->AddComponent<kt::UiImage>();
        b->AddComponent<kt::Button>();
    }
}

void BM_Frame_Hud361(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    BuildHud();
    engine.Frame(1.0 / 60.0); // texts render outside the timed loop
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
    // Read once after the loop, so it is the quad count left by the last frame, not a sum over
    // iterations.
    state.counters["quads"] = static_cast<double>(engine.Service<kt::UiSystem>().quads().size());
}
BENCHMARK(BM_Frame_Hud361);

// The same work with input pending: the layout runs twice (for hit tests, then for drawing).
void BM_Frame_Hud361_WithPointer(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    BuildHud();
    engine.Frame(1.0 / 60.0);
    float x = 0.0f;
    for (auto _ : state) {
        // Queued before every Frame, so no timed frame runs without pointer input.
        engine.Service<kt::UiSystem>().PointerMove(0, {x, 540.0f});
        // Sweeps x from 0 in steps of 7. 1897 still advances to 1904, which is used once before
        // the wrap to 0.
        x = x > 1900.0f ? 0.0f : x + 7.0f;
        engine.Frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_Frame_Hud361_WithPointer);

void BM_Frame_361PlainObjects(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    engine.Service<kt::Renderer>();
    // Has to equal the object total of BuildHud, or the difference between the two benchmarks
    // stops being the cost of the interface.
    for (int i = 0; i < 361; ++i)
        kt::GameObject::Create("plain");
    engine.Frame(1.0 / 60.0);
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_Frame_361PlainObjects);

} // namespace

namespace {

// A label whose string changes every frame (a language switch, a counter) in a box too narrow for it
// at 32: shrinking to fit (it settles at 18) against the same label set at 18 in the first place, so
// the difference is the cost of the size search on top of the rendering a changed string costs anyway.
void TextChangingEveryFrame(benchmark::State& state, bool bestFit) {
    kt::Engine engine(BenchOptions());
    kt::GameObject* canvas = kt::GameObject::Create("Canvas");
    canvas->AddComponent<kt::Canvas>();
    auto* text = Element(canvas, {0, 0}, {300, 56})->AddComponent<kt::Text>();
    text->fontSize = bestFit ? 32.0f : 18.0f;
    text->wordWrap = false;
    text->bestFit = bestFit;
    text->minFontSize = 12;
    const std::string labels[2] = {"Bildratenbegrenzung einstellen", "Limite de quadros por segundo"};
    int n = 0;
    engine.Frame(1.0 / 60.0);
    for (auto _ : state) {
        text->text = labels[n++ % 2];
        engine.Frame(1.0 / 60.0);
    }
    state.counters["drawnSize"] = text->drawnFontSize();
}
void BM_Text_ChangingString(benchmark::State& state) { TextChangingEveryFrame(state, false); }
void BM_Text_ChangingString_BestFit(benchmark::State& state) { TextChangingEveryFrame(state, true); }

} // namespace

BENCHMARK(BM_Text_ChangingString);
BENCHMARK(BM_Text_ChangingString_BestFit);
