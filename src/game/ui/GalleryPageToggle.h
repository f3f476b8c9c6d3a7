// The gallery's page shown and hidden by one action: each press of `action` ("Menu Apply" by default)
// plays the page's entrance, the next its exit, and so on. The page's own buttons do the same by
// pointer; no control of the page is selected, so the press reaches the page by this one route only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace kt {

class PageAnimHandler;

class GalleryPageToggle : public Component {
public:
    Ref<PageAnimHandler> page;
    std::string action = "Menu Apply";
    bool entered = false; // whether the last call was the entrance

    void Update() override;
    void Toggle();
};

} // namespace kt
