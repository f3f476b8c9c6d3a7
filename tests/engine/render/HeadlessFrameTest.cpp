// A back end that draws nothing is not handed the mesh renderers each frame; the frame asked for
// afterwards is the one a drawing back end would have been given, contributors' parts and all.
#include "TestEngine.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/FixedStepInterpolation.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kt::test {
namespace {

// Keeps a copy of every frame it is handed.
class RecordingBackend final : public RenderBackend {
public:
    // Keeps a reference, so the vector must outlive the back end. The test declares its vectors
    // outside the loop that makes the engines.
    explicit RecordingBackend(std::vector<RenderFrame>& frames) : frames_(frames) {}
    std::string name() const override { return "recording"; }
    // Copied, so later frames cannot change what was recorded. The mesh and material pointers
    // inside still point at the scene's own objects.
    void Draw(const RenderFrame& frame) override { frames_.push_back(frame); }

private:
    std::vector<RenderFrame>& frames_;
};

// Moves half a metre in each fixed step, which gives the interpolation two different poses to draw
// between.
class Walker : public Component {
public:
    void FixedUpdate() override { transform().SetPosition(transform().position() + glm::vec3(0.5f, 0, 0)); }
};

// A rider of three meshes under an interpolation, a crate, a camera and a contributor's item.
void BuildScene(Renderer& renderer, const void* key, std::shared_ptr<Mesh> mesh) {
    auto material = std::make_shared<Material>();
    GameObject* rider = GameObject::Create("Rider");
    rider->AddComponent<Walker>();
    rider->AddComponent<FixedStepInterpolation>();
    // Three children under one interpolated root, so the root's drawn pose has to reach several
    // meshes, each at its own height.
    for (int i = 0; i < 3; ++i) {
        GameObject* part = GameObject::Create("Part");
        part->transform().SetParent(&rider->transform());
        part->transform().SetLocalPosition({0, static_cast<float>(i), 0});
        auto* r = part->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->material = material;
    }
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetPosition({4, 0, 4});
    auto* r = crate->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material = material;
    GameObject* eye = GameObject::Create("Eye");
    eye->transform().SetPosition({0, 2, -6});
    eye->AddComponent<Camera>();
    // The lambda holds shared pointers because the item it adds carries raw ones: mesh and
    // material stay alive as long as the contributor is registered.
    renderer.AddContributor(key, [mesh, material](RenderFrame& frame) {
        frame.items.push_back({mesh.get(), material.get(), glm::mat4(2.0f), false, false});
    });
}

TEST(HeadlessFrame, AskedForAfterTheFrameItEqualsWhatADrawingBackEndIsGiven) {
    // Only the address matters: it is the key under which the contributor is added and later
    // removed.
    static const int contributor = 0;
    // One mesh serves both passes, so its pointer can be compared between them. Materials are made
    // anew in each pass and are therefore left out of the comparison.
    auto mesh = std::make_shared<Mesh>();
    MeshBuilder::Box(*mesh, {1, 1, 1}, Color::White);
    std::vector<RenderFrame> drawn;
    std::vector<RenderFrame> asked;
    for (bool drawing : {true, false}) {
        SCOPED_TRACE(drawing ? "drawing" : "null");
        Engine engine(Options());
        Renderer& renderer = engine.Service<Renderer>();
        // Only the drawing pass replaces the back end. The other keeps the one the engine starts
        // with.
        if (drawing) renderer.SetBackend(std::make_unique<RecordingBackend>(drawn));
        BuildScene(renderer, &contributor, mesh);
        // Uneven times leave parts of a step over. With fixed steps of 0.02 s, the second frame
        // takes no step and ends 0.013 s past the first, so its drawn pose lies between two steps.
        for (double dt : {0.02, 0.013, 0.02, 0.007}) {
            engine.Frame(dt);
            // Asked for and copied after each frame, as the drawing back end records each one.
            if (!drawing) asked.push_back(renderer.lastFrame());
        }
        renderer.RemoveContributor(&contributor);
    }
    // The size checks are assertions because the loops below index both lists with the same
    // number.
    ASSERT_EQ(drawn.size(), asked.size());
    for (size_t f = 0; f < drawn.size(); ++f) {
        SCOPED_TRACE(f);
        ASSERT_EQ(asked[f].items.size(), drawn[f].items.size());
        for (size_t i = 0; i < drawn[f].items.size(); ++i) {
            // Compared exactly, without a tolerance: both passes run the same steps and must
            // arrive at the same matrices. Going by index also makes the order of the items part
            // of the check.
            EXPECT_EQ(asked[f].items[i].model, drawn[f].items[i].model) << "item " << i;
            EXPECT_EQ(asked[f].items[i].mesh, drawn[f].items[i].mesh) << "item " << i;
        }
        ASSERT_EQ(asked[f].cameras.size(), drawn[f].cameras.size());
        EXPECT_EQ(asked[f].cameras[0].view, drawn[f].cameras[0].view);
    }
}

} // namespace
} // namespace kt::test
