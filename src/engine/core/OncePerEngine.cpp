/*
 * Compares the stored serial before the lookup, so keys from an earlier engine cannot suppress a
 * first answer.
 */
#include "engine/core/OncePerEngine.h"

#include "engine/core/EngineContext.h"

namespace kt {

bool OncePerEngine::First(std::string_view key) {
    if (engine_ != EngineContext::Serial()) {
        seen_.clear();
        engine_ = EngineContext::Serial();
    }
    if (seen_.contains(key)) return false;
    seen_.emplace(key);
    return true;
}

} // namespace kt
