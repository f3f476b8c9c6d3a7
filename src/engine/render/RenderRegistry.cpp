/*
 * Numbers components in creation order from one atomic counter for the process and looks up the
 * current engine's registry service.
 */
#include "engine/render/RenderRegistry.h"

#include "engine/core/EngineContext.h"

#include <atomic>

namespace kt {

namespace {
std::atomic<uint64_t> nextSequence{1};
}

RenderSequence::RenderSequence() : value(nextSequence++) {}

RenderRegistry& RenderRegistry::Current() { return EngineContext::Current().Service<RenderRegistry>(); }

} // namespace kt
