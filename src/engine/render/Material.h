// How a mesh is drawn: a shader by name and its named properties.
//
// Shaders of the drawing back end (every back end knows these names):
//   "Lit"         vertex colour x "_Color", lit by the sun and ambient, fogged, receives shadows;
//                 "_Glossiness" (0..1) adds a highlight, "_Metallic" (0..1) tints it; optional "_MainTex".
//   "Unlit"       vertex colour x "_Color" (x "_MainTex"), fogged, no lighting.
//   "Transparent" like "Unlit" with alpha blending, drawn after opaque meshes, no depth writes.
//   "Additive"    like "Transparent" with additive blending (sparks, glows, trails).
// Interface quads, billboards and the sky have shaders of their own that need no material.
// Properties a shader does not read are kept and ignored. A material is shared by pointer; a renderer
// that changes its own copy clones it first.
#pragma once

#include "engine/math/Color.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kt {

class Material {
public:
    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

    std::string shader = "Lit";
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, TexturePtr, std::less<>> textures;
    int renderQueue = 0; // within its pass, lower draws first

    void SetFloat(std::string_view name, float value) { floats.insert_or_assign(std::string(name), value); }
    void SetColor(std::string_view name, Color value) { colors.insert_or_assign(std::string(name), value); }
    void SetTexture(std::string_view name, TexturePtr value) {
        textures.insert_or_assign(std::string(name), std::move(value));
    }
    bool HasFloat(std::string_view name) const { return floats.find(name) != floats.end(); }
    float GetFloat(std::string_view name, float fallback = 0.0f) const {
        auto it = floats.find(name);
        return it == floats.end() ? fallback : it->second;
    }
    Color GetColor(std::string_view name, Color fallback = Color::White) const {
        auto it = colors.find(name);
        return it == colors.end() ? fallback : it->second;
    }
    const Texture* GetTexture(std::string_view name) const {
        auto it = textures.find(name);
        return it == textures.end() ? nullptr : it->second.get();
    }
    bool transparent() const { return shader == "Transparent" || shader == "Additive"; }
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace kt
