// Setting up the back end and fitting the sun's shadow volume.
#include "GlTestContext.h"

#include "engine/render/RenderMath.h"
#include "engine/render/gl/GlShaders.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include <vector>

namespace kt::test {
namespace {

// Two independent checks of the renderer's foundations. The first feeds a faulty fragment shader
// to the real driver and expects program 0 plus a message naming shader and stage, then builds the
// whole back end on the same context; it is skipped without GL. The second is plain matrix
// arithmetic: it fits the shadow volume for several cameras, tests that the visible slice is
// covered, then nudges the camera and measures how far the map slid.
TEST(GlBackend, ShaderThatDoesNotCompileIsNamedInTheError) {
    KT_REQUIRE_GL(context);
    const gl::ShaderSource broken{"Broken", "", gl::kShadowShader.vertex,
                                  "void main() { undeclared = 1.0; }"};
    std::string error;
    EXPECT_EQ(gl::BuildProgram(broken, gl::GlslHeader(context->gles()), error), 0u);
    EXPECT_NE(error.find("shader 'Broken' (fragment stage) does not compile"), std::string::npos) << error;
    // The real ones all build on this driver.
    EXPECT_TRUE(context->MakeBackend());
}

// Built together, the programs are asked back only after all were handed over: a broken one among
// good ones is named (the first broken one, whichever stage), and none is kept.
TEST(GlBackend, ProgramsBuiltTogetherNameTheFirstBrokenOneAndKeepNone) {
    KT_REQUIRE_GL(context);
    const gl::ShaderSource brokenFragment{"BrokenFragment", "", gl::kShadowShader.vertex,
                                          "void main() { undeclared = 1.0; }"};
    const gl::ShaderSource brokenVertex{"BrokenVertex", "", "void main() { gl_Position = nothing; }",
                                        gl::kShadowShader.fragment};
    struct Case {
        std::vector<const gl::ShaderSource*> sources;
        const char* expected; // empty: all build
    };
    const Case cases[] = {
        {{&gl::kLitShader, &gl::kSkyShader, &gl::kUiShader}, ""},
        {{&gl::kLitShader, &brokenFragment, &gl::kUiShader, &brokenVertex},
         "shader 'BrokenFragment' (fragment stage) does not compile"},
        {{&brokenVertex, &gl::kSkyShader}, "shader 'BrokenVertex' (vertex stage) does not compile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<GLuint> programs(c.sources.size(), 0);
        std::string error;
        const bool built = gl::BuildPrograms(c.sources, gl::GlslHeader(context->gles()), programs, error);
        EXPECT_EQ(built, *c.expected == '\0');
        for (GLuint program : programs)
            EXPECT_EQ(program != 0, built);
        if (!built) {
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        }
        for (GLuint program : programs)
            if (program) glDeleteProgram(program);
    }
}

TEST(ShadowVolume, HoldsTheViewOutToTheShadowDistanceAndMovesInWholeTexels) {
    struct Case {
        glm::vec3 eye, target, sun;
    };
    const Case cases[] = {
        {{0, 2, -5}, {0, 1, 10}, {0.3f, -1, 0.2f}},
        {{10, 30, 4}, {0, 0, 0}, {0, -1, 0}},    // looking down, sun straight down
        {{-3, 1, 2}, {5, 1, 2}, {-1, -0.2f, 0}}, // low evening sun
    };
    const float distance = 40.0f, nearPlane = 0.3f, farPlane = 1000.0f;
    const int mapSize = 2048;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eye.x << "," << c.eye.y << "," << c.eye.z);
        // The view line must not be parallel to the up vector. The steep second case stays valid
        // because its eye is offset sideways from the target.
        const glm::mat4 view = glm::lookAtLH(c.eye, c.target, glm::vec3(0, 1, 0));
        const glm::mat4 projection =
            glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, nearPlane, farPlane);
        const ShadowVolume volume = FitShadowVolume(view, projection, nearPlane, farPlane,
                                                    glm::normalize(c.sun), distance, mapSize, 60.0f);
        // Every point of the view slice lands inside the shadow map's box.
        const glm::mat4 inverse = glm::inverse(projection * view);
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                for (float z : {-1.0f, 1.0f}) {
                    // Takes a corner of the clip cube, where z runs from -1 to 1, back to world
                    // space; the division by w below undoes the perspective.
                    glm::vec4 p = inverse * glm::vec4(x, y, z, 1.0f);
                    glm::vec3 corner = glm::vec3(p) / p.w;
                    // Far corners lie on the 1000 m far plane, well past the shadows. They are
                    // pulled back along their ray to 39.2 m from the eye (40 * 0.98), just inside
                    // the shadow distance.
                    if (z > 0) corner = c.eye + glm::normalize(corner - c.eye) * distance * 0.98f;
                    const glm::vec4 s = volume.viewProjection * glm::vec4(corner, 1.0f);
                    // Compared without dividing by w, which fits a directional light's
                    // orthographic projection, where w stays 1.
                    for (int axis = 0; axis < 3; ++axis)
                        EXPECT_LE(std::abs(s[axis]), 1.0f) << axis;
                }
        // Moving the eye a little shifts the map by whole texels (or not at all): still shadows do not crawl.
        const glm::mat4 moved =
            glm::lookAtLH(c.eye + glm::vec3(0.013f, 0.007f, 0.011f),
                          c.target + glm::vec3(0.013f, 0.007f, 0.011f), glm::vec3(0, 1, 0));
        const ShadowVolume next = FitShadowVolume(moved, projection, nearPlane, farPlane,
                                                  glm::normalize(c.sun), distance, mapSize, 60.0f);
        // The radius sets how much world a texel covers, so shifts can be counted in texels only
        // if it is unchanged.
        ASSERT_FLOAT_EQ(next.radius, volume.radius);
        const glm::vec4 a = volume.viewProjection * glm::vec4(0, 0, 0, 1),
                        b = next.viewProjection * glm::vec4(0, 0, 0, 1);
        // Only x and y are tied to the texel grid; depth may shift freely.
        for (int axis = 0; axis < 2; ++axis) {
            // Clip space is 2 wide across 2048 texels, so a difference of 1/1024 is one texel.
            const float texels = (b[axis] - a[axis]) * 0.5f * static_cast<float>(mapSize);
            EXPECT_NEAR(texels, std::round(texels), 0.02f) << axis;
        }
    }
}

} // namespace
} // namespace kt::test
