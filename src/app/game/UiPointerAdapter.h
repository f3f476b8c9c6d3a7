// Hands the window's pointer and navigation input to the interface layer.
//
// The window names the mouse -1 and fingers 0, 1, 2...; the interface names the mouse's left button 0
// and touches by their own ids, so fingers move up by one. Directions agree (dy +1 is up).
#pragma once

#include "engine/platform/PointerSink.h"
#include "engine/ui/UiSystem.h"

namespace kt {

class UiPointerAdapter final : public PointerSink {
public:
    explicit UiPointerAdapter(UiSystem& ui) : ui_(ui) {}
    void PointerDown(int id, glm::vec2 at) override { ui_.PointerDown(UiId(id), at); }
    void PointerMove(int id, glm::vec2 at) override { ui_.PointerMove(UiId(id), at); }
    void PointerUp(int id, glm::vec2 at) override { ui_.PointerUp(UiId(id), at); }
    void Navigate(int dx, int dy) override { ui_.Navigate(dx, dy); }
    void Submit(PressSource source) override { ui_.Submit(source); }
    void Cancel(PressSource source) override { ui_.Cancel(source); }

private:
    static int UiId(int windowId) { return windowId == kMousePointerId ? 0 : windowId + 1; }
    UiSystem& ui_;
};

} // namespace kt
