#include "engine/ui/UiSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kt {

struct UiSystem::Node {
    glm::mat4 m{1.0f}; // element frame to screen pixels, bottom-left origin
    UiRect rect;
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    glm::vec4 clip{0.0f, 0.0f, -1.0f, -1.0f};
    Canvas* canvas = nullptr;
    float scale = 1.0f;
    glm::vec2 origin{0.0f}; // the canvas's bottom-left corner, screen pixels from the bottom-left
};

namespace {

// Scales first, then rotates, then moves. The position is passed in because Visit may have just
// worked it out from the anchors.
glm::mat4 LocalMatrix(const Transform& t, glm::vec3 position) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(t.localRotation()) *
           glm::scale(glm::mat4(1.0f), t.localScale());
}

// Intersection of two scissors (x, y, w, h; w < 0 none).
glm::vec4 Intersect(glm::vec4 a, glm::vec4 b) {
    // (0, 0, 100, 100) with (50, 50, 100, 100) gives (50, 50, 50, 50). Clips that do not meet give
    // a size of 0; a negative one would read as no clip.
    if (a.z < 0.0f) return b;
    if (b.z < 0.0f) return a;
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool InsideClip(glm::vec2 p, glm::vec4 clip) {
    return clip.z < 0.0f ||
           (p.x >= clip.x && p.y >= clip.y && p.x <= clip.x + clip.z && p.y <= clip.y + clip.w);
}

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Inside a convex quad given in order (either winding); a collapsed quad holds nothing.
bool InsideQuad(glm::vec2 p, const std::array<glm::vec2, 4>& q) {
    // The cross product of the diagonals is twice the signed area, so its sign tells the winding.
    const float area = Cross(q[2] - q[0], q[3] - q[1]);
    if (std::abs(area) < 1e-6f) return false;
    for (int i = 0; i < 4; ++i) {
        const float side = Cross(q[(i + 1) % 4] - q[i], p - q[i]);
        // The point must lie on the inner side of each edge; a point exactly on an edge gives 0
        // and counts as inside.
        if (side * area < 0.0f) return false;
    }
    return true;
}

// The top-level canvas a canvas is drawn in (itself when it is one).
const Canvas* RootOf(const Canvas* c) {
    for (const Transform* t = c->transform().parent(); t; t = t->parent())
        if (const Canvas* above = t->gameObject().GetComponent<Canvas>(); above && above->enabled())
            c = above;
    return c;
}

// The object's path from its scene root, as World::Find reads it.
std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// The input code calls through the result without a null check. That holds because `hover` and
// `press` are set only from handlers that TargetAt found by their kHandler bit.
PointerHandler* AsHandler(Component* c) { return c ? dynamic_cast<PointerHandler*>(c) : nullptr; }

// What a component is to the layout. A dynamic_cast per component and kind would cost more than the
// whole layout, so the answer is kept per registered type (a component's type never changes); types
// not registered are asked every time.
enum LayoutKind : uint8_t {
    // Separate bits, since one component can be several kinds at once, such as a Selectable that
    // also handles the pointer. Visit relies on these bits for its static_casts.
    kRect = 1,
    kGroup = 2,
    kMask = 4,
    kFitter = 8,
    kGraphic = 16,
    kSelectable = 32,
    kHandler = 64
};

uint8_t KindsOf(Component& c) {
    static std::unordered_map<const TypeInfo*, uint8_t> byType;
    const TypeInfo* type = c.typeInfo();
    // Components without type information are not cached, or they would share the entry for null.
    if (type)
        if (auto it = byType.find(type); it != byType.end()) return it->second;
    uint8_t kinds = 0;
    if (dynamic_cast<RectTransform*>(&c)) kinds |= kRect;
    if (dynamic_cast<CanvasGroup*>(&c)) kinds |= kGroup;
    if (dynamic_cast<RectMask*>(&c)) kinds |= kMask;
    if (dynamic_cast<ContentSizeFitter*>(&c)) kinds |= kFitter;
    if (dynamic_cast<Graphic*>(&c)) kinds |= kGraphic;
    if (dynamic_cast<Selectable*>(&c)) kinds |= kSelectable;
    if (dynamic_cast<PointerHandler*>(&c)) kinds |= kHandler;
    if (type) byType.emplace(type, kinds);
    return kinds;
}

} // namespace

UiSystem::UiSystem(EngineContext& engine) : engine_(engine), renderer_(engine.Service<Renderer>()) {
    renderer_.AddContributor(this, [this](RenderFrame& frame) {
        LayoutNow();
        frame.ui.insert(frame.ui.end(), quads_.begin(), quads_.end());
    });
}

// The contributor captures `this`, so it must be gone before the system is.
UiSystem::~UiSystem() { renderer_.RemoveContributor(this); }

// ---- Registration ------------------------------------------------------------------------------

void UiSystem::Register(Canvas* canvas) {
    // Dead references are swept out on registration, and a canvas already in the list is not added
    // twice, which would draw it twice.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c.IsAlive(); });
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end())
        canvases_.emplace_back(canvas);
}

void UiSystem::Unregister(Canvas* canvas) {
    std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c.IsAlive() || c.Get() == canvas; });
}

void UiSystem::Register(Selectable* selectable) {
    std::erase_if(selectables_, [](const Ref<Selectable>& s) { return !s.IsAlive(); });
    if (std::find(selectables_.begin(), selectables_.end(), selectable) == selectables_.end())
        selectables_.emplace_back(selectable);
}

void UiSystem::Unregister(Selectable* selectable) {
    std::erase_if(selectables_,
                  [selectable](const Ref<Selectable>& s) { return !s.IsAlive() || s.Get() == selectable; });
    // The selection is dropped silently: OnDeselect is not called on a control that is leaving.
    if (selected_.Get() == selectable) selected_.Reset();
}

// ---- Layout ------------------------------------------------------------------------------------

void UiSystem::LayoutNow() {
    // Stamped on every RectTransform visited, so one that was skipped keeps an older number.
    ++pass_;
    const glm::ivec2 drawable = renderer_.drawableSize();
    // A drawable of size 0 counts as 1 pixel, which keeps the screen size above zero for the
    // divisions that follow.
    screen_ = {static_cast<float>(std::max(drawable.x, 1)), static_cast<float>(std::max(drawable.y, 1))};
    quads_.clear();
    hits_.clear();
    navigables_.clear();
    drawnCanvases_.clear();

    std::vector<Canvas*> roots;
    for (const Ref<Canvas>& ref : canvases_)
        if (Canvas* c = ref.Get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    // Canvases with equal order keep the order they were registered in. Later ones draw on top and
    // are hit first.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* canvas : roots) {
        drawnCanvases_.emplace_back(canvas);
        LayoutCanvas(*canvas, screen_);
    }
}

void UiSystem::LayoutCanvas(Canvas& canvas, glm::vec2 screen) {
    // The canvas covers its rectangle (the main camera's viewport by default), not the whole drawable.
    const glm::vec4 area = canvas.PixelRectFor(glm::ivec2(screen));
    const glm::vec2 origin(area.x, area.y), extent(area.z, area.w);
    const float scale = canvas.ScaleFactorFor(extent);
    canvas.currentScale_ = scale;
    canvas.size_ = extent / scale;
    canvas.pixelRect_ = area;

    // A top-level canvas stands at its rectangle's centre at its scale, so that world positions below
    // it are screen pixels.
    Transform& t = canvas.transform();
    const glm::vec2 middle = origin + extent * 0.5f;
    const glm::vec3 centre(middle, t.localPosition().z);
    if (t.localPosition() != centre) t.SetLocalPosition(centre);
    if (t.localScale() != glm::vec3(scale)) t.SetLocalScale(glm::vec3(scale));

    Node root;
    root.m = glm::translate(glm::mat4(1.0f), glm::vec3(middle, 0.0f)) *
             glm::scale(glm::mat4(1.0f), glm::vec3(scale, scale, 1.0f));
    root.rect = {-canvas.size_ * 0.5f, canvas.size_};
    root.canvas = &canvas;
    root.scale = scale;
    root.origin = origin;
    Visit(t, root, true);
}

void UiSystem::Visit(Transform& t, const Node& parent, bool isCanvasRoot) {
    GameObject& object = t.gameObject();
    if (!object.activeInHierarchy()) return;

    RectTransform* rt = nullptr;
    CanvasGroup* group = nullptr;
    RectMask* mask = nullptr;
    ContentSizeFitter* fitter = nullptr;
    uint8_t present = 0;
    for (const auto& component : object.components()) {
        Component* c = component.get();
        const uint8_t kinds = KindsOf(*c);
        present |= kinds;
        if (kinds & kRect) rt = static_cast<RectTransform*>(c);
        if (!c->enabled()) continue;
        if (kinds & kGroup) group = static_cast<CanvasGroup*>(c);
        if (kinds & kMask) mask = static_cast<RectMask*>(c);
        if (kinds & kFitter) fitter = static_cast<ContentSizeFitter*>(c);
    }

    Node n = parent;
    if (isCanvasRoot) {
        // The canvas's own rectangle is its screen area; its graphics draw over the whole of it.
    } else if (rt) {
        if (fitter) fitter->Fit(parent.rect.size);
        const glm::vec2 aMin = parent.rect.min + rt->anchorMin * parent.rect.size;
        const glm::vec2 aMax = parent.rect.min + rt->anchorMax * parent.rect.size;
        const glm::vec2 size = (aMax - aMin) + rt->sizeDelta;
        const glm::vec2 reference = aMin + rt->pivot * (aMax - aMin);

        // Whichever of anchoredPosition and the Transform moved since the last layout leads.
        const glm::vec3 local = t.localPosition();
        if (rt->synced_ && rt->anchoredPosition == rt->syncedAnchored_ &&
            glm::vec2(local) != rt->syncedLocal_)
            rt->anchoredPosition = glm::vec2(local) - reference;
        const glm::vec2 position = reference + rt->anchoredPosition;
        if (glm::vec2(local) != position) t.SetLocalPosition({position, local.z});
        rt->syncedAnchored_ = rt->anchoredPosition;
        rt->syncedLocal_ = position;
        rt->synced_ = true;

        n.m = parent.m * LocalMatrix(t, {position, local.z});
        n.rect = {-rt->pivot * size, size};
    } else {
        // A plain object in an interface keeps its Transform and has no area of its own.
        n.m = parent.m * LocalMatrix(t, t.localPosition());
        n.rect = {};
    }

    // Drawn (and hit) with the canvas's depth; children go on from the flat matrix.
    const glm::mat4 drawn = n.canvas ? n.canvas->WithDepth(n.m) : n.m;
    const auto toScreen = [&](glm::vec2 p) {
        const glm::vec4 s = drawn * glm::vec4(p, 0.0f, 1.0f);
        return glm::vec2(s.x, screen_.y - s.y);
    };
    const std::array<glm::vec2, 4> corners = {toScreen(n.rect.min), toScreen({n.rect.min.x, n.rect.max().y}),
                                              toScreen(n.rect.max()),
                                              toScreen({n.rect.max().x, n.rect.min.y})};
    if (rt) {
        rt->rect_ = n.rect;
        rt->parentSize_ = parent.rect.size;
        rt->localToScreen_ = drawn;
        rt->screenCorners_ = corners;
        for (int i = 0; i < 4; ++i)
            rt->canvasCorners_[i] = (glm::vec2(corners[i].x, screen_.y - corners[i].y) - n.origin) / n.scale;
        rt->screenHeight_ = screen_.y;
        rt->canvas_ = n.canvas;
        rt->layoutPass_ = pass_;
    }

    if (group) {
        n.alpha = group->ignoreParentGroups ? group->alpha : n.alpha * group->alpha;
        n.blocksRaycasts =
            group->ignoreParentGroups ? group->blocksRaycasts : n.blocksRaycasts && group->blocksRaycasts;
    }
    if (mask) {
        glm::vec2 lo = corners[0], hi = corners[0];
        for (const glm::vec2& c : corners) {
            lo = glm::min(lo, c);
            hi = glm::max(hi, c);
        }
        n.clip = Intersect(n.clip, {lo, hi - lo});
    }

    UiDrawContext context;
    context.localToScreen = drawn;
    context.rect = n.rect;
    context.alpha = n.alpha;
    context.screenHeight = screen_.y;
    context.canvasScale = n.scale;
    context.clip = n.clip;
    context.out = &quads_;
    for (const auto& component : object.components()) {
        if (!(present & (kGraphic | kSelectable))) break;
        Component* c = component.get();
        if (!c->enabled()) continue;
        const uint8_t kinds = KindsOf(*c);
        if (kinds & kGraphic) {
            auto* graphic = static_cast<Graphic*>(c);
            graphic->Draw(context);
            if (graphic->raycastTarget && n.blocksRaycasts) hits_.push_back({graphic, corners, n.clip});
        } else if (kinds & kSelectable) {
            auto* selectable = static_cast<Selectable*>(c);
            if (selectable->navigation != Selectable::Navigation::None && selectable->IsInteractable())
                navigables_.push_back({selectable, n.canvas});
        }
    }

    // Children may be re-parented by what they do; walk a copy.
    const std::vector<Transform*> children = t.children();
    for (Transform* child : children)
        Visit(*child, n, false);
}

// ---- Queries -----------------------------------------------------------------------------------

Graphic* UiSystem::Raycast(glm::vec2 p) const {
    // Backwards through drawing order, so the topmost graphic wins. The hits date from the last
    // layout, hence the fresh check that the graphic is alive and enabled.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        Graphic* g = it->graphic.Get();
        if (!g || !g->isActiveAndEnabled() || !InsideClip(p, it->clip) || !InsideQuad(p, it->corners))
            continue;
        return g;
    }
    return nullptr;
}

UiSystem::Target UiSystem::TargetAt(glm::vec2 p) const {
    Target target;
    Graphic* g = Raycast(p);
    if (!g) return target;
    // Set before a handler is looked for: a bare panel without one still counts as interface under
    // the pointer.
    target.overUi = true;
    // Climbs to the nearest object with an active handler, so a press on a button's label reaches
    // the button.
    for (Transform* t = &g->transform(); t; t = t->parent()) {
        for (const auto& component : t->gameObject().components())
            if ((KindsOf(*component) & kHandler) && component->isActiveAndEnabled()) {
                target.handler = component.get();
                return target;
            }
        if (t->gameObject().GetComponent<Canvas>()) break; // handlers live inside the canvas
    }
    return target;
}

// Answers for the place of the press, not the present one: it stays true while the pointer is
// dragged off the interface and ends with the release. A mouse that only hovers gives false.
bool UiSystem::IsPointerOverUi(int pointerId) const {
    const auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down && it->second.overUi;
}

std::vector<Selectable*> UiSystem::navigables() const {
    std::vector<Selectable*> out;
    for (const Navigable& n : navigables_)
        if (Selectable* s = n.selectable.Get()) out.push_back(s);
    return out;
}

// A disabled selection is hidden but not cleared, so it counts again once the control is enabled.
Selectable* UiSystem::selected() const {
    Selectable* s = selected_.Get();
    return s && s->isActiveAndEnabled() ? s : nullptr;
}

void UiSystem::SetSelected(Selectable* selectable) {
    Selectable* previous = selected_.Get();
    if (previous == selectable) return;
    // Stored before the callbacks run, so one that asks for the selection sees the new control.
    selected_ = selectable;
    if (previous) previous->OnDeselect();
    if (selectable) selectable->OnSelect();
}

// ---- Input -------------------------------------------------------------------------------------

void UiSystem::PointerDown(int id, glm::vec2 p) { queue_.push_back({Kind::Down, id, p}); }
void UiSystem::PointerMove(int id, glm::vec2 p) { queue_.push_back({Kind::Move, id, p}); }
void UiSystem::PointerUp(int id, glm::vec2 p) { queue_.push_back({Kind::Up, id, p}); }
void UiSystem::Navigate(int dx, int dy) { queue_.push_back({Kind::Navigate, 0, {}, dx, dy}); }
void UiSystem::Submit(PressSource source) { queue_.push_back({Kind::Submit, 0, {}, 0, 0, source}); }
void UiSystem::Cancel(PressSource source) { queue_.push_back({Kind::Cancel, 0, {}, 0, 0, source}); }

void UiSystem::BeginFrame() {
    steps_.clear();
    if (queue_.empty()) return;
    LayoutNow();
    // What the handlers queue waits for the next frame.
    const std::vector<Queued> events = std::move(queue_);
    queue_.clear();
    for (const Queued& e : events) {
        // A page that a step showed selects its control before the next step acts (a Submit that
        // opens a page and a Navigate in the same frame move on the new page).
        // A key or pad step with nothing selected first selects the shown page's control, so that the
        // first Submit on a page clicks it rather than only selecting it.
        if (e.kind == Kind::Navigate || e.kind == Kind::Submit || e.kind == Kind::Cancel) {
            navigating_ = true;
            FollowShownPages(true);
        }
        Handle(e);
    }
    FollowShownPages();
}

void UiSystem::FollowShownPages(bool keyStep) {
    // The canvases whose firstSelected is shown now; those that were not at the last check came up.
    std::vector<Ref<Canvas>> shown;
    std::vector<Canvas*> cameUp;
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        Selectable* first = c->firstSelected.Get();
        if (!first || !first->IsInteractable()) continue;
        shown.emplace_back(c);
        if (std::find(shownPages_.begin(), shownPages_.end(), ref) == shownPages_.end()) cameUp.push_back(c);
    }
    shownPages_ = std::move(shown);

    // Lost: the selection was live at the last check and is not now (once, not at every check while
    // nothing else can be selected).
    Selectable* current = selected();
    const bool live = current && current->IsInteractable();
    const bool lost = hadSelection_ && !live;
    hadSelection_ = live;
    if (!navigating_ || (!lost && cameUp.empty() && (live || !keyStep))) return;

    LayoutNow(); // what is drawn now decides the first control
    Selectable* pick = nullptr;
    if (!cameUp.empty()) {
        // Of the pages that came up, the one drawn on top (its own canvas, or the one it lies in).
        pick = cameUp.back()->firstSelected.Get();
        bool found = false;
        for (auto it = drawnCanvases_.rbegin(); it != drawnCanvases_.rend() && !found; ++it)
            for (auto page = cameUp.rbegin(); page != cameUp.rend() && !found; ++page)
                if (RootOf(*page) == it->Get()) {
                    pick = (*page)->firstSelected.Get();
                    found = true;
                }
    }
    if (!pick) pick = DefaultSelection();
    if (pick && pick != current) SetSelected(pick);
    hadSelection_ = selected() && selected()->IsInteractable();
}

void UiSystem::Update() {
    FollowShownPages(); // pages the frame's updates showed or hid
    const float dt = static_cast<float>(engine_.time().unscaledDeltaTime);
    const std::vector<Ref<Selectable>> selectables = selectables_;
    for (const Ref<Selectable>& ref : selectables)
        if (Selectable* s = ref.Get(); s && s->isActiveAndEnabled()) {
            s->Refresh();
            s->UpdateTint(dt);
        }
}

void UiSystem::Handle(const Queued& e) {
    switch (e.kind) {
    case Kind::Down: HandleDown(e.pointer, e.position); break;
    case Kind::Move: HandleMove(e.pointer, e.position); break;
    case Kind::Up: HandleUp(e.pointer, e.position); break;
    case Kind::Navigate:
        navigating_ = true;
        steps_.push_back({Step::Kind::Navigate, {}, e.dx, e.dy, {}});
        HandleNavigate(e.dx, e.dy);
        break;
    case Kind::Submit:
        navigating_ = true;
        steps_.push_back({Step::Kind::Submit, {}, 0, 0, {}});
        HandleSubmit(e.source);
        break;
    case Kind::Cancel:
        navigating_ = true;
        steps_.push_back({Step::Kind::Cancel, {}, 0, 0, {}});
        HandleCancel(e.source);
        break;
    }
}

void UiSystem::ClaimPress(PressSource source) {
    if (source.kind != PressSource::Kind::None) engine_.Service<InputSystem>().ClaimPress(source);
}

void UiSystem::HandleSubmit(PressSource source) {
    Selectable* s = selected();
    if (!s) return;
    // Only a click takes the press: a slider's submit does nothing, so the press goes on to the actions.
    if (dynamic_cast<Button*>(s) && s->IsInteractable()) ClaimPress(source);
    s->OnSubmit();
}

void UiSystem::HandleCancel(PressSource source) {
    const std::vector<Ref<Canvas>> canvases(drawnCanvases_.rbegin(), drawnCanvases_.rend());
    bool handled = OnCancel.ListenerCount() > 0;
    for (const Ref<Canvas>& ref : canvases)
        if (Canvas* c = ref.Get(); c && c->isActiveAndEnabled())
            for (const DataEvent::Call& call : c->onCancel.calls())
                handled = handled || call.target.IsAlive();
    if (handled) ClaimPress(source);
    OnCancel.Invoke();
    for (const Ref<Canvas>& ref : canvases)
        if (Canvas* c = ref.Get(); c && c->isActiveAndEnabled()) c->onCancel.Invoke();
}

void UiSystem::UpdateHover(int id, Pointer& pointer, Component* now) {
    Component* before = pointer.hover.Get();
    if (before == now) return;
    // Changed before the calls so that the state is already right if a handler looks. The old
    // component gets its exit before the new one gets its enter, but no exit at all if it has been
    // disabled.
    pointer.hover = now;
    PointerEvent e{id, pointer.position, pointer.pressPosition, {}};
    if (before && before->isActiveAndEnabled()) AsHandler(before)->OnPointerExit(e);
    if (now) AsHandler(now)->OnPointerEnter(e);
}

void UiSystem::HandleDown(int id, glm::vec2 p) {
    if (auto it = pointers_.find(id); it != pointers_.end() && it->second.down) HandleUp(id, p);
    navigating_ = false;
    Pointer& pointer = pointers_[id];
    const Target target = TargetAt(p);
    pointer.down = true;
    pointer.overUi = target.overUi;
    pointer.position = pointer.pressPosition = p;
    UpdateHover(id, pointer, target.handler);
    pointer.press = target.handler;
    if (!target.handler) return;
    AsHandler(target.handler)->OnPointerDown({id, p, p, {}});
    if (auto* s = dynamic_cast<Selectable*>(target.handler); s && s->IsInteractable()) SetSelected(s);
}

void UiSystem::HandleMove(int id, glm::vec2 p) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) {
        if (id != kMousePointer) return; // a finger that is not down does not exist
        it = pointers_.emplace(id, Pointer{}).first;
        // Starts at the present position so that the mouse's first delta is 0.
        it->second.position = p;
    }
    Pointer& pointer = it->second;
    const glm::vec2 delta = p - pointer.position;
    pointer.position = p;
    if (id == kMousePointer || pointer.down) UpdateHover(id, pointer, TargetAt(p).handler);
    if (!pointer.down) return;
    // Drags go to the component that was pressed, even after the pointer has left it.
    if (Component* press = pointer.press.Get(); press && press->isActiveAndEnabled())
        AsHandler(press)->OnDrag({id, p, pointer.pressPosition, delta});
}

void UiSystem::HandleUp(int id, glm::vec2 p) {
    auto it = pointers_.find(id);
    if (it == pointers_.end() || !it->second.down) return;
    Pointer& pointer = it->second;
    const glm::vec2 delta = p - pointer.position;
    pointer.position = p;
    const Target target = TargetAt(p);
    Component* press = pointer.press.Get();
    const PointerEvent e{id, p, pointer.pressPosition, delta};
    pointer.down = false;
    pointer.overUi = false;
    pointer.press.Reset();
    // The up goes to the handler that took the down even if it was hidden or disabled since (a touch
    // button that holds an input while the finger is down must hear the finger lift, whatever happened
    // to it meanwhile); only a destroyed one misses it. A click needs it live and under the pointer.
    if (press) {
        // A button clicks for a pointer whose down it took while interactable (and is interactable
        // still): that click is a step for a recorder, unless the button acts on presses too (a held
        // touch control, recorded through the actions it drives).
        auto* button = dynamic_cast<Button*>(press);
        const bool tookDown = button && button->pressedBy_.contains(id);
        AsHandler(press)->OnPointerUp(e);
        if (press == target.handler && press->isActiveAndEnabled()) {
            if (tookDown && button->IsInteractable() && button->onPointerDown.calls().empty() &&
                button->onPointerUp.calls().empty())
                steps_.push_back(
                    {Step::Kind::Click, PathOf(button->gameObject()), 0, 0, &button->gameObject()});
            AsHandler(press)->OnPointerClick(e);
        }
    }
    if (id == kMousePointer) {
        UpdateHover(id, pointers_[id], target.handler);
    } else {
        UpdateHover(id, pointers_[id], nullptr);
        pointers_.erase(id);
    }
}

void UiSystem::HandleNavigate(int dx, int dy) {
    Selectable* current = selected();
    // With nothing selected, the first key press only picks a starting control and does not move
    // on from it.
    if (!current) {
        if (Selectable* first = DefaultSelection()) SetSelected(first);
        return;
    }
    if (dx == 0 && dy == 0) return;
    // The control has first say: if it uses the move itself, the selection stays.
    if (current->OnMove(dx, dy)) return;
    // Only the sign counts: (3, 0) becomes (1, 0).
    const glm::vec2 direction(static_cast<float>((dx > 0) - (dx < 0)),
                              static_cast<float>((dy > 0) - (dy < 0)));
    // Horizontal wins on a diagonal: (1, 1) takes selectOnRight, while the direction passed on
    // still has both parts.
    const Ref<Selectable>& explicitTarget = dx > 0   ? current->selectOnRight
                                            : dx < 0 ? current->selectOnLeft
                                            : dy > 0 ? current->selectOnUp
                                                     : current->selectOnDown;
    if (Selectable* next = current->FindInDirection(direction, explicitTarget)) SetSelected(next);
}

Selectable* UiSystem::DefaultSelection() const {
    for (auto it = drawnCanvases_.rbegin(); it != drawnCanvases_.rend(); ++it) {
        const Canvas* canvas = it->Get();
        if (!canvas) continue;
        // A page with a canvas of its own inside this one names its control first (the latest shown).
        for (auto page = canvases_.rbegin(); page != canvases_.rend(); ++page) {
            Canvas* c = page->Get();
            if (!c || c == canvas || !c->isActiveAndEnabled() || RootOf(c) != canvas) continue;
            if (Selectable* first = c->firstSelected.Get(); first && first->IsInteractable()) return first;
        }
        if (Selectable* first = canvas->firstSelected.Get(); first && first->IsInteractable()) return first;
        for (const Navigable& n : navigables_)
            if (n.canvas.Get() == canvas)
                if (Selectable* s = n.selectable.Get()) return s;
    }
    return nullptr;
}

} // namespace kt
