// An interface picture: a rectangle of colour, a generated sprite (shapes, gradients, icons; see
// UiSprites.h) or a texture set from code, optionally filled only in part.
//
// Fill (the progress bars, radial timers): `fillMethod` None draws it whole; Horizontal, Vertical and
// Radial360 show `fillAmount` (0..1) of it from `fillOrigin` (Horizontal 0 left, 1 right; Vertical 0
// bottom, 1 top; Radial360 0 bottom, 1 right, 2 top, 3 left), radially `fillClockwise` or not. The
// quad carries the fill and the back end cuts it, except for a rounded rectangle, which is drawn in
// nine slices so that its corners keep their radius at any size: those are cut here for Horizontal
// and Vertical fills, and a Radial360 one is drawn as a single stretched quad.
//
// `preserveAspect` fits a texture's aspect ratio inside the rectangle, centred.
#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSprites.h"

#include <glm/vec4.hpp>

namespace kt {

class UiImage final : public Graphic {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };

    UiSprite sprite = UiSprite::None;
    float cornerRadius = 16.0f;        // RoundedRect: canvas units, at most half the shorter side
    float ringThickness = 0.25f;       // Ring: fraction of the outer radius, 0.02..1
    Color gradientFrom = Color::White; // top (vertical) or left (horizontal)
    Color gradientTo = Color::Black;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f; // 0..1
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // A picture from code (a rendered preview, a screenshot); it replaces the sprite until cleared
    // with nullptr. `uv` is u0, v0 (top-left), u1, v1 (bottom-right).
    void SetTexture(TexturePtr texture, glm::vec4 uv = {0.0f, 0.0f, 1.0f, 1.0f});
    // The texture drawn now: the one set from code, else the sprite's (nullptr for None).
    const Texture* texture();

    void Draw(const UiDrawContext& context) override;

private:
    TexturePtr custom_;
    glm::vec4 customUv_{0.0f, 0.0f, 1.0f, 1.0f};
    TexturePtr sprite_;
    UiSprite spriteMade_ = UiSprite::None;
    float ringMade_ = -1.0f;
    Color gradientFromMade_, gradientToMade_;
    std::shared_ptr<Texture> gradient_;
};

} // namespace kt
