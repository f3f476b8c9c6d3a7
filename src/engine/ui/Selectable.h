// The base of interface controls that can be selected, navigated to and tinted: buttons and sliders.
//
// Look: with the ColorTint transition, the target graphic (the graphic on the same object unless set)
// is tinted by the colour of the control's state, fading over `fadeDuration` real seconds:
//   Disabled     not interactable (own flag, or a CanvasGroup above with interactable off)
//   Pressed      a pointer that went down on it is down and over it
//   Highlighted  a pointer is over it
//   Selected     it is the UiSystem's selected control
//   Normal       otherwise
// The tint multiplies the graphic's colour (times colorMultiplier), so fades of that colour still show.
//
// Navigation (UiSystem::Navigate): Automatic picks, among the interactable controls drawn this frame,
// the one whose centre lies best in the direction: of those ahead (dot product > 0), the highest
// dot / distance², so near and straight ahead beats far or sideways. Explicit follows selectOnUp/Down/
// Left/Right (nothing where unset). None is never left by navigation and never navigated to.
//
// Events set in data: `onSelect` when it becomes the UiSystem's selected control (by navigation, a
// pointer going down on it, or code), `onDeselect` when it stops being it, and `onPointerEnter` when a
// pointer comes over it while it is interactable (wiring that to its own "Select" makes hovering
// select, as on a desktop menu). They let data keep a highlight or a list in step with the selection.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/scene/DataEvent.h"
#include "engine/ui/PointerEvents.h"

#include <glm/vec2.hpp>

#include <set>

namespace kt {

class Graphic;
class RectTransform;

class Selectable : public Component, public PointerHandler {
public:
    enum class Transition { None, ColorTint };
    enum class Navigation { Automatic, Explicit, None };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White;
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f; // 1..5
    float fadeDuration = 0.1f;    // real seconds
    Navigation navigation = Navigation::Automatic;
    Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
    DataEvent onSelect;
    DataEvent onDeselect;
    DataEvent onPointerEnter;

    // Own flag, groups above, and active and enabled.
    bool IsInteractable() const;
    bool IsSelected() const;
    bool IsPressed() const;
    bool IsHighlighted() const { return !hoveredBy_.empty(); }
    State currentState() const;
    // Makes this the selected control (it need not be interactable, as with code elsewhere).
    void Select();
    void SetInteractable(bool value) { interactable = value; }
    Graphic* graphic() const;
    RectTransform* rectTransform() const;

    // Navigation from here by one step; nullptr when there is nowhere to go.
    Selectable* FindSelectableOnUp() const { return FindInDirection({0.0f, 1.0f}, selectOnUp); }
    Selectable* FindSelectableOnDown() const { return FindInDirection({0.0f, -1.0f}, selectOnDown); }
    Selectable* FindSelectableOnLeft() const { return FindInDirection({-1.0f, 0.0f}, selectOnLeft); }
    Selectable* FindSelectableOnRight() const { return FindInDirection({1.0f, 0.0f}, selectOnRight); }

    // A navigation step while selected; true when the control used it (a slider's value), so the
    // selection does not move.
    virtual bool OnMove(int dx, int dy) {
        (void)dx;
        (void)dy;
        return false;
    }
    virtual void OnSubmit() {}
    // Raise onSelect / onDeselect; an override calls these too.
    virtual void OnSelect();
    virtual void OnDeselect();
    // Once a frame after the components' updates, before the tint: bring the look up to date with
    // fields that code may have set directly.
    virtual void Refresh() {}

    void OnPointerEnter(const PointerEvent& e) override;
    void OnPointerExit(const PointerEvent& e) override { hoveredBy_.erase(e.pointerId); }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

    void OnEnable() override;
    void OnDisable() override;

    // Moves the tint towards the state's colour by `realSeconds` (the UiSystem, once a frame).
    void UpdateTint(float realSeconds);

protected:
    Selectable() = default;
    const std::set<int>& pressedBy() const { return pressedBy_; }

private:
    friend class UiSystem;
    Selectable* FindInDirection(glm::vec2 direction, const Ref<Selectable>& explicitTarget) const;

    std::set<int> pressedBy_; // pointers down on it
    std::set<int> hoveredBy_; // pointers over it
    Color tint_ = Color::White;
    Color tintFrom_ = Color::White;
    Color tintTo_ = Color::White;
    float tintTime_ = 0.0f;
    bool tintStarted_ = false;
};

} // namespace kt
