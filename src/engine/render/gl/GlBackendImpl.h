// The GL back end's class, shared by its source files: GlBackend.cpp (set-up, the shadow and camera
// passes) and GlBackend_Ui.cpp (the interface pass). Not for use outside the back end; everything else
// goes through RenderBackend and CreateGlBackend.
#pragma once

#include "engine/render/RenderMath.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/render/gl/GlResources.h"

#include <epoxy/gl.h>

#include <glm/mat3x3.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace kt::gl {

// Uniform locations of one mesh program (Unlit lacks the lighting ones: -1, which GL ignores).
struct MeshProgram {
    GLuint id = 0;
    GLint model = -1, normalMatrix = -1, viewProjection = -1, color = -1, mainTex = -1, cameraPosition = -1,
          fog = -1, fogColor = -1, toSun = -1, sunColor = -1, ambient = -1, surface = -1, shadowMap = -1,
          shadowMatrix = -1, shadowParams = -1, opaque = -1;
    void Locate();
};

// How a material's shader name is drawn.
enum class ShaderKind : uint8_t { Lit, Unlit, Transparent, Additive };

class GlBackend final : public RenderBackend {
public:
    static std::unique_ptr<GlBackend> Create(const GlBackendOptions& options, std::string& error);
    ~GlBackend() override;

    std::string name() const override { return "gl"; }
    void Draw(const RenderFrame& frame) override;
    bool ReadPixels(Image& out) override;
    RenderStats stats() const override;

private:
    // An item of this frame with what every pass needs about it, worked out once.
    struct Prepared {
        const DrawItem* item;
        const GpuMesh* gpu;
        Aabb box;
        bool bounded; // false: a mesh whose bounds were never computed; never culled
        ShaderKind kind;
        int materialOrder; // first appearance of its material in the frame
    };
    // One thing to blend, back to front: an item (index into prepared_) or a billboard.
    struct Blended {
        float distance;
        int index;
        bool billboard;
    };

    explicit GlBackend(const GlBackendOptions& options);
    bool Init(std::string& error);

    void Prepare(const RenderFrame& frame);
    void DrawShadowMap(const RenderFrame& frame);
    void DrawCamera(const RenderFrame& frame, const CameraView& camera);
    void DrawSky(const RenderFrame& frame, const CameraView& camera);
    void BuildBillboards(const RenderFrame& frame);
    void DrawBlended(const RenderFrame& frame, const CameraView& camera, const std::vector<bool>& visible);
    void DrawUi(const RenderFrame& frame);

    void SetCameraUniforms(const MeshProgram& program, const RenderFrame& frame, const CameraView& camera,
                           const glm::mat4& viewProjection);
    void UseMaterial(const MeshProgram& program, const Material& material, ShaderKind kind);
    void DrawMesh(const MeshProgram& program, const Prepared& p);
    static ShaderKind KindOf(const std::string& shader);

    GlBackendOptions options_;
    bool gles_ = false;
    long long frameNumber_ = 0;
    GLint target_ = 0; // the framebuffer drawn into (the window's)
    glm::ivec2 size_{0, 0};

    MeshProgram lit_, unlit_;
    GLuint shadowProgram_ = 0, skyProgram_ = 0, billboardProgram_ = 0, uiProgram_ = 0;
    GLint shadowModel_ = -1, shadowViewProjection_ = -1;
    GLint skyInverse_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyGround_ = -1, skyToSun_ = -1,
          skySunColor_ = -1;
    GLint bbViewProjection_ = -1, bbRight_ = -1, bbUp_ = -1, bbTexture_ = -1, bbTextured_ = -1,
          bbCameraPosition_ = -1, bbFog_ = -1, bbFogColor_ = -1;
    GLint uiScreen_ = -1, uiTexture_ = -1, uiTime_ = -1;

    GLuint white_ = 0;    // 1x1 white: the texture of untextured materials
    GLuint emptyVao_ = 0; // for the sky's vertex-less triangle
    GLuint shadowTexture_ = 0, shadowFbo_ = 0;
    GLuint billboardVao_ = 0, billboardVbo_ = 0, billboardIbo_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    size_t uiIndexCapacity_ = 0;

    GpuResources resources_;
    RenderStats stats_;

    // This frame's work lists, kept between frames to avoid reallocation.
    std::vector<Prepared> prepared_;
    std::vector<int> opaqueOrder_;
    std::vector<Blended> blended_;
    std::vector<float> billboardVertices_;
    std::vector<uint32_t> billboardIndices_;
    std::vector<float> uiVertices_;
    std::unordered_map<const Material*, int> materialOrder_;
    std::vector<bool> visible_;

    // The sun's shadow, as drawn this frame.
    bool shadowReady_ = false;
    glm::mat4 shadowMatrix_{1.0f};
    float shadowTexel_ = 0.0f; // metres
    // One texel of the map in its texture coordinates, for the receivers' filter taps.
    float MapTexel() const { return 1.0f / static_cast<float>(options_.shadowMapSize); }
    float shadowDepthBias_ = 0.0f; // in depth-texture units
    // State changes are skipped when the value already stands.
    const Material* boundMaterial_ = nullptr;
    GLuint boundProgram_ = 0;
    GLuint boundVao_ = 0;
    int boundReceive_ = -1;
    int boundCull_ = -1;
};

} // namespace kt::gl
