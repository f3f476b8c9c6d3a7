// A scope in which the allocations made are the system's, not ours: D-Bus (which SDL's video start-up
// talks to) and the GL driver keep one-time allocations for the life of the process. A sanitizer build
// would report them as leaks; inside this scope LeakSanitizer looks away. Elsewhere it does nothing.
#pragma once

// LeakSanitizer's switch, present only in sanitizer builds (weak: null elsewhere).
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace kt {

class SystemAllocations {
public:
    SystemAllocations() {
        if (__lsan_disable) __lsan_disable();
    }
    ~SystemAllocations() {
        if (__lsan_enable) __lsan_enable();
    }
    SystemAllocations(const SystemAllocations&) = delete;
    SystemAllocations& operator=(const SystemAllocations&) = delete;
};

} // namespace kt
