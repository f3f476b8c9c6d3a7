// Pictures on the CPU side: an RGBA8 image, and a texture that the drawing back end uploads.
//
// Textures are made by code (generated sprites, rendered text, noise); the back end keeps one GPU copy
// per texture and uploads it again whenever `version()` has changed since it last looked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kt {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t>
        rgba; // width * height * 4 bytes, rows top to bottom, straight (not premultiplied) alpha

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* pixel(int x, int y) {
        return rgba.data() +
               (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    }
    const uint8_t* pixel(int x, int y) const {
        return rgba.data() +
               (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    }
};

class Texture {
public:
    enum class Filter { Linear, Nearest };
    enum class Wrap { Clamp, Repeat };

    explicit Texture(Image image, Filter filter = Filter::Linear, Wrap wrap = Wrap::Clamp);

    const Image& image() const { return image_; }
    // Replaces the pixels; the back end uploads them before the next draw that uses the texture.
    void SetImage(Image image);
    uint64_t id() const { return id_; }           // unique for the process
    uint32_t version() const { return version_; } // changes with every SetImage
    Filter filter() const { return filter_; }
    Wrap wrap() const { return wrap_; }
    int width() const { return image_.width; }
    int height() const { return image_.height; }

private:
    Image image_;
    Filter filter_;
    Wrap wrap_;
    uint64_t id_;
    uint32_t version_ = 1;
};

using TexturePtr = std::shared_ptr<const Texture>;

} // namespace kt
