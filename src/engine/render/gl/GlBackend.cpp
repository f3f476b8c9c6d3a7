/*
 * Draws a RenderFrame with OpenGL 3.3 or OpenGL ES 3.0. Create checks the context and Init makes
 * the programs, the shadow map and the vertex layouts. Draw then prepares the items once, fills
 * the shadow map from the sun, and for each camera draws opaque meshes, sky and blended things in
 * that order, with the interface last. The bound... members remember what GL has bound so that
 * repeated state calls are skipped; code that changes such state directly must update or reset
 * them. The calls need the GL context to be current.
 */
#include "engine/render/gl/GlBackend.h"

#include "engine/core/OncePerEngine.h"
#include "engine/render/gl/GlBackendImpl.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/services/Log.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace kt {

std::unique_ptr<RenderBackend> CreateGlBackend(std::string& error) {
    return CreateGlBackend(error, GlBackendOptions{});
}

// On failure the result is null and `error` holds the reason.
std::unique_ptr<RenderBackend> CreateGlBackend(std::string& error, const GlBackendOptions& options) {
    return gl::GlBackend::Create(options, error);
}

} // namespace kt

namespace kt::gl {

namespace {

// How far beyond the shadow sphere, towards the sun, casters still throw their shadow into it: tall
// ramps outside the view shade the ground inside it.
constexpr float kShadowReach = 60.0f;
// Frames between sweeps of unused GPU copies.
constexpr long long kEvictionPeriod = 60;

void SetVec3(GLint location, const glm::vec3& v) { glUniform3f(location, v.x, v.y, v.z); }
// The colour's alpha is dropped: these uniforms take three components.
void SetColor3(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

} // namespace

// A name the program does not use gets location -1. GL ignores writes to it, so one list serves
// both mesh programs, and the drawing code tests for -1 to skip work a program has no use for.
void MeshProgram::Locate() {
    model = glGetUniformLocation(id, "u_model");
    normalMatrix = glGetUniformLocation(id, "u_normalMatrix");
    viewProjection = glGetUniformLocation(id, "u_viewProjection");
    color = glGetUniformLocation(id, "u_color");
    mainTex = glGetUniformLocation(id, "u_mainTex");
    cameraPosition = glGetUniformLocation(id, "u_cameraPosition");
    fog = glGetUniformLocation(id, "u_fog");
    fogColor = glGetUniformLocation(id, "u_fogColor");
    toSun = glGetUniformLocation(id, "u_toSun");
    sunColor = glGetUniformLocation(id, "u_sunColor");
    ambient = glGetUniformLocation(id, "u_ambient");
    surface = glGetUniformLocation(id, "u_surface");
    shadowMap = glGetUniformLocation(id, "u_shadowMap");
    shadowMatrix = glGetUniformLocation(id, "u_shadowMatrix");
    shadowParams = glGetUniformLocation(id, "u_shadowParams");
    opaque = glGetUniformLocation(id, "u_opaque");
    // glUniform writes to the program in use, so it must be bound first. The values stay with the
    // program: texture unit 0 is for the material's picture and unit 1 for the shadow map, for
    // good, while `opaque` is lowered to 0 by DrawBlended and put back after it.
    glUseProgram(id);
    glUniform1f(opaque, 1.0f);
    glUniform1i(mainTex, 0);
    glUniform1i(shadowMap, 1);
}

// Asks the current context what it is, so one must be current before this is called. The version
// comes as major times ten plus minor: OpenGL 3.1 reads as 31 and is refused, and the message
// prints it as 3.1.
std::unique_ptr<GlBackend> GlBackend::Create(const GlBackendOptions& options, std::string& error) {
    const bool desktop = epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        error = std::string("drawing needs OpenGL 3.3 or OpenGL ES 3.0; this context offers ") +
                (desktop ? "OpenGL " : "OpenGL ES ") + std::to_string(version / 10) + "." +
                std::to_string(version % 10) + " (" + (renderer ? renderer : "unknown renderer") + ")";
        return nullptr;
    }
    std::unique_ptr<GlBackend> backend(new GlBackend(options));
    // Init picks the GLSL header by this flag, so it has to be set first.
    backend->gles_ = !desktop;
    // A failed Init destroys the half-made back end here, and its destructor frees what had been
    // created.
    if (!backend->Init(error)) return nullptr;
    return backend;
}

// Brings the options into a usable range: a shadow map of 100 becomes 256, one of 10000 becomes
// 8192, and an eviction age of 0 becomes 1 frame.
GlBackend::GlBackend(const GlBackendOptions& options) : options_(options) {
    options_.shadowMapSize = std::clamp(options_.shadowMapSize, 256, 8192);
    options_.evictAfterFrames = std::max(options_.evictAfterFrames, 1LL);
}

bool GlBackend::Init(std::string& error) {
    // Errors the context's owner left pending are not ours (a few at most: some drivers keep one per kind).
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    const std::string header = GlslHeader(gles_);
    const ShaderSource* sources[] = {&kLitShader, &kUnlitShader,     &kShadowShader,
                                     &kSkyShader, &kBillboardShader, &kUiShader};
    // The order of the sources is the order in which the ids are handed out below; a new shader
    // has to be added in the same place in both.
    GLuint programs[std::size(sources)] = {};
    if (!BuildPrograms(sources, header, programs, error)) return false;
    lit_.id = programs[0];
    unlit_.id = programs[1];
    shadowProgram_ = programs[2];
    skyProgram_ = programs[3];
    billboardProgram_ = programs[4];
    uiProgram_ = programs[5];
    lit_.Locate();
    unlit_.Locate();
    shadowModel_ = glGetUniformLocation(shadowProgram_, "u_model");
    shadowViewProjection_ = glGetUniformLocation(shadowProgram_, "u_viewProjection");
    skyInverse_ = glGetUniformLocation(skyProgram_, "u_inverseViewProjection");
    skyTop_ = glGetUniformLocation(skyProgram_, "u_top");
    skyHorizon_ = glGetUniformLocation(skyProgram_, "u_horizon");
    skyGround_ = glGetUniformLocation(skyProgram_, "u_ground");
    skyToSun_ = glGetUniformLocation(skyProgram_, "u_toSun");
    skySunColor_ = glGetUniformLocation(skyProgram_, "u_sunColor");
    bbViewProjection_ = glGetUniformLocation(billboardProgram_, "u_viewProjection");
    bbRight_ = glGetUniformLocation(billboardProgram_, "u_cameraRight");
    bbUp_ = glGetUniformLocation(billboardProgram_, "u_cameraUp");
    bbTexture_ = glGetUniformLocation(billboardProgram_, "u_texture");
    bbTextured_ = glGetUniformLocation(billboardProgram_, "u_textured");
    bbCameraPosition_ = glGetUniformLocation(billboardProgram_, "u_cameraPosition");
    bbFog_ = glGetUniformLocation(billboardProgram_, "u_fog");
    bbFogColor_ = glGetUniformLocation(billboardProgram_, "u_fogColor");
    uiScreen_ = glGetUniformLocation(uiProgram_, "u_screen");
    uiTexture_ = glGetUniformLocation(uiProgram_, "u_texture");
    uiTime_ = glGetUniformLocation(uiProgram_, "u_time");
    // Both programs read their picture from unit 0, the unit Draw leaves active. Setting it once
    // is enough, since a sampler's unit is kept by the program.
    glUseProgram(billboardProgram_);
    glUniform1i(bbTexture_, 0);
    glUseProgram(uiProgram_);
    glUniform1i(uiTexture_, 0);
    glUseProgram(0);

    // One white pixel, passed along with every texture look-up in this file as the picture to use
    // for want of another.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The shadow map: a depth texture compared in the sampler, bilinear (a 2x2 filter per look-up).
    // It always exists, so the Lit program's shadow sampler is always valid. Sixteen bits hold depth to
    // a few millimetres over the volume's depth (a texel is centimetres wide and the bias half of one),
    // and halve what clearing and writing the map costs.
    const GLsizei size = options_.shadowMapSize;
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    // Only level 0 is allocated, and GL's default minifying filter expects mipmaps: with it the
    // texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A look-up compares the given depth with the stored one and yields 1 where it is less or
    // equal, that is, where nothing nearer to the sun was drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // The window's framebuffer need not be number 0, so whatever is bound now is remembered and
    // put back.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // The framebuffer has depth only. Without turning off its colour output and input, desktop GL
    // may call it incomplete for naming a colour attachment that is not there.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    // Checked while the framebuffer is still bound; the previous one is restored before the result
    // is looked at, so a failure leaves the caller's binding as it was.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map's framebuffer is incomplete on this driver (status " +
                std::to_string(status) + ")";
        return false;
    }

    // The sky takes no vertex data, but a core profile context still refuses to draw without a
    // vertex array bound.
    glGenVertexArrays(1, &emptyVao_);

    glGenVertexArrays(1, &billboardVao_);
    glGenBuffers(1, &billboardVbo_);
    glGenBuffers(1, &billboardIbo_);
    glBindVertexArray(billboardVao_);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboardIbo_);
    // Eleven floats a vertex: position 3, corner offset 2, colour 4, texture coordinates 2, in the
    // order BuildBillboards writes them. The attributes start at floats 0, 3, 5 and 9, which is
    // bytes 0, 12, 20 and 36 of 44. Change both places together.
    const GLsizei bbStride = 11 * sizeof(float);
    const int bbSizes[4] = {3, 2, 4, 2};
    // The offset grows by the size of the attribute just set, before `a` moves on; swapping the
    // two steps would add the next one's size instead.
    for (int a = 0, offset = 0; a < 4; offset += bbSizes[a], ++a) {
        glEnableVertexAttribArray(static_cast<GLuint>(a));
        glVertexAttribPointer(static_cast<GLuint>(a), bbSizes[a], GL_FLOAT, GL_FALSE, bbStride,
                              reinterpret_cast<const void*>(static_cast<size_t>(offset) * sizeof(float)));
    }

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    // The sizes add up to the 22 floats of the stride, with the attributes starting at floats 0,
    // 2, 4, 8, 12, 16 and 20.
    const int uiSizes[7] = {2, 2, 4, 4, 4, 4, 2};
    const GLsizei uiStride = 22 * sizeof(float);
    for (int a = 0, offset = 0; a < 7; offset += uiSizes[a], ++a) {
        glEnableVertexAttribArray(static_cast<GLuint>(a));
        glVertexAttribPointer(static_cast<GLuint>(a), uiSizes[a], GL_FLOAT, GL_FALSE, uiStride,
                              reinterpret_cast<const void*>(static_cast<size_t>(offset) * sizeof(float)));
    }
    glBindVertexArray(0);
    // GL keeps an error until it is read, and the pending ones were cleared at the top, so this
    // one check speaks for the whole set-up.
    if (const GLenum problem = glGetError(); problem != GL_NO_ERROR) {
        error = "setting up the GL back end failed with GL error " + std::to_string(problem);
        return false;
    }
    return true;
}

// Also runs after a failed Init, when some of the objects were never made. The context that made
// them must be current.
GlBackend::~GlBackend() {
    for (GLuint program : {lit_.id, unlit_.id, shadowProgram_, skyProgram_, billboardProgram_, uiProgram_})
        if (program) glDeleteProgram(program);
    for (GLuint texture : {white_, shadowTexture_})
        if (texture) glDeleteTextures(1, &texture);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    for (GLuint vao : {emptyVao_, billboardVao_, uiVao_})
        if (vao) glDeleteVertexArrays(1, &vao);
    for (GLuint buffer : {billboardVbo_, billboardIbo_, uiVbo_, uiIbo_})
        if (buffer) glDeleteBuffers(1, &buffer);
}

// Names are matched exactly. An unknown one is reported once per name, not on every frame, and
// still gets drawn.
ShaderKind GlBackend::KindOf(const std::string& shader) {
    if (shader == "Lit") return ShaderKind::Lit;
    if (shader == "Unlit") return ShaderKind::Unlit;
    if (shader == "Transparent") return ShaderKind::Transparent;
    if (shader == "Additive") return ShaderKind::Additive;
    static OncePerEngine reported;
    if (reported.First(shader)) Log::Warning("render: unknown shader '", shader, "', drawn as 'Lit'");
    return ShaderKind::Lit;
}

// One frame. The order of the passes is the one GlBackend.h lists; GL state is set from scratch at
// the start of each pass, so nothing depends on what the window or a previous frame left bound.
void GlBackend::Draw(const RenderFrame& frame) {
    ++frameNumber_;
    stats_ = {};
    size_ = frame.drawableSize;
    // Read before any pass binds a framebuffer of its own: the picture goes to whatever the caller
    // had bound, and ReadPixels later reads from the same one.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target_);
    // A drawable without area, such as a minimised window's, ends the frame here. Its number has
    // been counted and the statistics are cleared.
    if (size_.x <= 0 || size_.y <= 0) return;

    Prepare(frame);
    // Before the main target is bound, since this pass changes both the framebuffer and the
    // viewport.
    DrawShadowMap(frame);

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
    glViewport(0, 0, size_.x, size_.y);
    // A scissor box and the write masks limit glClear as well, so they are reset first. This clear
    // covers the parts of the window that no camera's viewport reaches.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The shadow map goes to unit 1 only now that nothing draws into it. Unit 0 is made active
    // again because the material and billboard code binds textures without choosing a unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glActiveTexture(GL_TEXTURE0);

    // The corners are stored as offsets in the view plane, which the camera's axes turn later, so
    // one upload serves all cameras. Only the index order differs from camera to camera.
    BuildBillboards(frame);
    for (const CameraView& camera : frame.cameras)
        DrawCamera(frame, camera);
    glDisable(GL_SCISSOR_TEST);
    DrawUi(frame);

    // With our vertex array unbound, buffer and attribute calls made elsewhere between frames
    // cannot alter it.
    glBindVertexArray(0);
    glUseProgram(0);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);

    // After the last draw, because the prepared items point at GPU copies that a sweep could
    // remove. The counts below are taken after it and show what is left.
    if (frameNumber_ % kEvictionPeriod == 0) resources_.Evict(frameNumber_, options_.evictAfterFrames);
    stats_.meshesResident = static_cast<int>(resources_.meshCount());
    stats_.texturesResident = static_cast<int>(resources_.textureCount());
    stats_.meshUploads = resources_.meshUploads();
    stats_.textureUploads = resources_.textureUploads();
}

// Resolves each item once for all cameras and the shadow pass: its GPU mesh, world box, kind of
// shader and place in the sort. The entries point into `frame.items`, so they hold only while this
// frame is being drawn.
void GlBackend::Prepare(const RenderFrame& frame) {
    prepared_.clear();
    opaqueOrder_.clear();
    materialOrder_.clear();
    for (const DrawItem& item : frame.items) {
        if (!item.mesh || !item.material) continue;
        const GpuMesh* gpu = resources_.Mesh(*item.mesh, frameNumber_);
        if (!gpu) continue;
        const MeshBounds& b = item.mesh->bounds();
        // A mesh whose bounds are a single point counts as unbounded and is never culled. A
        // material's number is the count of those seen before it: the first gets 0, the next new
        // one 1, and one seen again keeps its number.
        Prepared p{
            &item,
            gpu,
            WorldBounds(b, item.model),
            !(b.min == b.max),
            KindOf(item.material->shader),
            materialOrder_.try_emplace(item.material, static_cast<int>(materialOrder_.size())).first->second};
        if (p.kind == ShaderKind::Lit || p.kind == ShaderKind::Unlit)
            opaqueOrder_.push_back(static_cast<int>(prepared_.size()));
        prepared_.push_back(p);
    }
    // Fewest state changes: by queue, then program, then material, then mesh. Material order is that of
    // first appearance rather than address, so equal-depth ties draw the same on every run.
    std::sort(opaqueOrder_.begin(), opaqueOrder_.end(), [&](int a, int b) {
        const Prepared &pa = prepared_[static_cast<size_t>(a)], &pb = prepared_[static_cast<size_t>(b)];
        // The queue outranks everything else, so a material can be moved before or after others
        // even at the price of more state changes.
        const int qa = pa.item->material->renderQueue, qb = pb.item->material->renderQueue;
        if (qa != qb) return qa < qb;
        if (pa.kind != pb.kind) return pa.kind < pb.kind;
        if (pa.materialOrder != pb.materialOrder) return pa.materialOrder < pb.materialOrder;
        if (pa.gpu != pb.gpu) return pa.item->mesh->id() < pb.item->mesh->id();
        // The last tie goes to frame order. This leaves no two entries equal, which std::sort
        // needs to give the same result each time, as it is not stable.
        return a < b;
    });
}

// Draws the opaque casters' depth as the sun sees them and works out the matrix and bias for
// reading it. Blended items cast nothing, as only the opaque list is walked.
void GlBackend::DrawShadowMap(const RenderFrame& frame) {
    // Cleared first, so that every early return below leaves the meshes unshadowed instead of
    // reading an old map.
    shadowReady_ = false;
    if (!frame.sun.enabled || !frame.sun.shadows || frame.cameras.empty() || opaqueOrder_.empty()) return;
    // There is one shadow map for all cameras. It is fitted to the main camera, or to the first
    // when none is marked, and the others read the same map.
    const CameraView* main = &frame.cameras.front();
    for (const CameraView& camera : frame.cameras)
        if (camera.isMain) {
            main = &camera;
            break;
        }
    const float distance = std::min(frame.sun.shadowDistance, main->farPlane);
    // Written as a negation so that a distance that is not a number is turned away too.
    if (!(distance > main->nearPlane)) return;
    const ShadowVolume volume =
        FitShadowVolume(main->view, main->projection, main->nearPlane, main->farPlane, frame.sun.direction,
                        distance, options_.shadowMapSize, kShadowReach);
    const Frustum frustum = Frustum::FromMatrix(volume.viewProjection);

    bool started = false;
    for (int index : opaqueOrder_) {
        const Prepared& p = prepared_[static_cast<size_t>(index)];
        // Tested against the sun's volume and not the camera's view: something the camera does not
        // see may still throw a shadow into the picture.
        if (!p.item->castShadows || (p.bounded && !frustum.Intersects(p.box))) continue;
        // The state is set, and the map cleared, only when a first caster turns up. A frame
        // without one pays for neither and keeps shadowReady_ false.
        if (!started) {
            started = true;
            // The map must not stay bound for sampling while it is drawn into: llvmpipe would then
            // flush at every draw of the pass.
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, 0);
            glActiveTexture(GL_TEXTURE0);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
            glViewport(0, 0, options_.shadowMapSize, options_.shadowMapSize);
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_BLEND);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            // Depth writes must be on before the clear, since the mask applies to glClear too.
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            // Faces towards the sun cast (culling the others halves the rasterising, the costly part on
            // llvmpipe); two-sided materials cast from both. The light's view is right-handed, so
            // fronts are counter-clockwise there. The offset keeps lit faces off their own depth.
            glFrontFace(GL_CCW);
            glCullFace(GL_BACK);
            // Minus one means unknown, so the first caster sets culling whatever state was left
            // behind.
            boundCull_ = -1;
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 2.0f);
            glUseProgram(shadowProgram_);
            glUniformMatrix4fv(shadowViewProjection_, 1, GL_FALSE, glm::value_ptr(volume.viewProjection));
            boundVao_ = 0;
        }
        if (boundVao_ != p.gpu->vao) {
            glBindVertexArray(p.gpu->vao);
            boundVao_ = p.gpu->vao;
        }
        const int cull = p.item->material->GetFloat("_Cull", 1.0f) != 0.0f ? 1 : 0;
        if (cull != boundCull_) {
            if (cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            boundCull_ = cull;
        }
        glUniformMatrix4fv(shadowModel_, 1, GL_FALSE, glm::value_ptr(p.item->model));
        glDrawElements(GL_TRIANGLES, p.gpu->indexCount, p.gpu->indexType, nullptr);
        ++stats_.drawCalls;
        ++stats_.shadowCasters;
        stats_.triangles += p.gpu->indexCount / 3;
    }
    if (!started) return;
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Clip space to texture space: x, y and depth from -1..1 to 0..1.
    const glm::mat4 bias = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)), glm::vec3(0.5f));
    // Takes a world position straight to map coordinates and depth: a point in the middle of the
    // volume lands on 0.5 in all three.
    shadowMatrix_ = bias * volume.viewProjection;
    shadowTexel_ = volume.texelMetres;
    // The volume is as deep as the sphere plus the reach towards the sun. Half a texel in metres
    // divided by that gives the bias in the map's 0..1 depth. With a radius of 30 m and a 2048
    // map, a texel is about 0.029 m, the depth 120 m and the bias about 0.00012. kShadowReach must
    // be the value given to FitShadowVolume.
    const float depthRange = 2.0f * volume.radius + kShadowReach;
    shadowDepthBias_ = 0.5f * volume.texelMetres / depthRange;
    shadowReady_ = true;
}

// Sends what stays the same for a whole camera pass, and leaves `program` in use.
void GlBackend::SetCameraUniforms(const MeshProgram& program, const RenderFrame& frame,
                                  const CameraView& camera, const glm::mat4& viewProjection) {
    glUseProgram(program.id);
    boundProgram_ = program.id;
    const EnvironmentState& env = frame.environment;
    glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    SetVec3(program.cameraPosition, camera.position);
    // Fog goes over as start, one over its length, and an on switch. From 40 m to 220 m the second
    // is 1/180, about 0.0056 per metre. An end at or before the start turns fog off, which also
    // avoids dividing by zero.
    if (env.fog && env.fogEnd > env.fogStart)
        glUniform4f(program.fog, env.fogStart, 1.0f / (env.fogEnd - env.fogStart), 1.0f, 0.0f);
    else
        glUniform4f(program.fog, 0.0f, 0.0f, 0.0f, 0.0f);
    SetColor3(program.fogColor, env.fogColor);
    // A program that does not use the sun has none of the uniforms below to set.
    if (program.toSun < 0) return;
    // A direction of no length cannot be normalised, so the light then falls straight down. The
    // uniform wants the way towards the sun, hence the minus sign.
    const glm::vec3 dir =
        glm::length(frame.sun.direction) > 1e-6f ? glm::normalize(frame.sun.direction) : glm::vec3(0, -1, 0);
    SetVec3(program.toSun, -dir);
    const Color& sun = frame.sun.color;
    // A disabled sun is sent as black, so the program needs no switch for it.
    const float intensity = frame.sun.enabled ? frame.sun.intensity : 0.0f;
    glUniform3f(program.sunColor, sun.r * intensity, sun.g * intensity, sun.b * intensity);
    SetColor3(program.ambient, env.ambient);
    glUniformMatrix4fv(program.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
    // The leading 0 means no shadows received; DrawMesh switches it for each mesh.
    glUniform4f(program.shadowParams, 0.0f, shadowTexel_, MapTexel(), shadowDepthBias_);
}

// Sets the colour, surface, picture and culling of a material unless it is the one already set.
// Uniforms belong to a program and the picture to unit 0, so whoever changes either must clear
// boundMaterial_, or a material would be skipped with the wrong values in place.
void GlBackend::UseMaterial(const MeshProgram& program, const Material& material, ShaderKind kind) {
    if (boundMaterial_ == &material) return;
    boundMaterial_ = &material;
    const Color c = material.GetColor("_Color");
    glUniform4f(program.color, c.r, c.g, c.b, c.a);
    if (program.surface >= 0)
        glUniform2f(program.surface, material.GetFloat("_Glossiness", 0.0f),
                    material.GetFloat("_Metallic", 0.0f));
    // The look-up runs before the bind, so a texture bound while uploading does not stay in the
    // way.
    glBindTexture(GL_TEXTURE_2D, resources_.Texture(material.GetTexture("_MainTex"), frameNumber_, white_));
    // Opaque surfaces hide their backs; blended ones (trails, glows) are seen from both sides.
    const bool opaque = kind == ShaderKind::Lit || kind == ShaderKind::Unlit;
    // A material's own "_Cull" wins over the default: 0 shows both sides and anything else hides
    // the back.
    const int cull = material.GetFloat("_Cull", opaque ? 1.0f : 0.0f) != 0.0f ? 1 : 0;
    if (cull != boundCull_) {
        if (cull)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        boundCull_ = cull;
    }
}

// Expects its program in use and the material set. It binds the geometry only if the last draw
// used another vertex array.
void GlBackend::DrawMesh(const MeshProgram& program, const Prepared& p) {
    if (boundVao_ != p.gpu->vao) {
        glBindVertexArray(p.gpu->vao);
        boundVao_ = p.gpu->vao;
    }
    glUniformMatrix4fv(program.model, 1, GL_FALSE, glm::value_ptr(p.item->model));
    if (program.normalMatrix >= 0) {
        // Normals need the inverse transpose to stay at right angles to a stretched surface: a
        // scale of (2, 1, 1) doubles x for positions but halves it for normals.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(p.item->model)));
        glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    }
    if (program.shadowParams >= 0) {
        // Shadows need both a map drawn this frame and an item that wants them. The uniform is
        // sent only when the answer differs from the last mesh's.
        const int receive = shadowReady_ && p.item->receiveShadows ? 1 : 0;
        if (receive != boundReceive_) {
            glUniform4f(program.shadowParams, static_cast<float>(receive), shadowTexel_, MapTexel(),
                        shadowDepthBias_);
            boundReceive_ = receive;
        }
    }
    glDrawElements(GL_TRIANGLES, p.gpu->indexCount, p.gpu->indexType, nullptr);
    ++stats_.drawCalls;
    ++stats_.itemsDrawn;
    stats_.triangles += p.gpu->indexCount / 3;
}

// Draws one camera's part of the window: clear, opaque meshes, sky, then blended things. Opaque
// goes first so that its depth hides the sky and the blended things behind it.
void GlBackend::DrawCamera(const RenderFrame& frame, const CameraView& camera) {
    const glm::ivec4 v = camera.viewport;
    if (v.z <= 0 || v.w <= 0) return;
    glViewport(v.x, v.y, v.z, v.w);
    // glClear ignores the viewport. Without the scissor, a second camera drawing the right half
    // would wipe out the left half drawn by the first.
    glEnable(GL_SCISSOR_TEST);
    glScissor(v.x, v.y, v.z, v.w);
    const Color clear = camera.drawSky ? frame.environment.skyHorizon : camera.clearColor;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // Alpha is cleared to 1, and the blend functions in DrawBlended keep it there.
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Drawing needs no scissor (the viewport bounds it), and llvmpipe rasterises slower with one.
    glDisable(GL_SCISSOR_TEST);

    const glm::mat4 viewProjection = camera.projection * camera.view;
    const Frustum frustum = Frustum::FromMatrix(viewProjection);
    // One flag for each entry of prepared_, at the same index, shared by the opaque loop and the
    // blended pass.
    visible_.assign(prepared_.size(), false);
    for (size_t i = 0; i < prepared_.size(); ++i) {
        visible_[i] = !prepared_[i].bounded || frustum.Intersects(prepared_[i].box);
        if (!visible_[i]) ++stats_.itemsCulled;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Views are left-handed like the world, so a front (the side cross(b - a, c - a) points to) shows
    // its corners clockwise on the screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Both programs are filled before drawing because the loop below switches between them. The
    // lit one comes last and so is in use when the loop starts.
    SetCameraUniforms(unlit_, frame, camera, viewProjection);
    SetCameraUniforms(lit_, frame, camera, viewProjection);
    // Forget what the shadow pass or the previous camera had bound, so that the first mesh sets
    // all of it again.
    boundMaterial_ = nullptr;
    boundVao_ = 0;
    boundReceive_ = -1;
    boundCull_ = -1;
    for (int index : opaqueOrder_) {
        if (!visible_[static_cast<size_t>(index)]) continue;
        const Prepared& p = prepared_[static_cast<size_t>(index)];
        const MeshProgram& program = p.kind == ShaderKind::Lit ? lit_ : unlit_;
        if (boundProgram_ != program.id) {
            glUseProgram(program.id);
            boundProgram_ = program.id;
            // The new program has not been given this material's uniforms, nor the current shadow
            // switch, so both have to be sent again.
            boundMaterial_ = nullptr;
            boundReceive_ = -1;
        }
        UseMaterial(program, *p.item->material, p.kind);
        DrawMesh(program, p);
    }
    if (camera.drawSky) DrawSky(frame, camera);
    DrawBlended(frame, camera, visible_);
}

// Fills what the opaque meshes left open with one large triangle, made without any vertex buffer.
void GlBackend::DrawSky(const RenderFrame& frame, const CameraView& camera) {
    const EnvironmentState& env = frame.environment;
    glUseProgram(skyProgram_);
    boundProgram_ = skyProgram_;
    glDisable(GL_CULL_FACE);
    boundCull_ = 0;
    // The depth buffer was cleared to 1, and GL_LESS would reject a sky drawn at exactly that far
    // depth. Writing depth is off, as the sky has none worth keeping.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // Only the turning part of the view is kept, so the sky stays put however far the camera
    // travels. The inverse leads from the screen back to directions in the world.
    const glm::mat4 rotation(glm::mat3(camera.view));
    const glm::mat4 inverse = glm::inverse(camera.projection * rotation);
    glUniformMatrix4fv(skyInverse_, 1, GL_FALSE, glm::value_ptr(inverse));
    SetColor3(skyTop_, env.skyTop);
    SetColor3(skyHorizon_, env.skyHorizon);
    SetColor3(skyGround_, env.skyGround);
    const glm::vec3 dir =
        glm::length(frame.sun.direction) > 1e-6f ? glm::normalize(frame.sun.direction) : glm::vec3(0, -1, 0);
    SetVec3(skyToSun_, -dir);
    // The sun's strength is capped for the sky alone: an intensity of 3 lights the meshes as 3 but
    // counts as 1.5 here.
    const float intensity = frame.sun.enabled ? std::min(frame.sun.intensity, 1.5f) : 0.0f;
    glUniform3f(skySunColor_, frame.sun.color.r * intensity, frame.sun.color.g * intensity,
                frame.sun.color.b * intensity);
    glBindVertexArray(emptyVao_);
    boundVao_ = emptyVao_;
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

// Writes four vertices for each billboard, in frame order, so billboard n owns vertices 4n to 4n +
// 3; DrawBlended builds its indices on that.
void GlBackend::BuildBillboards(const RenderFrame& frame) {
    billboardVertices_.clear();
    // The old buffer contents stay on the GPU, but with no billboards no index refers to them.
    if (frame.billboards.empty()) return;
    // Four corners of 11 floats each.
    billboardVertices_.reserve(frame.billboards.size() * 44);
    // Corners in the view plane with their texture coordinates (v = 0 is the picture's top row).
    const float corners[4][4] = {{-0.5f, -0.5f, 0.0f, 1.0f},
                                 {-0.5f, 0.5f, 0.0f, 0.0f},
                                 {0.5f, 0.5f, 1.0f, 0.0f},
                                 {0.5f, -0.5f, 1.0f, 1.0f}};
    for (const Billboard& b : frame.billboards) {
        const float angle = glm::radians(b.rotation);
        const float c = std::cos(angle), s = std::sin(angle);
        for (const auto& corner : corners) {
            // Sized first and turned after, so a long billboard keeps its shape. At 90 degrees the
            // corner offset (1, 0) becomes (0, 1).
            const float x = corner[0] * b.size.x, y = corner[1] * b.size.y;
            billboardVertices_.insert(billboardVertices_.end(),
                                      {b.position.x, b.position.y, b.position.z, c * x - s * y, s * x + c * y,
                                       b.color.r, b.color.g, b.color.b, b.color.a, corner[2], corner[3]});
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(billboardVertices_.size() * sizeof(float)),
                 billboardVertices_.data(), GL_STREAM_DRAW);
}

// Draws transparent and additive meshes together with the billboards, sorted from far to near so
// that nearer ones blend over farther ones. Uniforms and state are sent only when they change
// between neighbours in that order.
void GlBackend::DrawBlended(const RenderFrame& frame, const CameraView& camera,
                            const std::vector<bool>& visible) {
    blended_.clear();
    for (size_t i = 0; i < prepared_.size(); ++i) {
        const Prepared& p = prepared_[i];
        // Meshes are measured from the middle of their box, so a large one sorts by its centre,
        // not by its nearest part.
        if ((p.kind == ShaderKind::Transparent || p.kind == ShaderKind::Additive) && visible[i])
            blended_.push_back({glm::length(p.box.center - camera.position), static_cast<int>(i), false});
    }
    for (size_t i = 0; i < frame.billboards.size(); ++i)
        blended_.push_back(
            {glm::length(frame.billboards[i].position - camera.position), static_cast<int>(i), true});
    if (blended_.empty()) return;
    // Billboards count as queue 0. The queue comes before distance: a mesh with a higher queue is
    // drawn after all billboards, even those nearer to the camera.
    auto queueOf = [&](const Blended& b) {
        return b.billboard ? 0 : prepared_[static_cast<size_t>(b.index)].item->material->renderQueue;
    };
    std::stable_sort(blended_.begin(), blended_.end(), [&](const Blended& a, const Blended& b) {
        const int qa = queueOf(a), qb = queueOf(b);
        if (qa != qb) return qa < qb;
        // Farthest first. At equal distance the stable sort keeps the order of insertion, which
        // puts meshes before billboards.
        return a.distance > b.distance;
    });

    // The billboards' indices in this camera's order, so that each run of them is one draw.
    billboardIndices_.clear();
    for (const Blended& b : blended_)
        if (b.billboard) {
            // Two triangles, 0-1-2 and 0-2-3, over the four corners. Billboard 2 has base 8 and
            // gives 8, 9, 10, 8, 10, 11.
            const uint32_t base = static_cast<uint32_t>(b.index) * 4;
            billboardIndices_.insert(billboardIndices_.end(),
                                     {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    if (!billboardIndices_.empty()) {
        // The index buffer binding belongs to the vertex array, so this one must be bound first;
        // otherwise the upload would go into the index buffer of the mesh drawn last.
        glBindVertexArray(billboardVao_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(billboardIndices_.size() * sizeof(uint32_t)),
                     billboardIndices_.data(), GL_STREAM_DRAW);
        boundVao_ = billboardVao_;
    }

    const EnvironmentState& env = frame.environment;
    const glm::mat4 viewProjection = camera.projection * camera.view;
    glEnable(GL_BLEND);
    // Blended things are still tested against the opaque depth but write none, so they cannot cut
    // holes in one another.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    int blendMode = -1; // 0 alpha, 1 additive
    // The mode starts at -1, which makes the first call set the blend function whatever was there.
    auto setBlend = [&](bool additive) {
        if (blendMode == (additive ? 1 : 0)) return;
        blendMode = additive ? 1 : 0;
        // The picture's alpha stays the clear's 1.
        if (additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    };
    const bool fog = env.fog && env.fogEnd > env.fogStart;
    const float fogScale = fog ? 1.0f / (env.fogEnd - env.fogStart) : 0.0f;
    bool billboardUniforms = false;
    bool unlitBlending = false;
    int fogMode = -1;
    size_t billboardCursor = 0; // billboards drawn so far, in index-buffer order
    for (size_t i = 0; i < blended_.size();) {
        const Blended& b = blended_[i];
        if (b.billboard) {
            // A run: consecutive billboards with the same texture and blending.
            const Billboard& first = frame.billboards[static_cast<size_t>(b.index)];
            size_t end = i + 1;
            // Only neighbours in the sorted order are joined; picking equal textures from further
            // on would break the far-to-near order.
            while (end < blended_.size() && blended_[end].billboard) {
                const Billboard& next = frame.billboards[static_cast<size_t>(blended_[end].index)];
                if (next.texture != first.texture || next.additive != first.additive) break;
                ++end;
            }
            if (boundProgram_ != billboardProgram_) {
                glUseProgram(billboardProgram_);
                boundProgram_ = billboardProgram_;
            }
            if (!billboardUniforms) {
                billboardUniforms = true;
                glUniformMatrix4fv(bbViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
                // glm stores columns, so element 0 of each column together makes the view's first
                // row, which is the camera's right in world space. The second row is its up.
                SetVec3(bbRight_, glm::vec3(camera.view[0][0], camera.view[1][0], camera.view[2][0]));
                SetVec3(bbUp_, glm::vec3(camera.view[0][1], camera.view[1][1], camera.view[2][1]));
                SetVec3(bbCameraPosition_, camera.position);
                SetColor3(bbFogColor_, env.fogColor);
            }
            // Sent for every run because the last component follows its blending.
            glUniform4f(bbFog_, env.fogStart, fogScale, fog ? 1.0f : 0.0f, first.additive ? 1.0f : 0.0f);
            glUniform1f(bbTextured_, first.texture ? 1.0f : 0.0f);
            glBindTexture(GL_TEXTURE_2D, resources_.Texture(first.texture, frameNumber_, white_));
            if (boundCull_ != 0) {
                glDisable(GL_CULL_FACE);
                boundCull_ = 0;
            }
            setBlend(first.additive);
            if (boundVao_ != billboardVao_) {
                glBindVertexArray(billboardVao_);
                boundVao_ = billboardVao_;
            }
            const size_t count = end - i;
            // The indices were written in sorted order, so each run starts where the last one
            // ended. With three billboards, a mesh and two more, the first draw takes 18 indices
            // from 0 and the second 12 from byte 72.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(billboardCursor * 6 * sizeof(uint32_t)));
            ++stats_.drawCalls;
            billboardCursor += count;
            // The run left its own picture on unit 0, so the next mesh must bind its material
            // again.
            boundMaterial_ = nullptr;
            i = end;
            continue;
        }
        const Prepared& p = prepared_[static_cast<size_t>(b.index)];
        if (boundProgram_ != unlit_.id) {
            glUseProgram(unlit_.id);
            boundProgram_ = unlit_.id;
            boundMaterial_ = nullptr;
            fogMode = -1;
        }
        // Once per camera is enough, as the program keeps the value while billboards are drawn in
        // between.
        if (!unlitBlending) {
            unlitBlending = true;
            glUniform1f(unlit_.opaque, 0.0f);
        }
        const bool additive = p.kind == ShaderKind::Additive;
        if (fogMode != (additive ? 1 : 0)) {
            fogMode = additive ? 1 : 0;
            glUniform4f(unlit_.fog, env.fogStart, fogScale, fog ? 1.0f : 0.0f, additive ? 1.0f : 0.0f);
        }
        setBlend(additive);
        UseMaterial(unlit_, *p.item->material, p.kind);
        DrawMesh(unlit_, p);
        ++i;
    }
    if (unlitBlending) { // back to opaque for the next camera's pass
        glUseProgram(unlit_.id);
        boundProgram_ = unlit_.id;
        glUniform1f(unlit_.opaque, 1.0f);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Copies the picture of the last Draw as RGBA, top row first. It has to run before the window
// swaps buffers, because the back buffer's contents are undefined after that.
bool GlBackend::ReadPixels(Image& out) {
    if (size_.x <= 0 || size_.y <= 0) return false;
    out = Image(size_.x, size_.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target_));
    // Rows are packed without padding, as Image lays them out.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // GL rows run bottom to top.
    const size_t row = static_cast<size_t>(size_.x) * 4;
    // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, while the middle
    // one stays.
    for (int y = 0; y < size_.y / 2; ++y)
        std::swap_ranges(out.rgba.begin() + static_cast<long>(static_cast<size_t>(y) * row),
                         out.rgba.begin() + static_cast<long>(static_cast<size_t>(y + 1) * row),
                         out.rgba.begin() + static_cast<long>(static_cast<size_t>(size_.y - 1 - y) * row));
    return true;
}

// These are the counts of the latest Draw, which starts them afresh; the upload figures are taken
// over from the resource cache as they stand.
RenderStats GlBackend::stats() const { return stats_; }

} // namespace kt::gl
