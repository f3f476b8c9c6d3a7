// A small world drawn through the real GL back end: an engine with the renderer, helpers to place a
// camera, a sun and meshes, and to read back pixels where a world point lands.
#pragma once

#include "GlTestContext.h"
#include "TestEngine.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kt::test {

// The fixture builds an engine whose renderer draws through the shared GL context, and tests fill
// its world with the Add helpers. Draw then runs one frame and reads the picture back, and PixelOf
// and At pick out colours to compare. PixelOf uses the camera of the last frame, so it has to
// follow a Draw. Calling Reset drops the whole world, and pointers from earlier Add calls with it.
struct Rgb {
    int r, g, b;
};

class RenderScene : public ::testing::Test {
protected:
    static constexpr int kWidth = 160, kHeight = 90;

    void SetUp() override {
        std::string why;
        context_ = GlTestContext::Get(why);
        // The skip returns from SetUp and keeps the test body from running, so Reset never sees a
        // null context.
        if (!context_) GTEST_SKIP() << why;
        Reset();
    }
    // A fresh engine, renderer and back end (for the cases of a table).
    void Reset() {
        // The old engine goes first; assigning the new one directly would have both alive for a
        // moment.
        engine_.reset();
        engine_ = std::make_unique<Engine>(Options());
        renderer_ = &engine_->Service<Renderer>();
        // A derived fixture can override BackendOptions, and the override takes effect because
        // this runs from SetUp, not from a constructor.
        renderer_->SetBackend(context_->MakeBackend(BackendOptions()));
        renderer_->SetDrawableSize({kWidth, kHeight});
    }
    void TearDown() override { engine_.reset(); }
    virtual GlBackendOptions BackendOptions() const { return {}; }

    // The rect is x, y, width and height as fractions of the drawable, from the bottom left:
    // {0.75, 0.75, 0.25, 0.25} is the top right corner. Position and target must differ.
    Camera* AddCamera(glm::vec3 position, glm::vec3 target, glm::vec4 rect = {0, 0, 1, 1}) {
        GameObject* object = GameObject::Create("Camera");
        object->SetTag("MainCamera");
        object->transform().SetPositionAndRotation(position, LookRotation(target - position));
        Camera* camera = object->AddComponent<Camera>();
        camera->rect = rect;
        return camera;
    }
    Light* AddSun(glm::vec3 direction) {
        GameObject* object = GameObject::Create("Sun");
        // A sun near the vertical is almost parallel to the usual up vector, so +z replaces it.
        // The test needs a unit direction: (0.3, -1, 0.2) normalised has y of about -0.94 and
        // switches, while a 45 degree sun at -0.71 does not.
        object->transform().SetRotation(
            LookRotation(direction, std::abs(direction.y) > 0.9f ? glm::vec3(0, 0, 1) : kUp));
        return object->AddComponent<Light>();
    }
    MeshRenderer* AddMesh(MeshPtr mesh, MaterialPtr material, glm::vec3 position = glm::vec3(0.0f)) {
        GameObject* object = GameObject::Create("Mesh");
        object->transform().SetPosition(position);
        MeshRenderer* renderer = object->AddComponent<MeshRenderer>();
        renderer->mesh = std::move(mesh);
        renderer->material = std::move(material);
        return renderer;
    }
    MeshRenderer* AddBox(glm::vec3 position, glm::vec3 size, Color color, const char* shader = "Lit") {
        auto mesh = std::make_shared<Mesh>();
        // White vertices leave the material's colour as the only tint.
        MeshBuilder::Box(*mesh, size, Color::White);
        mesh->MarkChanged();
        auto material = std::make_shared<Material>(shader);
        material->SetColor("_Color", color);
        return AddMesh(mesh, material, position);
    }
    MeshRenderer* AddGround(float size, Color color) {
        auto mesh = std::make_shared<Mesh>();
        MeshBuilder::Plane(*mesh, {size, size}, Color::White);
        mesh->MarkChanged();
        auto material = std::make_shared<Material>("Lit");
        material->SetColor("_Color", color);
        return AddMesh(mesh, material);
    }

    Image Draw(double seconds = 1.0 / 60.0) {
        engine_->Frame(seconds);
        Image image;
        EXPECT_TRUE(renderer_->backend().ReadPixels(image));
        return image;
    }
    // Where a world point lands in the picture of the frame's first camera (top-left origin).
    glm::ivec2 PixelOf(glm::vec3 world) const {
        // Throws if the last frame had no camera.
        const CameraView& view = renderer_->lastFrame().cameras.at(0);
        const glm::vec4 clip = view.projection * view.view * glm::vec4(world, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const float x =
            static_cast<float>(view.viewport.x) + (ndc.x * 0.5f + 0.5f) * static_cast<float>(view.viewport.z);
        const float y =
            static_cast<float>(view.viewport.y) + (ndc.y * 0.5f + 0.5f) * static_cast<float>(view.viewport.w);
        // Clip space counts y upwards but image rows run down, hence the flip. The camera's target
        // is at 0, 0, giving x = 80 and row 90 - 1 - 45 = 44. This holds for the height set in
        // Reset.
        return {static_cast<int>(x), kHeight - 1 - static_cast<int>(y)};
    }
    static Rgb At(const Image& image, int x, int y) {
        const uint8_t* p = image.pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    static Rgb At(const Image& image, glm::ivec2 p) { return At(image, p.x, p.y); }
    static int Brightness(Rgb c) { return c.r + c.g + c.b; }
    // Summed per channel, so pure red and pure blue differ by 510 although their Brightness is
    // equal.
    static int Difference(Rgb a, Rgb b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }

    GlTestContext* context_ = nullptr;
    std::unique_ptr<Engine> engine_;
    // Belongs to engine_ and is replaced on each Reset.
    Renderer* renderer_ = nullptr;
};

} // namespace kt::test
