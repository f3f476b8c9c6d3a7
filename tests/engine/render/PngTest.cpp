// Screenshots as PNG files: what is written reads back the same; a file that cannot be written says so.
#include "engine/render/Png.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <unistd.h>

namespace kt {
namespace {

TEST(SavePng, WritesPixelsThatReadBackTheSame) {
    Image image(7, 3); // an odd width: rows are not padded
    for (size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<uint8_t>(i * 37 % 256);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kt_png_" + std::to_string(getpid()) + ".png")).string();
    std::string error;
    ASSERT_TRUE(SavePng(image, path, error)) << error;
    int w = 0, h = 0, channels = 0;
    unsigned char* read = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 3);
    EXPECT_TRUE(std::equal(image.rgba.begin(), image.rgba.end(), read));
    stbi_image_free(read);
    std::filesystem::remove(path);
}

TEST(SavePng, RefusesWhatItCannotWriteNamingTheFile) {
    struct Case {
        const char* name;
        Image image;
        std::string path;
    };
    const Case cases[] = {
        {"missing folder", Image(2, 2), "/nonexistent-folder/shot.png"},
        {"empty image", Image(), "/tmp/empty.png"},
        // The open succeeds and the writes fail: stb's own file writing reported this as written.
        {"full disk", Image(64, 64), "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(SavePng(c.image, c.path, error));
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
    }
}

} // namespace
} // namespace kt
