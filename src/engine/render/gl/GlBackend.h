// The OpenGL 3.3 core / GLES 3.0 drawing back end. Needs a current GL context (the window makes it)
// and loads GL entry points through libepoxy.
#pragma once

#include "engine/render/RenderBackend.h"

#include <memory>
#include <string>

namespace kt {

// The back end for the current context, or nullptr with `error` saying why (no GL 3.3 / GLES 3.0, a
// shader that does not compile on this driver).
std::unique_ptr<RenderBackend> CreateGlBackend(std::string& error);

} // namespace kt
