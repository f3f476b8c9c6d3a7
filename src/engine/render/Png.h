// Writing pictures as PNG files (screenshots, test and benchmark output).
//
// Encoding a 1280x720 frame takes about 100 ms here, so a game calls this off the frame path (a
// worker thread, with a copy of the image). Safe to call from any thread.
#pragma once

#include "engine/render/Texture.h"

#include <string>

namespace kt {

// Writes `image` (RGBA, top row first) to `path`; false with `error` naming the file and the problem.
bool SavePng(const Image& image, const std::string& path, std::string& error);

} // namespace kt
