// A text in the 3-D scene: a string set in an interface font, drawn as a flat textured quad on its
// object's transform (signs, intro titles), not on a canvas.
//
// The text lies in the transform's local x-y plane, x to the right and y up, and reads from the
// side a camera looking along the transform's forward (+z) sees: it faces back along -forward, the
// way the camera looks at it, so moving it along its local -z brings it towards such a camera. It is
// drawn from both sides (mirrored from behind). `fontSize` is the em height in metres; `alignment`
// places the block of lines about the transform's origin (MiddleCenter: centred on it). Lines break
// at newlines only; the rich-text tags of interface texts work here too.
//
// It is a MeshRenderer with a mesh and a material of its own ("Transparent": the glyphs' coverage
// times `color`), rebuilt after the frame's updates and tweens when the string, font, size, style,
// alignment or line spacing changed; colour changes only touch the material. The glyphs are rendered
// at kPixelsPerEm texels per em. Without a font (see Fonts.h) it draws nothing.
#pragma once

#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

namespace kt {

class WorldText final : public MeshRenderer {
public:
    std::string text;
    std::string font = "DejaVu Sans"; // fontconfig family name
    float fontSize = 0.25f;           // metres per em
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    float lineSpacing = 1.0f; // times the font's line height
    Color color = Color::White;

    static constexpr int kPixelsPerEm = 64; // texels per em of the glyph texture

    void SetText(std::string value) { text = std::move(value); }

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    // Its material is its own: a material file named in data is not taken.
    void OnValidate() override {}

    // The block's size in metres as last built (0 without text or font), and how often it was built.
    glm::vec2 size() const { return size_; }
    int buildCount() const { return buildCount_; }
    const Texture* texture() const { return texture_.get(); }

    // Brings the mesh and material up to date with the fields now (the frame does it after updates).
    void Refresh();

private:
    struct Key {
        std::string text, font;
        FontStyle style = FontStyle::Normal;
        float fontSize = 0.0f;
        TextAnchor alignment = TextAnchor::MiddleCenter;
        bool rich = true;
        float lineSpacing = 1.0f;
        friend bool operator==(const Key&, const Key&) = default;
    };
    Key KeyNow() const;
    void Build(const Key& key);

    std::shared_ptr<Texture> texture_;
    Key built_;
    bool haveBuilt_ = false;
    glm::vec2 size_{0.0f};
    int buildCount_ = 0;
};

} // namespace kt
