// GPU copies of meshes and textures, by the process-wide id of their CPU originals.
//
// A copy is made the first time a frame names its original and made again whenever the original's
// `version()` has moved on. Frames name their meshes and textures by plain pointers, so the cache
// cannot see an owner go away; instead a copy that no frame has named for a while is freed (an
// original that still exists is simply uploaded again should it come back). Ids are never reused, so
// a new mesh at the address of a freed one never finds the old copy. Needs the GL context current.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>

namespace kt::gl {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLenum indexType = GL_UNSIGNED_SHORT; // 16-bit indices while the vertices allow it
    GLsizei indexCount = 0;
    uint32_t version = 0;
    long long lastFrame = 0;
};

// (Re)fills `gpu` from `mesh`: interleaved vertices in the shaders' fixed attribute locations.
void UploadMesh(const Mesh& mesh, GpuMesh& gpu);
void FreeMesh(GpuMesh& gpu);

struct GpuTexture {
    GLuint name = 0;
    uint32_t version = 0;
    long long lastFrame = 0;
};

void UploadTexture(const Texture& texture, GpuTexture& gpu);

class GpuResources {
public:
    GpuResources() = default;
    ~GpuResources();
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;

    // The copy of `mesh` for drawing in frame `frame`, or nullptr for a mesh with no triangles.
    const GpuMesh* Mesh(const kt::Mesh& mesh, long long frame);
    // The texture's GL name, or `fallback` for none (or an empty image).
    GLuint Texture(const kt::Texture* texture, long long frame, GLuint fallback);
    // Frees every copy not named in the last `unusedFrames` frames.
    void Evict(long long frame, long long unusedFrames);

    size_t meshCount() const { return meshes_.size(); }
    size_t textureCount() const { return textures_.size(); }
    long long meshUploads() const { return meshUploads_; }
    long long textureUploads() const { return textureUploads_; }

private:
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    long long meshUploads_ = 0;
    long long textureUploads_ = 0;
};

} // namespace kt::gl
