// Texts in the 3-D scene: a quad of the rendered lines on the object's transform.
#include "TestEngine.h"
#include "TestMath.h"

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/WorldText.h"

#include "engine/render/RenderRegistry.h"
#include <gtest/gtest.h>

namespace kt {
namespace {

// Corners of the quad in the object's frame: the smallest and largest vertex.
std::pair<glm::vec2, glm::vec2> Extent(const Mesh& mesh) {
    // The limits start inside out, so the first vertex replaces both. A mesh without vertices
    // would return them unchanged.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const Vertex& v : mesh.vertices) {
        lo = glm::min(lo, glm::vec2(v.position));
        hi = glm::max(hi, glm::vec2(v.position));
    }
    return {lo, hi};
}

TEST(WorldText, QuadOfTheLinesPlacedByAlignmentFacingBackAlongForward) {
    Engine engine{test::Options()};
    auto* text = GameObject::Create("Sign")->AddComponent<WorldText>();
    text->text = "KICKTURN";
    text->fontSize = 0.5f;
    // Builds the texture and mesh directly, so this test runs no frame.
    text->Refresh();
    if (!text->texture()) GTEST_SKIP() << "no font installed";
    const glm::vec2 size = text->size();
    // An em is `fontSize` units high and `kPixelsPerEm` pixels, so one texture pixel covers 0.5 /
    // kPixelsPerEm units.
    EXPECT_NEAR(size.y / text->texture()->height(), 0.5f / WorldText::kPixelsPerEm, 1e-6f);
    EXPECT_GT(size.x, 2.0f * size.y) << "eight letters side by side";
    for (const Vertex& v : text->mesh->vertices) {
        EXPECT_EQ(v.position.z, 0.0f);
        test::ExpectNear(v.normal, {0, 0, -1}, 0.0f);
    }
    struct Case {
        TextAnchor alignment;
        glm::vec2 min; // in units of the block's size
    };
    // The alignment names the point of the block that lies on the object's origin. With UpperLeft
    // the block runs right and down from it: x from 0 to the width, y from minus the height to 0.
    for (const Case& c :
         {Case{TextAnchor::MiddleCenter, {-0.5f, -0.5f}}, Case{TextAnchor::UpperLeft, {0.0f, -1.0f}},
          Case{TextAnchor::LowerRight, {-1.0f, 0.0f}}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        text->alignment = c.alignment;
        // The new alignment reaches the vertices through this call; `size` is kept from before, as
        // moving the block does not resize it.
        text->Refresh();
        const auto [lo, hi] = Extent(*text->mesh);
        EXPECT_NEAR(lo.x, c.min.x * size.x, 1e-4f);
        EXPECT_NEAR(lo.y, c.min.y * size.y, 1e-4f);
        EXPECT_NEAR(hi.x - lo.x, size.x, 1e-4f);
    }
}

TEST(WorldText, DrawnAsATransparentQuadRebuiltOnlyWhenTheTextChanges) {
    Engine engine{test::Options()};
    GameObject* object = GameObject::Create("Sign");
    auto* text = object->AddComponent<WorldText>();
    text->text = "A";
    engine.Frame(1.0 / 60.0);
    if (!text->texture()) GTEST_SKIP() << "no font installed";
    // Later counts are compared with this one, so the test does not depend on how many builds the
    // first frame took.
    const int built = text->buildCount();
    text->color = {1, 0, 0, 0.5f};
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(text->buildCount(), built) << "a colour is the material's";
    EXPECT_EQ(text->material->GetColor("_Color"), (Color{1, 0, 0, 0.5f}));
    text->SetText("AB");
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(text->buildCount(), built + 1);

    // Drawn as a mesh renderer of its own: a transparent quad with the glyphs, at its transform.
    const auto& drawn = engine.Service<RenderRegistry>().meshRenderers;
    // `drawn` refers to the registry's own list, so the check after SetActive(false) sees the
    // removal without another frame.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), text), drawn.end());
    EXPECT_TRUE(text->material->transparent());
    EXPECT_EQ(text->material->GetTexture("_MainTex"), text->texture());
    // Two triangles for the whole text: "AB" is one quad, not one for each letter.
    EXPECT_EQ(text->mesh->indices.size(), 6u);
    object->SetActive(false);
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), text), drawn.end());
}

} // namespace
} // namespace kt
