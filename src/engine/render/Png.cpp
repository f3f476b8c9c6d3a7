/*
 * Checks a picture, encodes it through stb into a callback that writes to an open file, and
 * reports the first failure as a message. The callback cannot return an error, so it leaves one in
 * a PngFile that is read after the file is closed.
 */
#include "engine/render/Png.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kt {

namespace {
struct PngFile {
    std::FILE* file;
    int error = 0; // errno of the first failed write
};
} // namespace

Status WritePng(const std::string& path, const Image& image, const PngOptions& options) {
    const std::string fail = path + ": cannot write " + options.what + " (";
    const size_t pixels =
        static_cast<size_t>(std::max(0, image.width)) * static_cast<size_t>(std::max(0, image.height));
    // Checked before the file is opened, so a bad picture does not truncate an existing one.
    // Negative sizes count as 0 pixels.
    if (pixels == 0 || image.rgba.size() != pixels * 4)
        return LoadError{fail + (pixels == 0 ? "no picture to save)" : "its pixels do not match its size)")};
    const int channels = options.alpha ? 4 : 3;
    std::vector<unsigned char> rgb;
    const unsigned char* data = image.rgba.data();
    // Packs 4 bytes a pixel into 3; `rgb` must live until encoding ends, as `data` points into it.
    if (!options.alpha) {
        rgb.resize(pixels * 3);
        for (size_t i = 0; i < pixels; ++i)
            std::copy_n(&image.rgba[i * 4], 3, &rgb[i * 3]);
        data = rgb.data();
    }
    PngFile out{std::fopen(path.c_str(), "wb")};
    if (!out.file) return LoadError{fail + std::strerror(errno) + ")"};
    const int encoded = stbi_write_png_to_func(
        [](void* context, void* bytes, int size) {
            auto* png = static_cast<PngFile*>(context);
            // After a failure later blocks are skipped, keeping the first reason. EIO stands in
            // when errno is 0, which would read as success.
            if (png->error == 0 &&
                std::fwrite(bytes, 1, static_cast<size_t>(size), png->file) != static_cast<size_t>(size))
                png->error = errno ? errno : EIO;
        },
        &out, image.width, image.height, channels, data, image.width * channels);
    // Buffered bytes may fail only here, so both results count, and closing comes before any
    // return below.
    if (std::fflush(out.file) != 0 && out.error == 0) out.error = errno ? errno : EIO;
    if (std::fclose(out.file) != 0 && out.error == 0) out.error = errno ? errno : EIO;
    if (!encoded) return LoadError{fail + "the picture did not encode)"};
    if (out.error != 0) return LoadError{fail + std::strerror(out.error) + ")"};
    return Success();
}

bool SavePng(const Image& image, const std::string& path, std::string& error) {
    const Status written = WritePng(path, image);
    if (!written) error = written.error().message;
    return written.ok();
}

} // namespace kt
