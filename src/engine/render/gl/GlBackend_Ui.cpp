// The interface pass: every UiQuad of the frame, in list order, over the whole drawable.
#include "engine/render/gl/GlBackendImpl.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kt::gl {

namespace {

// Turns the frame's quads into one vertex array and a list of batches on the CPU, then uploads the
// array and issues one draw call per batch. Consecutive quads that share a texture and a scissor
// rectangle join one batch, so list order is kept while draw calls stay few. The vertices carry
// the fill and effect settings as plain floats, so these never split a batch. The pass draws
// without depth testing and turns blending and scissoring off again at the end.
constexpr int kUiFloatsPerVertex = 22;

// The interface material's floats turned into what the shader draws, in pixels of this element, so
// that an effect looks the same on every screen and at every element size:
//   "_MotionBlurDist" d: a horizontal smear d * 15% of the element's width long (2: 30% of it);
//   "_Glow" g: light added over the element in proportion to g (3: nearly white), and a halo of
//       radius 2 px + g * 5% of the element's shorter side (3: 15% of it);
//   "_GlitchAmount" a: slices jumping sideways by up to a * 1% of the width (20: a fifth of it), the
//       colour channels split by a quarter of that.
// x smear, y glow, z glitch jump, w halo radius. Negative values draw nothing.
glm::vec4 EffectPixels(const UiQuad& q, float width, float height) {
    constexpr float kSmearPerUnit = 0.15f, kHaloPerUnit = 0.05f, kJumpPerUnit = 0.01f;
    const float blur = std::max(q.motionBlurDist, 0.0f), glow = std::max(q.glow, 0.0f),
                glitch = std::max(q.glitchAmount, 0.0f);
    return {blur * kSmearPerUnit * width, glow, glitch * kJumpPerUnit * width,
            glow > 0.0f ? 2.0f + glow * kHaloPerUnit * std::min(width, height) : 0.0f};
}

// Pixels around the element that its effects may reach: half the smear, the glitch's jumps and
// channel split, the glow's halo.
float EffectMargin(const glm::vec4& effects) {
    const float margin = 0.5f * effects.x + 1.25f * effects.z + effects.w;
    return margin > 0.0f ? margin + 1.0f : 0.0f;
}

// A run of neighbouring quads drawn by one call. firstQuad counts the quads actually emitted, not
// positions in frame.ui, because skipped quads take no vertices.
struct UiBatch {
    size_t firstQuad;
    size_t quadCount;
    GLuint texture;
    glm::ivec4 scissor; // GL pixels (bottom-left origin); z < 0: none
};

} // namespace

void GlBackend::DrawUi(const RenderFrame& frame) {
    if (frame.ui.empty()) return;
    uiVertices_.clear();
    std::vector<UiBatch> batches;
    size_t quads = 0;
    for (const UiQuad& q : frame.ui) {
        const glm::vec2 bl = q.corners[0], tl = q.corners[1], br = q.corners[3];
        const glm::vec2 ex = br - bl, ey = tl - bl; // the element's x and y (up) axes in pixels
        const float width = glm::length(ex), height = glm::length(ey);
        if (!(width > 1e-3f) || !(height > 1e-3f) || q.color.a <= 0.0f) continue;
        glm::ivec4 scissor{0, 0, -1, -1};
        if (q.clip.z >= 0.0f) {
            const int x0 = static_cast<int>(std::floor(q.clip.x)),
                      x1 = static_cast<int>(std::ceil(q.clip.x + q.clip.z));
            const int y0 = static_cast<int>(std::floor(q.clip.y)),
                      y1 = static_cast<int>(std::ceil(q.clip.y + q.clip.w));
            scissor = {x0, size_.y - y1, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        }
        const GLuint texture = resources_.Texture(q.texture, frameNumber_, white_);
        if (batches.empty() || batches.back().texture != texture || batches.back().scissor != scissor)
            batches.push_back({quads, 0, texture, scissor});
        ++batches.back().quadCount;
        ++quads;

        const glm::vec4 effects = EffectPixels(q, width, height);
        const float margin = EffectMargin(effects);
        const float mu = margin / width, mv = margin / height;
        const glm::vec2 locals[4] = {{-mu, -mv}, {-mu, 1.0f + mv}, {1.0f + mu, 1.0f + mv}, {1.0f + mu, -mv}};
        const float method = static_cast<float>(static_cast<int>(q.fill));
        for (const glm::vec2& l : locals) {
            const glm::vec2 p = bl + ex * l.x + ey * l.y;
            uiVertices_.insert(uiVertices_.end(), {p.x,
                                                   p.y,
                                                   l.x,
                                                   l.y,
                                                   q.color.r,
                                                   q.color.g,
                                                   q.color.b,
                                                   q.color.a,
                                                   q.uv.x,
                                                   q.uv.y,
                                                   q.uv.z,
                                                   q.uv.w,
                                                   method,
                                                   std::clamp(q.fillAmount, 0.0f, 1.0f),
                                                   static_cast<float>(q.fillOrigin),
                                                   q.fillClockwise ? 1.0f : 0.0f,
                                                   effects.x,
                                                   effects.y,
                                                   effects.z,
                                                   effects.w,
                                                   width,
                                                   height});
        }
    }
    if (batches.empty()) return;

    glBindVertexArray(uiVao_);
    boundVao_ = uiVao_;
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(float)),
                 uiVertices_.data(), GL_STREAM_DRAW);
    if (quads > uiIndexCapacity_) {
        uiIndexCapacity_ = std::max(quads, uiIndexCapacity_ * 2);
        std::vector<uint32_t> indices;
        indices.reserve(uiIndexCapacity_ * 6);
        for (uint32_t i = 0; i < uiIndexCapacity_; ++i) {
            const uint32_t b = i * 4;
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    static_assert(kUiFloatsPerVertex == 22, "the UI vertex layout in Init matches");

    glViewport(0, 0, size_.x, size_.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    boundCull_ = 0;
    glEnable(GL_BLEND);
    // Premultiplied, so the glow can add light; the picture's alpha stays 1.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(uiProgram_);
    boundProgram_ = uiProgram_;
    glUniform2f(uiScreen_, static_cast<float>(size_.x), static_cast<float>(size_.y));
    glUniform1f(uiTime_, static_cast<float>(std::fmod(frame.time, 3600.0)));
    glActiveTexture(GL_TEXTURE0);
    for (const UiBatch& batch : batches) {
        if (batch.scissor.z < 0) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            glEnable(GL_SCISSOR_TEST);
            glScissor(batch.scissor.x, batch.scissor.y, batch.scissor.z, batch.scissor.w);
        }
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(batch.firstQuad * 6 * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

} // namespace kt::gl
