/*
 * Supplies what concrete graphics share when they draw: material floats looked up by name, the
 * final colour, and quads converted from the element's frame to screen pixels. A Draw
 * implementation can combine DrawColor, the context's AddQuad and ApplyMaterial; AddQuad does not
 * set the material floats itself.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"

namespace kt {

namespace {
constexpr std::string_view kMotionBlurDist = "_MotionBlurDist";
constexpr std::string_view kGlow = "_Glow";
constexpr std::string_view kGlitchAmount = "_GlitchAmount";
} // namespace

// The three drawn names go to plain members that ApplyMaterial copies without a lookup. Other
// names land in the map, whose transparent comparison finds a string_view without building a
// string.
void UiMaterial::SetFloat(std::string_view name, float value) {
    if (name == kMotionBlurDist)
        motionBlurDist = value;
    else if (name == kGlow)
        glow = value;
    else if (name == kGlitchAmount)
        glitchAmount = value;
    else if (auto it = others_.find(name); it != others_.end())
        it->second = value;
    else
        others_.emplace(std::string(name), value);
}

float UiMaterial::GetFloat(std::string_view name) const {
    if (name == kMotionBlurDist) return motionBlurDist;
    if (name == kGlow) return glow;
    if (name == kGlitchAmount) return glitchAmount;
    const auto it = others_.find(name);
    return it == others_.end() ? 0.0f : it->second;
}

bool UiMaterial::HasProperty(std::string_view name) const {
    return name == kMotionBlurDist || name == kGlow || name == kGlitchAmount || others_.contains(name);
}

glm::vec2 UiDrawContext::ToScreen(glm::vec2 local) const {
    const glm::vec4 p = localToScreen * glm::vec4(local, 0.0f, 1.0f);
    // The matrix gives y upwards from the bottom: in a drawable 1080 high, y = 1000 becomes 80
    // from the top.
    return {p.x, screenHeight - p.y};
}

UiQuad& UiDrawContext::AddQuad(glm::vec2 min, glm::vec2 max, glm::vec4 uv, const Texture* texture,
                               Color color) const {
    // The returned reference points into the output vector, so finish with it before adding
    // another quad, which may reallocate the storage.
    UiQuad& q = out->emplace_back();
    // Corners run bottom-left, top-left, top-right, bottom-right in the element's frame, the order
    // RectTransform uses for its corners.
    q.corners[0] = ToScreen({min.x, min.y});
    q.corners[1] = ToScreen({min.x, max.y});
    q.corners[2] = ToScreen({max.x, max.y});
    q.corners[3] = ToScreen({max.x, min.y});
    q.uv = uv;
    q.texture = texture;
    q.color = color;
    q.clip = clip;
    return q;
}

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
    const RectTransform* rt = rectTransform();
    return rt ? rt->canvas() : nullptr;
}

Color Graphic::DrawColor(float groupAlpha) const {
    // Group alpha scales only the opacity: alpha 0.8 with tint alpha 0.5 and group alpha 0.5 gives
    // 0.2.
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * groupAlpha};
}

void Graphic::Awake() {
    if (!gameObject().GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Graphic::ApplyMaterial(UiQuad& quad) const {
    quad.motionBlurDist = material.motionBlurDist;
    quad.glow = material.glow;
    quad.glitchAmount = material.glitchAmount;
}

// Registers the drawn floats under their shader names; values in the map of other names are not
// registered here.
KT_RECORD(UiMaterial) {
    t.Field("_MotionBlurDist", &UiMaterial::motionBlurDist);
    t.Field("_Glow", &UiMaterial::glow);
    t.Field("_GlitchAmount", &UiMaterial::glitchAmount);
}

KT_COMPONENT(Graphic) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
    t.Field("material", &Graphic::material);
}

} // namespace kt
