// Pictures drawn in code for interface images: shapes and a small set of icons.
//
// Each is rendered once, white with antialiased alpha, into a Texture that is cached for the life of
// the process and shared by every image that shows it; the image's colour tints it. Shapes fill the
// texture's square; icons keep a margin of about a tenth. Gradients carry their two colours, so an
// image makes its own (see UiImage).
#pragma once

#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace kt {

enum class UiSprite {
    None, // a plain rectangle of the image's colour
    RoundedRect,
    Circle,
    Ring,
    GradientVertical,   // gradientFrom at the top to gradientTo at the bottom
    GradientHorizontal, // gradientFrom at the left to gradientTo at the right
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Play,
    Pause,
    Gear,
    Lock,
    Star,
    Check,
    Cross,
};

namespace ui_sprites {

// Pixels of a rounded rectangle's corner radius in its texture; the texture is three corners wide,
// so the middle third stretches when the image draws it in nine slices.
inline constexpr int kRoundedCornerPixels = 32;
inline constexpr int kRoundedTexturePixels = 3 * kRoundedCornerPixels;
// Side of the shape and icon textures.
inline constexpr int kSpritePixels = 128;

// The cached texture of a shape or icon (not None and not the gradients). `ringThickness` is the
// ring's width as a fraction of its outer radius, 0.02..1, kept to 1/64 steps for the cache.
TexturePtr Get(UiSprite sprite, float ringThickness = 0.25f);

// A gradient texture of 256 steps from `from` to `to` (top to bottom, or left to right).
Image MakeGradient(bool vertical, Color from, Color to);

} // namespace ui_sprites
} // namespace kt
