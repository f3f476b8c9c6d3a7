// The interface system: lays out every active canvas, turns its graphics into the frame's UiQuads and
// routes pointer and navigation input to the controls.
//
// An engine service (`EngineContext::Current().Service<UiSystem>()`, made by the first canvas or control
// that is enabled) and the first EngineSystem (SystemOrder::Interface), so that it runs before the input
// layer reads its devices: a touch control that sets the custom controller in response to a pointer event is
// seen by the actions of the same frame.
//
// Each frame:
//   BeginFrame  if input is queued: lay out (what the player saw last frame, plus anything changed
//               since), then handle the queued calls in the order they were made
//   Update      (after the components' updates) controls refresh their look and fade their tints
//   Render      the renderer calls this system's contributor: lay out again, append the quads
// Layout order: canvases by sortingOrder, then the order they were enabled; inside a canvas depth
// first in Transform order, an object's graphics (in component order) before its children's, so
// children draw over their parents and later siblings over earlier ones.
//
// Input API, for the window (SDL mouse, touch, keyboard and pad events), tests and scripts. Positions
// are drawable pixels with the origin at the top-left corner (as SDL gives them; scale normalised
// touch coordinates by the drawable's size). Every call is queued and handled at the start of the
// next frame, in call order, so a run is deterministic whatever the device timing:
//   PointerDown(id, p) / PointerMove(id, p) / PointerUp(id, p)
//       id 0 is the mouse (left button), other ids are touches (SDL finger ids). A mouse move with no
//       button down only hovers; a second down of a pointer already down is taken as up then down.
//   Navigate(dx, dy)   one step: dx -1 left / +1 right, dy +1 up / -1 down (the pad's up is +1).
//                      With nothing selected it only selects: going down from the top canvas, the
//                      first canvas with a firstSelected or any control gives its firstSelected, else
//                      its first interactable control in drawing order.
//   Submit(source)     the selected control's submit (a button clicks).
//   Cancel(source)     raises OnCancel, then every active canvas's onCancel (top canvas first).
// One press, one use: `source` is the key or pad button that made the Submit or Cancel (none for code
// and tests). When Submit clicks a button, or Cancel has a handler (an OnCancel listener, or an active
// canvas whose onCancel has calls), the press is the interface's, and the input layer is told
// (InputSystem::ClaimPress) so that the actions bound to that key or button ("Menu Apply", "Drop In",
// "Back To Menu") do not also fire; otherwise the press reaches them as any other.
//
// Selection follows what is shown: at the start of each frame with queued input and after the frame's
// updates, when the selected control is hidden, disabled, not interactable or destroyed, or when a
// canvas with a firstSelected (or an object under it) has become shown since the last check, the top
// canvas's firstSelected, else its first interactable control, is selected. This happens only once a
// navigation, Submit or Cancel has been used since the last pointer press: a player who uses only the
// pointer sees no selection forced on the screen, as menus of games do.
#pragma once

#include "engine/core/EngineContext.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/input/Devices.h"
#include "engine/render/RenderFrame.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kt {

class Canvas;
class GameObject;
class Graphic;
class Selectable;
class Component;
class Transform;
struct UiDrawContext;

class UiSystem final : public EngineSystem {
public:
    static constexpr int kMousePointer = 0;

    explicit UiSystem(EngineContext& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    SystemOrder order() const override { return SystemOrder::Interface; }
    void BeginFrame() override;
    void Update() override;

    // ---- Input (queued; see above) ----
    void PointerDown(int pointerId, glm::vec2 screenPixels);
    void PointerMove(int pointerId, glm::vec2 screenPixels);
    void PointerUp(int pointerId, glm::vec2 screenPixels);
    void Navigate(int dx, int dy);
    void Submit(PressSource source = {});
    void Cancel(PressSource source = {});

    Event<> OnCancel;

    // What the queued input did in this frame's BeginFrame, in order: for a recorder that writes a
    // session down as a script. A click is a press and release of one pointer on one button that has no
    // press or release calls of its own (a held touch control is recorded through the actions it
    // drives), named by its object's path from the scene root; drags are not steps.
    struct Step {
        enum class Kind { Click, Navigate, Submit, Cancel };
        Kind kind = Kind::Click;
        std::string path;       // Click
        int dx = 0, dy = 0;     // Navigate
        Ref<GameObject> object; // Click: the button's object (a path may name a namesake first)
    };
    const std::vector<Step>& stepsThisFrame() const { return steps_; }

    // ---- Selection ----
    Selectable* selected() const;
    void SetSelected(Selectable* selectable);

    // ---- Queries on the last layout ----
    // The topmost graphic that takes pointers at a screen point (top-left origin), or nullptr.
    Graphic* Raycast(glm::vec2 screenPixels) const;
    // Whether a pointer that is down went down over the interface (the game can ignore it then).
    bool IsPointerOverUi(int pointerId) const;
    // The quads of the last layout, in drawing order.
    const std::vector<UiQuad>& quads() const { return quads_; }
    // The interactable controls drawn in the last layout, in drawing order (navigation's candidates).
    std::vector<Selectable*> navigables() const;

    // Lays out every canvas at the renderer's drawable size now (rectangles, quads, hit areas).
    void LayoutNow();
    uint64_t layoutPass() const { return pass_; }

    // Canvases and controls join while enabled (their OnEnable / OnDisable).
    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    void Register(Selectable* selectable);
    void Unregister(Selectable* selectable);

private:
    enum class Kind { Down, Move, Up, Navigate, Submit, Cancel };
    struct Queued {
        Kind kind;
        int pointer = 0;
        glm::vec2 position{0.0f};
        int dx = 0, dy = 0;
        PressSource source{};
    };
    struct Pointer {
        bool down = false;
        bool overUi = false;
        glm::vec2 position{0.0f};
        glm::vec2 pressPosition{0.0f};
        Ref<Component> press; // the handler that captured it
        Ref<Component> hover; // the handler under it
    };
    struct Hit {
        Ref<Graphic> graphic;
        std::array<glm::vec2, 4> corners; // screen pixels, top-left origin
        glm::vec4 clip;
    };
    struct Node; // the state passed down a canvas's hierarchy

    struct Target {
        bool overUi = false;          // a raycast target is under the point
        Component* handler = nullptr; // the handler it routes to, if any
    };

    void LayoutCanvas(Canvas& canvas, glm::vec2 screen);
    void Visit(Transform& transform, const Node& parent, bool isCanvasRoot);
    void Handle(const Queued& event);
    void HandleDown(int id, glm::vec2 p);
    void HandleMove(int id, glm::vec2 p);
    void HandleUp(int id, glm::vec2 p);
    void HandleNavigate(int dx, int dy);
    void HandleSubmit(PressSource source);
    void HandleCancel(PressSource source);
    void ClaimPress(PressSource source);
    // Re-selects as documented above when the selection is gone or a page came up.
    void FollowShownPages(bool keyStep = false);
    void UpdateHover(int id, Pointer& pointer, Component* now);
    // The topmost hit and the first enabled pointer handler on its object or its ancestors.
    Target TargetAt(glm::vec2 p) const;
    Selectable* DefaultSelection() const;

    EngineContext& engine_;
    class Renderer& renderer_;
    std::vector<Queued> queue_;
    std::map<int, Pointer> pointers_; // by id: handled in a stable order
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<Selectable>> selectables_;
    Ref<Selectable> selected_;
    std::vector<UiQuad> quads_;
    std::vector<Hit> hits_;
    struct Navigable {
        Ref<Selectable> selectable;
        Ref<Canvas> canvas;
    };
    std::vector<Navigable> navigables_;
    std::vector<Ref<Canvas>> drawnCanvases_; // in drawing order
    uint64_t pass_ = 0;
    glm::vec2 screen_{0.0f};
    std::vector<Step> steps_;
    // Selection following: whether keys or a pad drive (from the start, and again after a pointer press
    // from the first key or pad step), the objects of canvases' firstSelected shown at the last check,
    // and the last selection that was live.
    bool navigating_ = true;
    std::vector<Ref<Canvas>> shownPages_;
    bool hadSelection_ = false;
};

} // namespace kt
