// A headless interface to test against: an engine with the null back end at a chosen drawable size,
// one canvas, helpers that build elements, and the quads of the last drawn frame.
#pragma once

#include "TestEngine.h"
#include "TestMath.h"

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kt::test {

inline void ExpectNear2(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

struct ElementLayout {
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.0f}, size{100.0f, 100.0f};
};

class UiWorld {
public:
    explicit UiWorld(glm::ivec2 screen = {1920, 1080}) {
        engine.Service<Renderer>().SetDrawableSize(screen);
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    UiSystem& ui() { return engine.Service<UiSystem>(); }

    // An element with a RectTransform under `parent` (the canvas when null).
    RectTransform* Element(const std::string& name, const ElementLayout& layout = {},
                           GameObject* parent = nullptr) {
        GameObject* object = GameObject::Create(name);
        object->transform().SetParent(&(parent ? parent : canvasObject)->transform(), false);
        auto* rt = object->AddComponent<RectTransform>();
        rt->anchorMin = layout.anchorMin;
        rt->anchorMax = layout.anchorMax;
        rt->pivot = layout.pivot;
        rt->anchoredPosition = layout.position;
        rt->sizeDelta = layout.size;
        return rt;
    }
    // An element with a plain image of `color`.
    UiImage* Picture(const std::string& name, const ElementLayout& layout = {}, GameObject* parent = nullptr,
                     Color color = Color::White) {
        UiImage* image = Element(name, layout, parent)->gameObject().AddComponent<UiImage>();
        image->color = color;
        return image;
    }

    void Frame() { engine.Frame(1.0 / 60.0); }
    const std::vector<UiQuad>& Quads() { return engine.Service<Renderer>().lastFrame().ui; }

    // One pointer's down and up, each in its own frame.
    void Tap(int pointer, glm::vec2 down, glm::vec2 up) {
        ui().PointerDown(pointer, down);
        Frame();
        ui().PointerUp(pointer, up);
        Frame();
    }

    Engine engine{Options()};
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace kt::test
