/*
 * Numbers textures from an atomic counter and raises the version whenever SetImage replaces the
 * pixels, marking older copies stale.
 */
#include "engine/render/Texture.h"

#include <atomic>

namespace kt {

namespace {
std::atomic<uint64_t> nextTextureId{1};
}

Texture::Texture(Image image, Filter filter, Wrap wrap)
    : image_(std::move(image)), filter_(filter), wrap_(wrap), id_(nextTextureId++) {}

void Texture::SetImage(Image image) {
    image_ = std::move(image);
    ++version_;
}

} // namespace kt
