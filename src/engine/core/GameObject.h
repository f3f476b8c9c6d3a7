// Scene objects: a name, an active flag, a layer, a tag, a transform and a list of components.
//
// Objects are made by `GameObject::Create` (or by loading a scene or instantiating a template) and live
// in the current engine's `World`, which owns them. `Destroy` takes effect at the end of the frame;
// until then the object goes on working. An object marked with `DontDestroyOnLoad` survives scene loads.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace kt {

struct TypeInfo;
class GameObject;
void DontDestroyOnLoad(GameObject* object);
const TypeInfo* FindTypeInfo(const std::type_info& type); // defined by the type registry

// The per-step hooks a component type declares, found at compile time: if T does not declare
// Update, `&T::Update` still names Component's.
namespace hooks {
enum : uint8_t { Fixed = 1, Update = 2, Late = 4 };
template <class T> constexpr uint8_t Declared() {
    uint8_t bits = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) bits |= Fixed;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) bits |= Update;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) bits |= Late;
    return bits;
}
} // namespace hooks

class GameObject : public Object {
public:
    // Creates an active object at the world origin, in the current engine's world.
    static GameObject* Create(std::string name = "GameObject");

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) {
        layer_ = layer;
        ++layerChangeCount_;
    }
    // Counts every SetLayer, process-wide: the physics files colliders by layer and looks again when
    // this moves.
    static uint64_t layerChangeCount() { return layerChangeCount_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating or deactivating an object does the same to every child whose own flag is set.
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }

    // Adds a component; when the object is active, its Awake and OnEnable run before this returns.
    template <class T, class... CtorArgs> T* AddComponent(CtorArgs&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<CtorArgs>(args)...);
        T* raw = component.get();
        Attach(std::move(component), FindTypeInfo(typeid(T)), hooks::Declared<T>());
        return raw;
    }
    // Adds a component of a registered type by name; nullptr when the name is unknown.
    Component* AddComponent(std::string_view typeName);

    template <class T> T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->doomed_ && IsA<T>(*c)) return static_cast<T*>(c.get());
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_)
            if (!c->doomed_ && IsA<T>(*c)) found.push_back(static_cast<T*>(c.get()));
        return found;
    }
    // Searches this object and then its descendants, depth first; inactive ones only if asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(FindInChildren([](Component* c) { return IsA<T>(*c); }, includeInactive));
    }
    // Every T on this object and its descendants, depth first (an object's own before its children's,
    // siblings in order); inactive objects and their subtrees only if asked. Components being
    // destroyed are left out.
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Component*> matches;
        CollectInChildren([](Component* c) { return IsA<T>(*c); }, includeInactive, matches);
        std::vector<T*> found;
        found.reserve(matches.size());
        for (Component* c : matches)
            found.push_back(static_cast<T*>(c));
        return found;
    }
    // Searches this object and then its ancestors.
    template <class T> T* GetComponentInParent() const {
        return static_cast<T*>(FindInParents([](Component* c) { return IsA<T>(*c); }));
    }

    // Whether `c` is a T. A dynamic_cast walks the class tree and, for every type that does not match,
    // compares type names as strings; the answer for each concrete type is asked once per T and kept
    // (main thread only, like the rest of the world).
    template <class T> static bool IsA(const Component& c) {
        static_assert(std::is_base_of_v<Component, T>);
        if constexpr (std::is_same_v<T, Component>) {
            return true;
        } else {
            static std::vector<std::pair<const std::type_info*, bool>> known;
            const std::type_info* type = &typeid(c);
            for (const auto& [t, is] : known)
                if (t == type) return is;
            const bool is = dynamic_cast<const T*>(&c) != nullptr;
            known.emplace_back(type, is);
            return is;
        }
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Finds a descendant by a path of names relative to this object ("Board/FrontAxle").
    GameObject* FindChild(std::string_view path) const;

    bool isPersistent() const { return persistent_; }
    bool isDestroyPending() const { return destroyRequested_; }

private:
    friend class World;
    friend class Transform;
    friend void DontDestroyOnLoad(GameObject* object);
    GameObject() = default;

    void Attach(std::unique_ptr<Component> component, const TypeInfo* type, uint8_t hooks);
    // Recomputes activeInHierarchy after a change of the own flag or of the parent, and runs the
    // enable/disable hooks of every object whose activity changed.
    void RefreshActiveInHierarchy();
    Component* FindInChildren(bool (*match)(Component*), bool includeInactive) const;
    void CollectInChildren(bool (*match)(Component*), bool includeInactive,
                           std::vector<Component*>& found) const;
    Component* FindInParents(bool (*match)(Component*)) const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static inline uint64_t layerChangeCount_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;
    bool destroyRequested_ = false; // Destroy was called; it takes effect at the end of the frame
    bool doomed_ = false;           // being torn down now
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// Destroys an object (with its children) or a component at the end of the frame, or after a delay of
// game time. Destroying what is already gone does nothing.
void Destroy(GameObject* object, double delaySeconds = 0.0);
void Destroy(Component* component, double delaySeconds = 0.0);
// Keeps a root object (and its children) alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

} // namespace kt
