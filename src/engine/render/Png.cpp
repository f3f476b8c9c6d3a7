/*
 * Checks an image's size against its pixel data, then has stb write it as a PNG; failures return
 * false with a message that starts with the path.
 */
#include "engine/render/Png.h"

#include <stb_image_write.h>

namespace kt {

bool SavePng(const Image& image, const std::string& path, std::string& error) {
    if (image.empty()) {
        error = path + ": no picture to write (the image is empty)";
        return false;
    }
    // Widening before multiplying avoids int overflow; a 2x3 image needs 24 values.
    if (image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        error = path + ": the image's pixels do not match its size " + std::to_string(image.width) + "x" +
                std::to_string(image.height);
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        error = path + ": cannot be written (missing folder, no permission or a full disk)";
        return false;
    }
    return true;
}

} // namespace kt
