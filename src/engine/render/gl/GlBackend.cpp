#include "engine/render/gl/GlBackend.h"

#include <epoxy/gl.h>

namespace kt {

namespace {

// Clears each camera's viewport to its colour: the first light of the window until the full back end lands.
class GlClearBackend final : public RenderBackend {
public:
    std::string name() const override { return "gl"; }
    void Draw(const RenderFrame& frame) override {
        glViewport(0, 0, frame.drawableSize.x, frame.drawableSize.y);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        for (const CameraView& camera : frame.cameras) {
            glScissor(camera.viewport.x, camera.viewport.y, camera.viewport.z, camera.viewport.w);
            const Color c = camera.drawSky ? frame.environment.skyHorizon : camera.clearColor;
            glClearColor(c.r, c.g, c.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        size_ = frame.drawableSize;
    }
    bool ReadPixels(Image& out) override {
        if (size_.x <= 0 || size_.y <= 0) return false;
        out = Image(size_.x, size_.y);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
        // GL rows run bottom to top.
        const size_t row = static_cast<size_t>(size_.x) * 4;
        for (int y = 0; y < size_.y / 2; ++y)
            std::swap_ranges(out.rgba.begin() + static_cast<long>(y * row), out.rgba.begin() + static_cast<long>((y + 1) * row),
                             out.rgba.begin() + static_cast<long>((size_.y - 1 - y) * row));
        return true;
    }

private:
    glm::ivec2 size_{0, 0};
};

} // namespace

std::unique_ptr<RenderBackend> CreateGlBackend(std::string& error) {
    if (epoxy_gl_version() < 30 && !(epoxy_is_desktop_gl() == 0 && epoxy_gl_version() >= 30)) {
        error = "OpenGL 3.3 core or GLES 3.0 is needed; this context offers version " + std::to_string(epoxy_gl_version());
        return nullptr;
    }
    return std::make_unique<GlClearBackend>();
}

} // namespace kt
