/*
 * Keeps a text's quad in step with its public fields by comparing snapshots. Refresh, run on
 * enable and in LateUpdate, writes the colour straight to the material, gathers the other fields
 * into a Key and calls Build when that Key differs from the last one built. Build goes from string
 * to layout to image, then sizes four vertices from the image. Awake must come first, since it
 * makes the mesh and material the rest write to.
 */
#include "engine/ui/WorldText.h"

#include "engine/render/Mesh.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

namespace kt {

void WorldText::Awake() {
    mesh = std::make_shared<Mesh>();
    material = std::make_shared<Material>("Transparent");
    material->SetFloat("_Cull", 0.0f);
    castShadows = false;
    receiveShadows = false;
}

void WorldText::OnEnable() {
    Refresh();
    MeshRenderer::OnEnable();
}

void WorldText::LateUpdate() { Refresh(); }

WorldText::Key WorldText::KeyNow() const {
    // Values follow the order of Key's members; a field left out of Key would not trigger a
    // rebuild when it changes.
    return {text, font, fontStyle, fontSize, alignment, richText, lineSpacing};
}

void WorldText::Refresh() {
    if (!material) return;
    material->SetColor("_Color", color);
    const Key key = KeyNow();
    // haveBuilt_ forces the first build even if the fields equal a default Key.
    if (!haveBuilt_ || !(key == built_)) Build(key);
}

void WorldText::Build(const Key& key) {
    // Stored before the early return below, so a text that yields no image is not laid out again
    // each frame.
    built_ = key;
    haveBuilt_ = true;
    ++buildCount_;
    mesh->vertices.clear();
    mesh->indices.clear();
    size_ = {0.0f, 0.0f};

    // The anchor's value counts along a 3 by 3 grid row by row: 5 gives column 2 (right) and row 1
    // (middle).
    const int column = static_cast<int>(key.alignment) % 3, row = static_cast<int>(key.alignment) / 3;
    TextLayoutRequest request;
    request.runs = ParseRichText(key.text, key.rich);
    request.family = key.font;
    request.bold = key.style == FontStyle::Bold || key.style == FontStyle::BoldAndItalic;
    request.italic = key.style == FontStyle::Italic || key.style == FontStyle::BoldAndItalic;
    request.pixelSize = kPixelsPerEm;
    request.horizontal = column;
    request.lineSpacing = key.lineSpacing;
    const TextLayoutResult layout = LayoutText(request);
    Image image = RenderText(request, layout);
    if (image.empty() || key.fontSize <= 0.0f) {
        mesh->MarkChanged();
        material->textures.erase("_MainTex");
        return;
    }
    if (texture_)
        texture_->SetImage(std::move(image));
    else
        texture_ = std::make_shared<Texture>(std::move(image));
    material->SetTexture("_MainTex", texture_);

    // With fontSize 0.25 a texel is 0.25 / 64 m, so an image 128 texels wide spans 0.5 m; centred,
    // x runs from -0.25 to 0.25.
    const float metresPerPixel = key.fontSize / static_cast<float>(kPixelsPerEm);
    size_ = glm::vec2(static_cast<float>(texture_->width()), static_cast<float>(texture_->height())) *
            metresPerPixel;
    const float x0 = column == 0 ? 0.0f : column == 1 ? -size_.x * 0.5f : -size_.x;
    const float y1 = row == 0 ? 0.0f : row == 1 ? size_.y * 0.5f : size_.y; // the top edge
    const float x1 = x0 + size_.x, y0 = y1 - size_.y;
    // The image's first row is its top: v 0 at the top edge.
    const glm::vec3 normal(0.0f, 0.0f, -1.0f);
    mesh->vertices = {{{x0, y0, 0.0f}, normal, Color::White, {0.0f, 1.0f}},
                      {{x0, y1, 0.0f}, normal, Color::White, {0.0f, 0.0f}},
                      {{x1, y1, 0.0f}, normal, Color::White, {1.0f, 0.0f}},
                      {{x1, y0, 0.0f}, normal, Color::White, {1.0f, 1.0f}}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    mesh->MarkChanged();
}

KT_COMPONENT(WorldText) {
    t.Base<MeshRenderer>();
    t.Field("text", &WorldText::text);
    t.Field("font", &WorldText::font);
    t.Field("fontSize", &WorldText::fontSize).Range(0.0, 100.0, "m");
    t.Field("fontStyle", &WorldText::fontStyle);
    t.Field("alignment", &WorldText::alignment);
    t.Field("richText", &WorldText::richText);
    t.Field("lineSpacing", &WorldText::lineSpacing);
    t.Field("color", &WorldText::color);
    t.Operation("SetText", &WorldText::SetText);
}

} // namespace kt
