/*
 * Makes one SDL call, the SDL_Quit that runs on destruction.
 */
#include "engine/platform/PlatformSession.h"

#include <SDL.h>

namespace kt {

PlatformSession::~PlatformSession() { SDL_Quit(); }

} // namespace kt
