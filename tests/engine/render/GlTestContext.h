// A real GL context for the drawing tests: SDL's offscreen video driver (Mesa's llvmpipe, no display
// needed), a hidden window with an OpenGL 3.3 core context, or GLES 3.0 when that fails. Made once
// per test process and kept; tests skip with the reason when neither can be had. KT_TEST_GL=es asks
// for GLES first.
#pragma once

#include "engine/render/RenderBackend.h"
#include "engine/render/gl/GlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace kt::test {

class GlTestContext {
public:
    // The shared context made current, or nullptr with `why` set.
    static GlTestContext* Get(std::string& why) {
        static GlTestContext context;
        if (!context.ok_) {
            why = context.why_;
            return nullptr;
        }
        SDL_GL_MakeCurrent(context.window_, context.gl_);
        return &context;
    }

    // A fresh back end on the shared context (fresh GPU caches for each test).
    std::unique_ptr<RenderBackend> MakeBackend(const GlBackendOptions& options = {}) {
        std::string error;
        auto backend = CreateGlBackend(error, options);
        EXPECT_TRUE(backend) << error;
        return backend;
    }

    bool gles() const { return gles_; }

private:
    GlTestContext() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why_ = std::string("no SDL video: ") + SDL_GetError();
            return;
        }
        // KT_TEST_GL=es tries GLES first, to run the same tests on the phones' API.
        const char* prefer = std::getenv("KT_TEST_GL");
        const bool esFirst = prefer && std::string(prefer) == "es";
        if ((esFirst && Try(SDL_GL_CONTEXT_PROFILE_ES, 3, 0)) || Try(SDL_GL_CONTEXT_PROFILE_CORE, 3, 3) ||
            Try(SDL_GL_CONTEXT_PROFILE_ES, 3, 0)) {
            ok_ = true;
            return;
        }
        why_ = std::string("no OpenGL 3.3 or GLES 3.0 context: ") + SDL_GetError();
    }

    bool Try(int profile, int major, int minor) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow("kt render test", 0, 0, 320, 240, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return false;
        gl_ = SDL_GL_CreateContext(window_);
        if (!gl_) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            return false;
        }
        gles_ = profile == SDL_GL_CONTEXT_PROFILE_ES;
        return true;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool ok_ = false;
    bool gles_ = false;
    std::string why_;
};

// In a test body: the context, or skip.
#define KT_REQUIRE_GL(context)                                                                               \
    std::string kt_gl_why;                                                                                   \
    ::kt::test::GlTestContext* context = ::kt::test::GlTestContext::Get(kt_gl_why);                          \
    if (!context) GTEST_SKIP() << kt_gl_why

} // namespace kt::test
