// A set of keys seen once per engine: the memory behind "said once" warnings.
//
// A warning said once is held by a static set where it is said (the renderer's unknown shaders, the
// fonts it cannot find), which would outlive the engine and keep a second engine in the same
// process (the next test, a restarted game) from ever saying it. This set empties itself the first
// time it is asked under a new engine (EngineContext::Serial), so each engine says each warning
// once. Main thread only, like the rest of the engine.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace kt {

class OncePerEngine {
public:
    // True the first time the current engine asks with this key.
    bool First(std::string_view key);

private:
    uint64_t engine_ = 0;
    std::set<std::string, std::less<>> seen_;
};

} // namespace kt
