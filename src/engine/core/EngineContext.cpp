/*
 * Tracks the current engine through a process-wide pointer. Each constructor saves the previous
 * engine and each destructor puts it back, so nested engines must end in reverse order of
 * creation. Teardown of objects and services is a separate step, run while this engine is still
 * current.
 */
#include "engine/core/EngineContext.h"

#include "engine/core/Scheduler.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <filesystem>

namespace kt {

namespace {
EngineContext* g_current = nullptr;
uint64_t g_serial = 0;
} // namespace

EngineContext::EngineContext(std::string contentDir)
    : contentDir_(std::move(contentDir)), scheduler_(std::make_unique<Scheduler>()),
      world_(std::make_unique<World>()), previous_(g_current) {
    g_current = this;
    ++g_serial;
}

EngineContext::~EngineContext() { g_current = previous_; }

EngineContext& EngineContext::Current() {
    assert(g_current && "no engine: create a kt::Engine first");
    return *g_current;
}

bool EngineContext::HasCurrent() { return g_current != nullptr; }

uint64_t EngineContext::Serial() { return g_serial; }

void EngineContext::DestroyObjectsAndServices() {
    world_->DestroyAll();
    scheduler_->Clear();
    // The list holds raw pointers, some of them into the services, so it is emptied before those
    // are destroyed.
    systems_.clear();
    while (!services_.empty())
        services_.pop_back();
}

void EngineContext::AddSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) != systems_.end()) return;
    systems_.push_back(system);
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const EngineSystem* a, const EngineSystem* b) { return a->order() < b->order(); });
}

std::string EngineContext::ContentDisplayPath(const std::string& relative) const {
    const std::filesystem::path dir(contentDir_);
    // With a trailing slash filename() is empty and the parent's is taken: "/data/content/" and
    // "/data/content" both give "content".
    const std::string base =
        dir.filename().empty() ? dir.parent_path().filename().string() : dir.filename().string();
    return base + "/" + relative;
}

} // namespace kt
