/*
 * Hands out increasing sequence numbers from an atomic counter and finds the current engine's
 * registry.
 */
#include "engine/render/RenderRegistry.h"

#include "engine/core/Engine.h"

#include <atomic>

namespace kt {

namespace {
std::atomic<uint64_t> nextSequence{1};
}

RenderSequence::RenderSequence() : value(nextSequence++) {}

RenderRegistry& RenderRegistry::Current() { return Engine::Current().Service<RenderRegistry>(); }

} // namespace kt
