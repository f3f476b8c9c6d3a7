/*
 * Keeps GL buffers and textures in step with CPU meshes and images. A lookup finds or creates the
 * map entry for the original's id, uploads when the entry has no GL object or a different version,
 * and stamps it with the frame number. `Evict` compares those stamps with the current frame and
 * frees what has gone unused, so both sides must count frames the same way. What a lookup returns
 * stays usable until its entry is evicted or the cache is destroyed.
 */
#include "engine/render/gl/GlResources.h"

#include <cstddef>
#include <vector>

namespace kt::gl {

void UploadMesh(const Mesh& mesh, GpuMesh& gpu) {
    // The vertex array remembers the attribute layout and the index buffer, so both are set up
    // once; later uploads only replace the buffer contents.
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        // This binding is stored in the bound vertex array, so it must come after
        // `glBindVertexArray`.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    } else {
        glBindVertexArray(gpu.vao);
        // The array buffer binding is not vertex array state, so it has to be restored by hand
        // before `glBufferData`; the index buffer comes back with the vertex array.
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // Indices past the vertex count would read outside the buffer: such a mesh draws nothing.
    bool valid = true;
    for (uint32_t index : mesh.indices)
        valid = valid && index < mesh.vertices.size();
    // Drops an incomplete last triangle: 8 indices give 8 / 3 * 3 = 6.
    const size_t count = valid ? mesh.indices.size() / 3 * 3 : 0;
    // With 65535 vertices the highest valid index is 65534, which fits 16 bits. An invalid mesh
    // has a count of 0 by now, so narrowing cannot change an index.
    if (mesh.vertices.size() <= 0xFFFF) {
        std::vector<uint16_t> shorts(mesh.indices.begin(),
                                     mesh.indices.begin() + static_cast<std::ptrdiff_t>(count));
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * sizeof(uint16_t)),
                     shorts.data(), GL_STATIC_DRAW);
        gpu.indexType = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        gpu.indexType = GL_UNSIGNED_INT;
    }
    // Unbinding keeps later index buffer binds from changing this mesh's vertex array.
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(count);
    // Recorded for an invalid mesh too, so it is not uploaded again until its version changes.
    gpu.version = mesh.version();
}

void FreeMesh(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
    if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
    // Zeroed names make a second call harmless and let `UploadMesh` start afresh.
    gpu = {};
}

void UploadTexture(const Texture& texture, GpuTexture& gpu) {
    if (!gpu.name) glGenTextures(1, &gpu.name);
    glBindTexture(GL_TEXTURE_2D, gpu.name);
    const Image& image = texture.image();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Reads width * height * 4 bytes from the image; `GpuResources::Texture` checks that they
    // exist before calling.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // Repeating textures tile over large surfaces (ground, walls) and need mip levels there; clamped
    // ones are interface pictures and sprites drawn near their own size.
    const bool repeat = texture.wrap() == Texture::Wrap::Repeat;
    const bool nearest = texture.filter() == Texture::Filter::Nearest;
    if (repeat) glGenerateMipmap(GL_TEXTURE_2D);
    // Only repeating textures get mip levels. A mipmap filter on a texture without them would
    // leave it incomplete, and it would not sample its picture.
    const GLint minFilter = repeat ? (nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                                   : (nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gpu.version = texture.version();
}

GpuResources::~GpuResources() {
    for (auto& [id, mesh] : meshes_)
        FreeMesh(mesh);
    for (auto& [id, texture] : textures_)
        glDeleteTextures(1, &texture.name);
}

const GpuMesh* GpuResources::Mesh(const kt::Mesh& mesh, long long frame) {
    GpuMesh& gpu = meshes_[mesh.id()];
    if (!gpu.vao || gpu.version != mesh.version()) {
        UploadMesh(mesh, gpu);
        ++meshUploads_;
    }
    gpu.lastFrame = frame;
    // Erasing or inserting other entries does not move this one, so the pointer survives further
    // lookups.
    return gpu.indexCount > 0 ? &gpu : nullptr;
}

GLuint GpuResources::Texture(const kt::Texture* texture, long long frame, GLuint fallback) {
    // A 2x2 image needs 16 bytes. The test comes before the map is touched, so a rejected texture
    // leaves no entry behind.
    if (!texture || texture->image().empty() ||
        texture->image().rgba.size() <
            static_cast<size_t>(texture->width()) * static_cast<size_t>(texture->height()) * 4)
        return fallback;
    GpuTexture& gpu = textures_[texture->id()];
    if (!gpu.name || gpu.version != texture->version()) {
        UploadTexture(*texture, gpu);
        ++textureUploads_;
    }
    gpu.lastFrame = frame;
    return gpu.name;
}

// With `unusedFrames` 60, a copy last used in frame 100 stays in frame 160 and goes in frame 161.
void GpuResources::Evict(long long frame, long long unusedFrames) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame - it->second.lastFrame <= unusedFrames) {
            ++it;
            continue;
        }
        FreeMesh(it->second);
        it = meshes_.erase(it);
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame - it->second.lastFrame <= unusedFrames) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.name);
        it = textures_.erase(it);
    }
}

} // namespace kt::gl
