/*
 * Builds tween nodes from a table of parameters and hands them to the current TweenSystem. Each
 * entry point picks a node type, sets how values are read and written, and passes it on to Start,
 * directly or through StartMoveOrScale. Start applies the shared settings, ties the tween to its
 * object and receiver, and adds it to the Table domain, the one that Stop and Count address.
 * Operation names are looked up once through Resolve, and the resulting Receiver is copied into
 * the node's callbacks.
 */
#include "engine/tween/HashTween.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/services/Log.h"
#include "engine/tween/TweenLeaves.h"
#include "engine/tween/Vec2Receivers.h"

#include <algorithm>
#include <memory>

namespace kt::HashTween {

namespace {

// What the caller will deliver, and so which operations Resolve accepts.
enum class Takes { Nothing, Float, Vec2 };

// A named operation resolved once, when the tween is made.
struct Receiver {
    // Looked up again on each call, so a call after the component is destroyed does nothing.
    Ref<Component> component;
    const OperationInfo* operation = nullptr;
    const TypeInfo* owner = nullptr;
    const Vec2Receiver* vec2 = nullptr;

    // Tells whether the name was resolved, not whether the component is still alive.
    explicit operator bool() const { return operation || vec2; }
    // Needs operation to be set, so it is for receivers resolved with Nothing or Float; the
    // overload below needs vec2 in the same way.
    void Call(const OperationArg& arg) const {
        if (Component* c = component.Get()) operation->call(owner->fromComponent(c), arg);
    }
    void Call(glm::vec2 value) const {
        if (Component* c = component.Get()) vec2->call(*c, value);
    }
};

Receiver Resolve(GameObject& object, Component* receiver, const std::string& name, Takes takes) {
    // An empty name means that no call is wanted, so nothing is reported.
    if (name.empty()) return {};
    // Fills in the component before knowing whether it fits. What a refused candidate leaves
    // behind is overwritten by the next one or dropped by the empty return at the end.
    const auto offers = [&](Component& c, Receiver& found) {
        found.component = &c;
        // Vector receivers have their own lookup; registered operations are not searched for them.
        if (takes == Takes::Vec2) return (found.vec2 = FindVec2Receiver(c, name)) != nullptr;
        const TypeInfo* type = c.typeInfo();
        const OperationInfo* op = type ? type->FindOperation(name, &found.owner) : nullptr;
        // An operation without an argument may receive a value and ignore it, like a call from data.
        if (!op || (op->arg != ArgKind::None && !(takes == Takes::Float && op->arg == ArgKind::Float)))
            return false;
        found.operation = op;
        return true;
    };
    Receiver found;
    // A given receiver is the only candidate: if it lacks the operation, the object's other
    // components are not tried.
    if (receiver) {
        if (offers(*receiver, found)) return found;
    } else {
        for (const auto& c : object.components())
            if (offers(*c, found)) return found;
    }
    const char* wanted = takes == Takes::Vec2    ? "a 2-D vector"
                         : takes == Takes::Float ? "a float"
                                                 : "no argument";
    Log::Error("tween of object '", object.name(), "': no ", receiver ? "receiver" : "component",
               " has an operation '", name, "' taking ", wanted);
    return {};
}

Ease EaseOf(int code) {
    if (const std::optional<Ease> ease = EaseFromCode(code)) return *ease;
    Log::Warning("unknown tween ease code ", code, "; playing linear");
    return Ease::Linear;
}

void SetLoop(TweenNode& node, int code) {
    switch (code) {
    case 0: break;
    // Negative loops stand for endless repetition; the loop type is left at the node's default,
    // and only code 2 changes it.
    case 1: node.loops = -1; break;
    case 2:
        node.loops = -1;
        node.loopType = LoopType::Yoyo;
        break;
    default: Log::Warning("unknown tween loop code ", code, "; playing once"); break;
    }
}

// The settings every tween of this front end takes, the completion receiver and the start. The tween
// dies with the component that receives its steps (`stepReceiver`), when there is one.
Tween Start(std::unique_ptr<TweenNode> node, GameObject& object, const Args& args,
            const Receiver& stepReceiver) {
    // Negative times and delays are raised to 0.
    node->duration = std::max(0.0f, args.time);
    node->delay = std::max(0.0f, args.delay);
    node->ease = EaseOf(args.easeType);
    node->realTime = args.ignoreTimeScale;
    SetLoop(*node, args.loopType);
    node->SetTarget(object);
    // A given receiver is linked even when no operation name was set or found. Otherwise the
    // component found for the steps is linked, and with neither the tween depends on its object
    // alone.
    if (args.receiver)
        node->SetLink(*args.receiver);
    else if (Component* c = stepReceiver.component.Get(); c && stepReceiver)
        node->SetLink(*c);
    // Looked up separately from the step operation, so without a given receiver the two names may
    // land on different components. The one found only here is not linked; if it is gone by the
    // end, the call does nothing and the tween still completes.
    if (const Receiver done = Resolve(object, args.receiver, args.onComplete, Takes::Nothing))
        node->onComplete = [done] { done.Call(OperationArg{}); };
    return Tween(TweenSystem::Current().Add(std::move(node), TweenDomain::Table));
}

Tween StartMoveOrScale(std::unique_ptr<TweenNode> node, GameObject& object, const Args& args) {
    const Receiver step = Resolve(object, args.receiver, args.onUpdate, Takes::Nothing);
    if (step) node->onUpdate = [step] { step.Call(OperationArg{}); };
    return Start(std::move(node), object, args, step);
}

// The position or the local scale of a transform, as a getter and a setter.
enum class Property { Position, LocalPosition, LocalScale };

// A template because ValueTween and AxesTween are separate node types that both take get and set.
// The callbacks hold a plain pointer to the transform, so the tween must not step after its object
// is gone; the SetTarget call in Start ties it to the object.
template <class Node> void Bind(Node& node, Transform& t, Property property) {
    Transform* p = &t;
    switch (property) {
    case Property::Position:
        node.get = [p] { return p->position(); };
        node.set = [p](const glm::vec3& v) { p->SetPosition(v); };
        break;
    case Property::LocalPosition:
        node.get = [p] { return p->localPosition(); };
        node.set = [p](const glm::vec3& v) { p->SetLocalPosition(v); };
        break;
    case Property::LocalScale:
        node.get = [p] { return p->localScale(); };
        node.set = [p](const glm::vec3& v) { p->SetLocalScale(v); };
        break;
    }
}

Property PositionOf(const Args& args) { return args.isLocal ? Property::LocalPosition : Property::Position; }

// No start value is set here; it comes from the getter.
Tween VectorTo(GameObject& object, Property property, glm::vec3 to, const Args& args) {
    auto node = std::make_unique<tween::ValueTween<glm::vec3>>();
    Bind(*node, object.transform(), property);
    node->to = to;
    return StartMoveOrScale(std::move(node), object, args);
}

Tween AxesTo(GameObject& object, Property property, const Axes& to, const Args& args) {
    auto node = std::make_unique<tween::AxesTween>();
    Bind(*node, object.transform(), property);
    // An axis without a value is passed on empty, which leaves it out of the tween.
    node->to[0] = to.x;
    node->to[1] = to.y;
    node->to[2] = to.z;
    return StartMoveOrScale(std::move(node), object, args);
}

} // namespace

Tween MoveTo(GameObject& object, glm::vec3 to, const Args& args) {
    return VectorTo(object, PositionOf(args), to, args);
}

Tween MoveAxesTo(GameObject& object, const Axes& to, const Args& args) {
    return AxesTo(object, PositionOf(args), to, args);
}

Tween ScaleTo(GameObject& object, glm::vec3 to, const Args& args) {
    return VectorTo(object, Property::LocalScale, to, args);
}

Tween ScaleTo(GameObject& object, float uniform, const Args& args) {
    return ScaleTo(object, glm::vec3(uniform), args);
}

Tween ScaleAxesTo(GameObject& object, const Axes& to, const Args& args) {
    return AxesTo(object, Property::LocalScale, to, args);
}

Tween ScaleBy(GameObject& object, glm::vec3 factors, const Args& args) {
    auto node = std::make_unique<tween::ValueTween<glm::vec3>>();
    Bind(*node, object.transform(), Property::LocalScale);
    // The end depends on the scale found at the start, so it is given as a function instead of a
    // fixed value: a start of (2, 1, 1) with factors (1.5, 2, 1) ends at (3, 2, 1).
    node->makeTo = [factors](const glm::vec3& start) { return start * factors; };
    return StartMoveOrScale(std::move(node), object, args);
}

Tween ValueTo(GameObject& object, float from, float to, const Args& args) {
    auto node = std::make_unique<tween::ValueTween<float>>();
    node->from = from;
    node->to = to;
    // The value goes to the receiver as the tween's setter.
    const Receiver receiver = Resolve(object, args.receiver, args.onUpdate, Takes::Float);
    // There is no property to read back, so the getter returns the given start.
    node->get = [from] { return from; };
    node->set = [receiver](const float& v) {
        // If the name was not found the tween still runs its full time and can still call
        // onComplete; only the values go nowhere.
        if (receiver) receiver.Call(OperationArg{v});
    };
    return Start(std::move(node), object, args, receiver);
}

Tween ValueTo(GameObject& object, glm::vec2 from, glm::vec2 to, const Args& args) {
    auto node = std::make_unique<tween::ValueTween<glm::vec2>>();
    node->from = from;
    node->to = to;
    // Only the step value uses the vector receivers; onComplete is still looked up among the
    // registered operations.
    const Receiver receiver = Resolve(object, args.receiver, args.onUpdate, Takes::Vec2);
    node->get = [from] { return from; };
    node->set = [receiver](const glm::vec2& v) {
        if (receiver) receiver.Call(v);
    };
    return Start(std::move(node), object, args, receiver);
}

int Stop(GameObject& object) { return TweenSystem::Current().Kill(TweenDomain::Table, object.id(), false); }
int Stop() { return TweenSystem::Current().KillAll(TweenDomain::Table, false); }
int Count(GameObject& object) { return TweenSystem::Current().RunningCount(TweenDomain::Table, object.id()); }
int Count() { return TweenSystem::Current().RunningCount(TweenDomain::Table); }

} // namespace kt::HashTween
