// Scene-wide lookups for components: the first (or every) component of a type in the current world.
#pragma once

#include "engine/core/EngineContext.h"
#include "engine/core/World.h"

namespace kt {

// The first enabled component of type T on an active object, in creation order; nullptr if none.
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    return EngineContext::Current().world().FindObjectOfType<T>(includeInactive);
}

template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return EngineContext::Current().world().FindObjectsOfType<T>(includeInactive);
}

} // namespace kt
