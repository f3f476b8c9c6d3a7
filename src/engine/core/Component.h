// Components: the behaviour attached to scene objects.
//
// A component is created on a `GameObject` (by code or by the scene loader) and the engine calls its
// hooks. Override the ones you need; the world only lists a component for the per-step hooks its type
// declares, so an object without an Update costs nothing per frame.
//
//   Awake          once, when created (or when its object first becomes active)
//   OnEnable       each time it becomes enabled and its object active
//   Start          once, before its first FixedUpdate or Update
//   FixedUpdate    once per fixed step (0.02 s of game time)
//   Update         once per frame
//   LateUpdate     once per frame, after every Update and the frame's delayed work
//   OnDisable      each time it stops being enabled-and-active, and before OnDestroy
//   OnDestroy      once, at the end of the frame in which it (or its object) was destroyed
//   OnTriggerEnter / OnTriggerExit   a collider entered or left a trigger volume on its object
//   OnValidate     after its fields were set from data (loading, or an edit)
//
// Components also own their delayed work: named operations called after a delay (`Invoke`) and
// routines (`StartRoutine`), both of which end with the component.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <string>
#include <string_view>

namespace kt {

class GameObject;
class Transform;
class Collider;
class Routine;
struct TypeInfo;

// Identifies one running routine of a component, for StopRoutine.
struct RoutineHandle {
    uint64_t value = 0;
    bool IsEmpty() const { return value == 0; }
};

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    // The component's own switch: a disabled component gets no per-step calls.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // The registered type of this component (fields, operations), or nullptr for an unregistered type.
    const TypeInfo* typeInfo() const { return typeInfo_; }
    std::string_view typeName() const;

    // Calls the operation registered under `operation` after `delaySeconds` of game (scaled) time.
    void Invoke(std::string_view operation, double delaySeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;
    bool IsInvoking() const;

    // Starts a routine; it runs at once up to its first wait. Routines stop when the component is
    // destroyed or its object is deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle routine);
    void StopAllRoutines();

    // Engine hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnValidate() {}

private:
    friend class GameObject;
    friend class World;

    GameObject* gameObject_ = nullptr;
    const TypeInfo* typeInfo_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false; // OnEnable has run and OnDisable has not since
    bool doomed_ = false;
    uint8_t hooks_ = 0; // which per-step hooks the type declares (World::Hook bits)
};

} // namespace kt
