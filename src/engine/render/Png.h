// Writing pictures as PNG files (screenshots, test and benchmark output).
//
// Encoding a 1280x720 frame takes about 100 ms here, so a game calls this off the frame path (a
// worker thread, with a copy of the image). Safe to call from any thread. Every write is checked to the
// end: a full disk fails the last blocks, not the open, and stb's own file writing ignores that.
#pragma once

#include "engine/core/Result.h"
#include "engine/render/Texture.h"

#include <string>

namespace kt {

struct PngOptions {
    bool alpha = true;              // false: the colours only (a window's frame is opaque)
    std::string what = "a picture"; // how a message names what was not written
};

// Writes `image` (RGBA, top row first) to `path`; the error names the file, `what` and the reason:
//   "/dev/full: cannot write the screenshot (No space left on device)"
Status WritePng(const std::string& path, const Image& image, const PngOptions& options = {});

// The same, as a flag with the message in `error`.
bool SavePng(const Image& image, const std::string& path, std::string& error);

} // namespace kt
