// What interface elements that draw have in common: a colour, whether pointers can hit them, the
// interface material's floats, and how they turn into screen-space quads.
//
// A graphic draws into its object's RectTransform (one is added when the graphic wakes without one).
// The colour of every quad it makes is its colour times the tint of a Selectable that targets it,
// with the alpha of the CanvasGroups above it multiplied in; a quad whose alpha comes to 0 is left
// out. `raycastTarget` makes the rectangle catch pointers (for the Selectable or stick on it or on an
// ancestor), whatever its alpha.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderFrame.h"
#include "engine/ui/RectTransform.h"

#include <glm/mat4x4.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

class Canvas;

// The interface shader's material: named floats, three of which the back end draws, each relative to
// the element's size so that it looks the same on every screen (0 draws nothing):
//   "_MotionBlurDist" d  a horizontal smear d * 15% of the element's width long (2: 30% of it);
//   "_Glow" g            light added over the element in proportion to g (3: nearly white) and a halo
//                        of 2 px + g * 5% of its shorter side;
//   "_GlitchAmount" a    slices jumping sideways by up to a * 1% of the width (20: a fifth of it), the
//                        colour channels split by a quarter of that.
// Other names are kept and read back but draw nothing. In scene data: "material": {"_Glow": 0.5}.
class UiMaterial {
public:
    float motionBlurDist = 0.0f;
    float glow = 0.0f;
    float glitchAmount = 0.0f;

    void SetFloat(std::string_view name, float value);
    // 0 for a name never set.
    float GetFloat(std::string_view name) const;
    // The three drawn names and any name set before.
    bool HasProperty(std::string_view name) const;

private:
    std::map<std::string, float, std::less<>> others_;
};

// Where a graphic draws during a layout pass: its rectangle, its matrix and the inherited state.
struct UiDrawContext {
    glm::mat4 localToScreen{1.0f}; // element frame (canvas units) to screen pixels, bottom-left origin
    UiRect rect;                   // the element's rectangle in its frame
    float alpha = 1.0f;            // product of the CanvasGroups above
    float screenHeight = 0.0f;     // to flip y into the quads' top-left origin
    float canvasScale = 1.0f;      // pixels per canvas unit
    glm::vec4 clip{0.0f, 0.0f, -1.0f, -1.0f};
    std::vector<UiQuad>* out = nullptr;

    // A point of the element's frame in the quads' screen pixels (top-left origin).
    glm::vec2 ToScreen(glm::vec2 local) const;
    // A quad over the part [min, max] of the element's frame with the given uv rectangle.
    UiQuad& AddQuad(glm::vec2 min, glm::vec2 max, glm::vec4 uv, const Texture* texture, Color color) const;
};

class Graphic : public Component {
public:
    Color color = Color::White;
    bool raycastTarget = true;
    UiMaterial material;

    RectTransform* rectTransform() const;
    // The canvas this graphic was last laid out under, or nullptr.
    Canvas* canvas() const;

    // The colour multiplier a Selectable sets for its look (normal, highlighted, pressed, ...).
    void SetTint(Color tint) { tint_ = tint; }
    Color tint() const { return tint_; }
    // Colour with tint and group alpha: the colour of this graphic's quads.
    Color DrawColor(float groupAlpha) const;

    void Awake() override;

    // Appends this graphic's quads for the rectangle and matrix of the context.
    virtual void Draw(const UiDrawContext& context) = 0;

protected:
    Graphic() = default;
    // Fills in the material floats of a quad.
    void ApplyMaterial(UiQuad& quad) const;

private:
    Color tint_ = Color::White;
};

} // namespace kt
