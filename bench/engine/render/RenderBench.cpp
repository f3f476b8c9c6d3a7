// Drawing cost at 1280x720 on this machine's GL (Mesa llvmpipe, offscreen: no display needed).
//
// BM_SceneFrame_EngineVsBareLoop draws, in one run, (a) a whole engine frame of a scene through the
// renderer and the GL back end, and (b) the floor: a bare loop that draws the same meshes with the
// same programs, with every matrix, uniform and visibility worked out beforehand and nothing of the
// engine around it. It reports both frame times and their ratio (the park's frame should stay within
// 1.25x the floor), and the back end's frame drawn without the sun's shadow (the shadow's share). The
// scene is a synthetic park of about 40,000 triangles, or the scene named by
// $KICKTURN_RENDER_BENCH_SCENE (loaded from the content folder). $KICKTURN_RENDER_BENCH_GHOST names a
// ghost track (`kickturn sim --ghost-track FILE`) to add as a ghost, held at
// $KICKTURN_RENDER_BENCH_GHOST_AT seconds of its ride (default 2), so that both loops draw it.
//
// BM_LitTriangles measures raw throughput: N lit triangles in view, with and without the sun's shadow.
// Every timed frame ends with glFinish, since llvmpipe rasterises when the frame is flushed.
#include "app/ghost/GhostTrackFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/FixedStepInterpolation.h"
#include "engine/render/Light.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/RenderMath.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/presentation/ghost/GhostPuppet.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kt {
namespace {

// Draws scenes through the whole engine and, for one benchmark, also through a hand-written GL
// loop fed with a copy of the engine's last frame. BenchContext must exist first, as the GL back
// end, the uploads and the bare loop work on its current context. A DrawingEngine then joins an
// engine to the back end, a builder or a scene file fills the world, and a few untimed frames keep
// the uploads out of the figures. Results come out as counters, timed by hand in the comparison
// and by the library in the triangle benchmark.
constexpr int kWidth = 1280, kHeight = 720;

// One hidden 1280x720 window with a GL 3.3 core (or GLES 3.0) context for the whole run.
struct BenchContext {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool gles = false;
    std::string why;

    // Made on the first call and kept for the process. Whoever calls must test ok() before using
    // GL; if it is false, why holds the reason for the skip message.
    static BenchContext& Get() {
        static BenchContext context;
        return context;
    }
    bool ok() const { return gl != nullptr; }

private:
    BenchContext() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0); // a display given by the caller (Xvfb) is kept
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = SDL_GetError();
            return;
        }
        // Desktop core 3.3 is tried first, then GLES 3.0. The attributes take effect when a window
        // is created, so a window whose context failed is destroyed and the next profile gets a
        // new one.
        for (int profile : {int(SDL_GL_CONTEXT_PROFILE_CORE), int(SDL_GL_CONTEXT_PROFILE_ES)}) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, profile == SDL_GL_CONTEXT_PROFILE_CORE ? 3 : 0);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            window = SDL_CreateWindow("kt render bench", 0, 0, kWidth, kHeight,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (window && (gl = SDL_GL_CreateContext(window))) {
                gles = profile == SDL_GL_CONTEXT_PROFILE_ES;
                return;
            }
            if (window) SDL_DestroyWindow(window);
            window = nullptr;
        }
        why = std::string("no GL context: ") + SDL_GetError();
    }
};

EngineOptions Options() {
    EngineOptions options;
    options.inMemorySettings = true;
    return options;
}

// Falls back to a plain Lit material when the named one cannot be loaded, so the benchmark still
// runs without it.
MaterialPtr Named(const char* name) {
    auto material = LoadMaterial(name);
    return material ? material.value() : std::make_shared<Material>("Lit");
}

// Parents before it sets the local position, so the position is read in the parent's space;
// without a parent it is a world position.
MeshRenderer* Place(MeshPtr mesh, MaterialPtr material, glm::vec3 position, Transform* parent = nullptr) {
    GameObject* object = GameObject::Create("Part");
    if (parent) object->transform().SetParent(parent);
    object->transform().SetLocalPosition(position);
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->material = std::move(material);
    return renderer;
}

void AddCameraSunAndSky() {
    GameObject* camera = GameObject::Create("Camera");
    camera->SetTag("MainCamera");
    // Looks along +z, tilted down by atan(0.12), about 7 degrees; the builders place their objects
    // in front of it, at larger z.
    camera->transform().SetPositionAndRotation({0, 4, -18}, LookRotation(glm::vec3(0, -0.12f, 1)));
    camera->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(LookRotation(glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f))));
    sun->AddComponent<Light>();
    GameObject::Create("Environment")->AddComponent<RenderSettings>();
}

// A park-like set: a ground slab, ledges, rails, banks of posts and round obstacles spread in front
// of the camera, and a rider of capsules under a fixed-step interpolation, about `triangles` in all.
void BuildSyntheticPark(long triangles) {
    AddCameraSunAndSky();
    auto ground = std::make_shared<Mesh>();
    MeshBuilder::Plane(*ground, {120, 120}, Color::White);
    ground->MarkChanged();
    Place(ground, Named("Concrete"), {0, 0, 20})->castShadows = false;

    auto rider = GameObject::Create("Rider");
    rider->transform().SetPosition({0, 0, -6});
    rider->AddComponent<FixedStepInterpolation>();
    const char* riderMaterials[] = {"Skin", "Cloth", "Cloth", "Grip"};
    long total = static_cast<long>(ground->triangleCount());
    for (int i = 0; i < 16; ++i) {
        auto part = std::make_shared<Mesh>();
        MeshBuilder::Capsule(*part, 0.09f, 0.5f, 16, Color::White);
        part->MarkChanged();
        total += static_cast<long>(part->triangleCount());
        // Sixteen capsules in a 4 x 4 grid: part 6 has column 2 and row 1, so it sits at x = 0.1,
        // y = 0.4 relative to the rider.
        Place(part, Named(riderMaterials[i % 4]),
              {0.15f * static_cast<float>(i % 4) - 0.2f, 0.3f + 0.1f * static_cast<float>(i / 4), 0},
              &rider->transform());
    }

    const char* propMaterials[] = {"Concrete", "Metal", "Wood", "Paint"};
    // Adds props until the running total, which already holds the ground and the rider, reaches
    // the target, so the result overshoots by less than one prop. The same i % 4 picks shape and
    // material: boxes are Concrete, tubes Metal, cylinders Wood, spheres Paint.
    for (int i = 0; total < triangles; ++i) {
        auto mesh = std::make_shared<Mesh>();
        switch (i % 4) {
        case 0: MeshBuilder::Box(*mesh, {3, 0.5f, 0.8f}, Color::White); break;
        case 1:
            MeshBuilder::Tube(*mesh, {{-2, 0.6f, 0}, {0, 0.7f, 0.3f}, {2, 0.6f, 0}}, 0.04f, 12, Color::White);
            break;
        case 2: MeshBuilder::Cylinder(*mesh, 0.3f, 1.5f, 24, Color::White); break;
        default: MeshBuilder::Sphere(*mesh, 0.8f, 24, 16, Color::White); break;
        }
        mesh->MarkChanged();
        total += static_cast<long>(mesh->triangleCount());
        // Scatters the props without random numbers over 13 columns (x from -24 to 24) and 17 rows
        // (z from -4 to 52). Prop 1 lands at x = 4, z = 13.5. As 13 and 17 share no factor, a
        // place is used again only after 221 props.
        const float x = -24.0f + static_cast<float>((i * 7) % 13) * 4.0f;
        const float z = -4.0f + static_cast<float>((i * 5) % 17) * 3.5f;
        Place(mesh, Named(propMaterials[i % 4]), {x, 0.5f, z});
    }
}

// `triangles` lit triangles in view: rows of spheres of 768 triangles each.
void BuildTriangleField(long triangles, bool shadows) {
    AddCameraSunAndSky();
    for (Light* light : Engine::Current().world().FindObjectsOfType<Light>())
        light->shadows = shadows;
    auto ground = std::make_shared<Mesh>();
    MeshBuilder::Plane(*ground, {120, 120}, Color::White);
    ground->MarkChanged();
    Place(ground, Named("Grass"), {0, 0, 20})->castShadows = false;
    auto sphere = std::make_shared<Mesh>();
    MeshBuilder::Sphere(*sphere, 0.5f, 24, 16, Color::White);
    sphere->MarkChanged();
    // Rounds down: 50,000 / 768 gives 65 spheres and 200,000 / 768 gives 260. They share one mesh,
    // and the ground's triangles come on top.
    const long count = triangles / static_cast<long>(sphere->triangleCount());
    for (long i = 0; i < count; ++i)
        Place(sphere, Named("Paint"),
              {-12.0f + static_cast<float>(i % 25), 0.5f, static_cast<float>(i / 25) * 1.2f});
}

// The floor: the frame's opaque items, culled and sorted once, drawn with the back end's programs, then
// its translucent ones, far to near, blended.
class BareLoop {
public:
    // Does the work that DrawFrame is to be free of: it builds the programs, uploads the meshes,
    // tests bounds against the camera and the shadow volume, and sorts. The frame is kept by
    // reference and must outlive this object; it needs at least one camera, as at(0) throws
    // otherwise. The results hold for this one frame, so a later change of scene or camera is not
    // seen.
    BareLoop(const RenderFrame& frame, bool gles) : frame_(frame) {
        std::string error;
        const std::string header = gl::GlslHeader(gles);
        lit_ = gl::BuildProgram(gl::kLitShader, header, error);
        unlit_ = gl::BuildProgram(gl::kUnlitShader, header, error);
        shadow_ = gl::BuildProgram(gl::kShadowShader, header, error);
        sky_ = gl::BuildProgram(gl::kSkyShader, header, error);

        glGenVertexArrays(1, &emptyVao_);
        // One white texel is bound as the main texture for the draws, so material textures are not
        // sampled. The minifying filter must be set: the default one expects mipmaps, and without
        // them the texture would be incomplete.
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        MakeShadowMap();
        const CameraView& camera = frame.cameras.at(0);
        const Frustum view = Frustum::FromMatrix(camera.projection * camera.view);
        // The 2048 here is the shadow map's side and recurs in its texture, viewport and texel
        // size; the 60 recurs in u_shadowParams. Changing one place alone would make the shadow
        // look-up disagree with the map.
        volume_ = FitShadowVolume(camera.view, camera.projection, camera.nearPlane, camera.farPlane,
                                  frame.sun.direction, std::min(frame.sun.shadowDistance, camera.farPlane),
                                  2048, 60.0f);
        const Frustum shadowView = Frustum::FromMatrix(volume_.viewProjection);
        std::map<const Mesh*, size_t> uploaded;
        for (const DrawItem& item : frame.items) {
            if (item.mesh->indices.empty()) continue;
            // The map stores an index into meshes_. A mesh seen for the first time gets the next
            // slot and is uploaded; items that share it reuse the buffers.
            auto [at, added] = uploaded.try_emplace(item.mesh, meshes_.size());
            if (added) {
                meshes_.emplace_back();
                gl::UploadMesh(*item.mesh, meshes_.back());
            }
            const Aabb box = WorldBounds(item.mesh->bounds(), item.model);
            // The inverse transpose keeps normals at right angles to the surface under uneven
            // scale. Visibility and casting are tested separately, because an object outside the
            // camera's view can still throw a shadow into it.
            Draw d{&meshes_[at->second],
                   item.model,
                   glm::transpose(glm::inverse(glm::mat3(item.model))),
                   item.material->GetColor("_Color"),
                   item.material->shader == "Lit",
                   view.Intersects(box),
                   frame.sun.shadows && item.castShadows && shadowView.Intersects(box)};
            // Translucent items go to a list of their own and cast no shadow. Their distance is
            // taken from the centre of the bounds, so large or crossing surfaces are ordered by
            // that one point.
            if (item.material->transparent()) {
                d.casts = false;
                d.additive = item.material->shader == "Additive";
                d.distance = glm::length(box.center - camera.position);
                blended_.push_back(d);
                continue;
            }
            draws_.push_back(d);
        }
        // Lit draws come first, so the program changes at most once between draws; the stable sort
        // keeps the frame's order within each group.
        std::stable_sort(draws_.begin(), draws_.end(),
                         [](const Draw& a, const Draw& b) { return a.lit > b.lit; });
        // Blending builds on what is already in the framebuffer, so distances of 5, 30 and 12 are
        // drawn as 30, 12, 5.
        std::stable_sort(blended_.begin(), blended_.end(),
                         [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
    }
    ~BareLoop() {
        for (auto& mesh : meshes_)
            gl::FreeMesh(mesh);
        for (GLuint program : {lit_, unlit_, shadow_, sky_})
            glDeleteProgram(program);
        glDeleteVertexArrays(1, &emptyVao_);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &depth_);
        glDeleteTextures(1, &white_);
    }

    // Runs the shadow, opaque, sky and blended passes in that order. The last two test depth
    // without writing it, so the opaque draws must have filled the depth buffer before them. No
    // swap and no glFinish happen here; the caller waits for the drawing when it wants a time.
    void DrawFrame() {
        const CameraView& camera = frame_.cameras.at(0);
        if (frame_.sun.shadows) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
            glViewport(0, 0, 2048, 2048);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes the stored depth away from the light, by slope and by a constant, so that lit
            // surfaces do not shadow themselves.
            glPolygonOffset(1.5f, 2.0f);
            glUseProgram(shadow_);
            glUniformMatrix4fv(glGetUniformLocation(shadow_, "u_viewProjection"), 1, GL_FALSE,
                               glm::value_ptr(volume_.viewProjection));
            const GLint model = glGetUniformLocation(shadow_, "u_model");
            for (const Draw& d : draws_) {
                if (!d.casts) continue;
                glBindVertexArray(d.mesh->vao);
                glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(d.model));
                glDrawElements(GL_TRIANGLES, d.mesh->indexCount, d.mesh->indexType, nullptr);
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.5f, 0.6f, 0.7f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glDepthFunc(GL_LESS);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, depth_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, white_);
        const glm::mat4 viewProjection = camera.projection * camera.view;
        // Takes clip space from -1..1 to the 0..1 of texture coordinates and depth: -1 becomes 0.5
        // - 0.5 = 0 and 1 becomes 0.5 + 0.5 = 1.
        const glm::mat4 shadowMatrix =
            glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)), glm::vec3(0.5f)) *
            volume_.viewProjection;
        GLuint bound = 0;
        GLint model = -1, normal = -1, color = -1;
        for (const Draw& d : draws_) {
            if (!d.visible) continue;
            const GLuint program = d.lit ? lit_ : unlit_;
            // Uniforms belong to a program, so the per-frame ones are set again at a switch and
            // the per-draw locations are looked up anew.
            if (program != bound) {
                bound = program;
                glUseProgram(program);
                glUniform1i(glGetUniformLocation(program, "u_mainTex"), 0);
                glUniform1i(glGetUniformLocation(program, "u_shadowMap"), 1);
                glUniformMatrix4fv(glGetUniformLocation(program, "u_viewProjection"), 1, GL_FALSE,
                                   glm::value_ptr(viewProjection));
                glUniform3fv(glGetUniformLocation(program, "u_cameraPosition"), 1,
                             glm::value_ptr(camera.position));
                // Start, inverse range and on/off switch: a fog from 50 to 250 m passes 1 / 200 =
                // 0.005 per metre.
                glUniform4f(glGetUniformLocation(program, "u_fog"), frame_.environment.fogStart,
                            1.0f / (frame_.environment.fogEnd - frame_.environment.fogStart),
                            frame_.environment.fog ? 1.0f : 0.0f, 0.0f);
                glUniform3f(glGetUniformLocation(program, "u_toSun"), -frame_.sun.direction.x,
                            -frame_.sun.direction.y, -frame_.sun.direction.z);
                // Sun colour, ambient and surface are fixed numbers, not the frame's, so the
                // colours need not match the engine's picture.
                glUniform3f(glGetUniformLocation(program, "u_sunColor"), 1, 1, 1);
                glUniform3f(glGetUniformLocation(program, "u_ambient"), 0.4f, 0.4f, 0.45f);
                glUniform2f(glGetUniformLocation(program, "u_surface"), 0.3f, 0.0f);
                glUniformMatrix4fv(glGetUniformLocation(program, "u_shadowMatrix"), 1, GL_FALSE,
                                   glm::value_ptr(shadowMatrix));
                // Holds the on/off switch, the metres one texel covers, the texel size in texture
                // space, and half a texel divided by 2 * radius + 60: with 0.05 m texels and a
                // radius of 50 m that is 0.025 / 160, about 0.00016.
                glUniform4f(glGetUniformLocation(program, "u_shadowParams"), frame_.sun.shadows ? 1.0f : 0.0f,
                            volume_.texelMetres, 1.0f / 2048.0f,
                            0.5f * volume_.texelMetres / (2.0f * volume_.radius + 60.0f));
                model = glGetUniformLocation(program, "u_model");
                normal = glGetUniformLocation(program, "u_normalMatrix");
                color = glGetUniformLocation(program, "u_color");
            }
            glBindVertexArray(d.mesh->vao);
            glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(d.model));
            if (normal >= 0) glUniformMatrix3fv(normal, 1, GL_FALSE, glm::value_ptr(d.normal));
            glUniform4f(color, d.color.r, d.color.g, d.color.b, d.color.a);
            glDrawElements(GL_TRIANGLES, d.mesh->indexCount, d.mesh->indexType, nullptr);
        }
        // The sky behind it all, as the back end draws it.
        glDisable(GL_CULL_FACE);
        glUseProgram(sky_);
        // The depth buffer was cleared to 1, so a sky drawn at the far plane passes with LEQUAL
        // and would fail with LESS. Depth writes stay off until the end of the frame.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        // Dropping the view's translation leaves the rotation alone, so the sky does not shift as
        // the camera moves.
        const glm::mat4 inverse = glm::inverse(camera.projection * glm::mat4(glm::mat3(camera.view)));
        glUniformMatrix4fv(glGetUniformLocation(sky_, "u_inverseViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(inverse));
        // A core profile refuses to draw without a vertex array bound, even when, as here, the
        // triangle takes no attributes.
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        if (!blended_.empty()) {
            glEnable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            // Translucent draws all use the unlit program, whatever their material's shader.
            glUseProgram(unlit_);
            glUniform1i(glGetUniformLocation(unlit_, "u_mainTex"), 0);
            glUniformMatrix4fv(glGetUniformLocation(unlit_, "u_viewProjection"), 1, GL_FALSE,
                               glm::value_ptr(viewProjection));
            glUniform3fv(glGetUniformLocation(unlit_, "u_cameraPosition"), 1,
                         glm::value_ptr(camera.position));
            glUniform4f(glGetUniformLocation(unlit_, "u_fog"), frame_.environment.fogStart,
                        1.0f / (frame_.environment.fogEnd - frame_.environment.fogStart),
                        frame_.environment.fog ? 1.0f : 0.0f, 0.0f);
            const GLint blendModel = glGetUniformLocation(unlit_, "u_model");
            const GLint blendColor = glGetUniformLocation(unlit_, "u_color");
            for (const Draw& d : blended_) {
                if (!d.visible) continue;
                // Additive adds to the background: at alpha 0.25 the result is 0.25 of the source
                // plus the whole background, otherwise plus 0.75 of it. The alpha factors ZERO and
                // ONE leave the framebuffer's alpha as it was.
                if (d.additive)
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                else
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
                glBindVertexArray(d.mesh->vao);
                glUniformMatrix4fv(blendModel, 1, GL_FALSE, glm::value_ptr(d.model));
                glUniform4f(blendColor, d.color.r, d.color.g, d.color.b, d.color.a);
                glDrawElements(GL_TRIANGLES, d.mesh->indexCount, d.mesh->indexType, nullptr);
            }
            glDisable(GL_BLEND);
        }
        // Put back because glClear obeys the depth mask: a following frame without a shadow pass
        // does not set the mask itself, and its depth clear would do nothing.
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

private:
    struct Draw {
        const gl::GpuMesh* mesh;
        glm::mat4 model;
        glm::mat3 normal;
        Color color;
        bool lit, visible, casts;
        bool additive = false;
        float distance = 0.0f;
    };
    void MakeShadowMap() {
        glGenTextures(1, &depth_);
        glBindTexture(GL_TEXTURE_2D, depth_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 2048, 2048, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Makes look-ups compare a reference depth with the stored one; with linear filtering the
        // result can be blended from neighbouring comparisons, which softens the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    const RenderFrame& frame_;
    GLuint lit_ = 0, unlit_ = 0, shadow_ = 0, sky_ = 0, emptyVao_ = 0, fbo_ = 0, depth_ = 0, white_ = 0;
    ShadowVolume volume_;
    std::deque<gl::GpuMesh> meshes_; // stable addresses: draws point into it
    std::vector<Draw> draws_;
    std::vector<Draw> blended_;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// An engine drawing into the bench window through the GL back end.
struct DrawingEngine {
    Engine engine{Options()};
    Renderer& renderer = engine.Service<Renderer>();
    // Reports failure through ok and why, as a constructor returns nothing. The GL context must be
    // current by then, and ok has to be tested before a frame is drawn.
    explicit DrawingEngine(bool& ok, std::string& why) {
        std::string error;
        auto backend = CreateGlBackend(error);
        ok = backend != nullptr;
        why = error;
        renderer.SetBackend(std::move(backend));
        renderer.SetDrawableSize({kWidth, kHeight});
    }
};

// Runs four timed draws per iteration, so the time the library prints covers them together; the
// figures to read are the counters.
void BM_SceneFrame_EngineVsBareLoop(benchmark::State& state) {
    BenchContext& context = BenchContext::Get();
    if (!context.ok()) return state.SkipWithError(context.why.c_str());
    bool ok = false;
    std::string why;
    DrawingEngine d(ok, why);
    if (!ok) return state.SkipWithError(why.c_str());
    if (const char* scene = std::getenv("KICKTURN_RENDER_BENCH_SCENE"); scene && *scene) {
        if (auto loaded = d.engine.scenes().LoadNow(scene); !loaded)
            return state.SkipWithError(loaded.error().message.c_str());
    } else {
        BuildSyntheticPark(40000);
    }
    GhostPuppet* ghost = nullptr;
    double ghostAt = 2.0;
    if (const char* file = std::getenv("KICKTURN_RENDER_BENCH_GHOST"); file && *file) {
        Result<GhostTrack> track = LoadGhostTrack(file);
        if (!track) return state.SkipWithError(track.error().message.c_str());
        if (const char* at = std::getenv("KICKTURN_RENDER_BENCH_GHOST_AT"); at && *at)
            ghostAt = std::atof(at);
        ghost = GameObject::Create("Ghost")->AddComponent<GhostPuppet>();
        if (!ghost->SetTrack(std::make_shared<const GhostTrack>(std::move(track).value())))
            return state.SkipWithError("the ghost track does not fit its body");
    }
    // Holds the ghost at one moment of its ride through the coming frame.
    const auto holdGhost = [&] {
        // The coming frame moves the clock on by 1/60 s, so the start is set for the ghost's age
        // to come out at ghostAt: at a frame time of 5 s with ghostAt 2, levelStart becomes about
        // 3.017, and in the frame at about 5.017 the age is 2.
        if (ghost) ghost->levelStart = Time::frameTime() + 1.0 / 60.0 - ghostAt;
    };
    for (int i = 0; i < 3; ++i) {
        holdGhost();
        d.engine.Frame(1.0 / 60.0); // uploads, first steps
    }
    glFinish();
    if (d.renderer.lastFrame().cameras.empty()) return state.SkipWithError("the scene has no camera");
    // A copy, because the engine frames in the timed loop replace lastFrame, while the bare loop
    // and the back end keep redrawing this one.
    const RenderFrame snapshot = d.renderer.lastFrame();
    BareLoop bare(snapshot, context.gles);
    bare.DrawFrame();
    glFinish();

    if (std::getenv("KT_DUMP")) {
        Image a, b;
        d.renderer.backend().Draw(snapshot);
        d.renderer.backend().ReadPixels(a);
        bare.DrawFrame();
        glFinish();
        b = Image(kWidth, kHeight);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, b.rgba.data());
        // glReadPixels delivers the bottom row first; swapping row 0 with 719, 1 with 718 and so
        // on up to the middle turns the picture upright.
        for (int y = 0; y < kHeight / 2; ++y)
            std::swap_ranges(b.pixel(0, y), b.pixel(0, y + 1), b.pixel(0, kHeight - 1 - y));
        std::string e;
        SavePng(a, "/tmp/kt_backend.png", e);
        SavePng(b, "/tmp/kt_bare.png", e);
    }
    // The same frame without the sun's shadow: what the shadow pass and the receivers' look-ups cost.
    RenderFrame unshadowed = snapshot;
    unshadowed.sun.shadows = false;
    double engineMs = 0.0, backendMs = 0.0, bareMs = 0.0, unshadowedMs = 0.0;
    for (auto _ : state) {
        // The unshadowed frame first, so that the back end's statistics are the whole frame's.
        auto start = std::chrono::steady_clock::now();
        d.renderer.backend().Draw(unshadowed);
        glFinish();
        holdGhost();
        auto unshadowedDone = std::chrono::steady_clock::now();
        d.engine.Frame(1.0 / 60.0);
        glFinish();
        auto engineDone = std::chrono::steady_clock::now();
        d.renderer.backend().Draw(snapshot); // the same frame, without building it
        glFinish();
        auto backendDone = std::chrono::steady_clock::now();
        bare.DrawFrame();
        glFinish();
        auto end = std::chrono::steady_clock::now();
        unshadowedMs += Milliseconds(unshadowedDone - start);
        engineMs += Milliseconds(engineDone - unshadowedDone);
        backendMs += Milliseconds(backendDone - engineDone);
        bareMs += Milliseconds(end - backendDone);
    }
    const double n = static_cast<double>(state.iterations());
    // These are the figures of the last back end draw, which is the snapshot as the engine built
    // it.
    const RenderStats stats = d.renderer.backend().stats();
    state.counters["engine_ms"] = engineMs / n;
    state.counters["backend_ms"] = backendMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = engineMs / std::max(bareMs, 1e-9);
    state.counters["unshadowed_ms"] = unshadowedMs / n;
    // The share of the back end's frame that the shadow costs.
    state.counters["shadow_share"] = 1.0 - unshadowedMs / std::max(backendMs, 1e-9);
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["draws"] = stats.drawCalls;
    state.counters["casters"] = stats.shadowCasters;
    state.counters["ghost_shown"] = ghost && ghost->showing() ? 1 : 0;
}
// Real time is used because llvmpipe rasterises on worker threads, whose work the main thread's
// CPU time leaves out.
BENCHMARK(BM_SceneFrame_EngineVsBareLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Args: triangles, shadows (0 or 1).
void BM_LitTriangles(benchmark::State& state) {
    BenchContext& context = BenchContext::Get();
    if (!context.ok()) return state.SkipWithError(context.why.c_str());
    bool ok = false;
    std::string why;
    DrawingEngine d(ok, why);
    if (!ok) return state.SkipWithError(why.c_str());
    BuildTriangleField(state.range(0), state.range(1) != 0);
    for (int i = 0; i < 3; ++i)
        d.engine.Frame(1.0 / 60.0);
    glFinish();
    for (auto _ : state) {
        d.engine.Frame(1.0 / 60.0);
        glFinish();
    }
    const RenderStats stats = d.renderer.backend().stats();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["casters"] = stats.shadowCasters;
}
BENCHMARK(BM_LitTriangles)
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace kt
