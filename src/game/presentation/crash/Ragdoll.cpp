/*
 * Builds physics bodies, colliders and joints on a rider's bones from a data list, and hands the
 * bodies to the `CrashHandler` that releases them. `Build` makes the bodies first, joins them by
 * parent path, then makes the board's body on an object of its own. `bodies_` and `builtPaths_`
 * run in parallel and record what exists, so a repeated `Build` adds only what is new. `Rebuild`
 * forgets that record and builds afresh after the bones have been replaced.
 */
#include "game/presentation/crash/Ragdoll.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "game/presentation/crash/CrashHandler.h"

#include <algorithm>
#include <cstddef>
#include <map>

namespace kt {

namespace {

// Only the fields of the chosen shape are read: a box ignores radius and height, a sphere ignores
// size. `OnValidate` comes last so that it sees the final values.
void AddCollider(GameObject& object, const Ragdoll::Bone& b) {
    switch (b.shape) {
    case Ragdoll::Shape::Capsule: {
        auto* c = object.AddComponent<CapsuleCollider>();
        c->center = b.center;
        c->radius = b.radius;
        c->height = b.height;
        c->direction = b.direction;
        c->OnValidate();
        break;
    }
    case Ragdoll::Shape::Box: {
        auto* c = object.AddComponent<BoxCollider>();
        c->center = b.center;
        c->size = b.size;
        c->OnValidate();
        break;
    }
    case Ragdoll::Shape::Sphere: {
        auto* c = object.AddComponent<SphereCollider>();
        c->center = b.center;
        c->radius = b.radius;
        c->OnValidate();
        break;
    }
    }
}

// The constraint is made at the next physics step, from the fields as they are then.
void AddJoint(GameObject& object, const Ragdoll::Bone& b, Rigidbody& parent) {
    // `lowLimit` and `highLimit` serve both kinds, as the hinge's range or as the character
    // joint's twist range; the swing fields matter only to the latter.
    Joint* joint = nullptr;
    if (b.joint == Ragdoll::JointType::Hinge) {
        auto* hinge = object.AddComponent<HingeJoint>();
        hinge->useLimits = true;
        hinge->minLimit = b.lowLimit;
        hinge->maxLimit = b.highLimit;
        joint = hinge;
    } else {
        auto* character = object.AddComponent<CharacterJoint>();
        character->swingAxis = b.swingAxis;
        character->lowTwistLimit = b.lowLimit;
        character->highTwistLimit = b.highLimit;
        character->swing1Limit = b.swing1Limit;
        character->swing2Limit = b.swing2Limit;
        joint = character;
    }
    joint->connectedBody = Ref<Rigidbody>(&parent);
    joint->anchor = glm::vec3(0.0f);
    joint->axis = b.axis;
    // Neighbours overlap at the joint; the joint keeps them apart, not contacts.
    joint->enableCollision = false;
}

} // namespace

// Gives one bone a frozen body and its collider, or returns null with the bone unchanged.
// Recording the body and joining it to its parent are left to `Build`.
Rigidbody* Ragdoll::MakeBody(const Bone& b, int layerIndex) {
    GameObject* object = gameObject().FindChild(b.bone);
    if (!object) {
        Log::Warning("Ragdoll on '", gameObject().name(), "': no bone '", b.bone, "'");
        return nullptr;
    }
    if (object->GetComponent<Rigidbody>()) {
        Log::Warning("Ragdoll on '", gameObject().name(), "': bone '", b.bone, "' already has a body");
        return nullptr;
    }
    // An unknown layer arrives as a negative index, and the bone then stays on the layer it has.
    if (layerIndex >= 0) object->SetLayer(layerIndex);
    // A body is built into the simulation at the next step, from its fields as they are then: it
    // never takes a step as a free body.
    auto* body = object->AddComponent<Rigidbody>();
    body->mass = b.mass;
    // `CrashHandler::OnEnable` freezes only the bodies listed at that moment, so one added later
    // has to start out frozen by itself.
    body->isKinematic = true;
    body->collisionDetectionMode = CollisionDetectionMode::Discrete;
    AddCollider(*object, b);
    return body;
}

void Ragdoll::Build() {
    const int layerIndex = LayerMask::NameToLayer(layer);
    if (layerIndex < 0) Log::Warning("Ragdoll on '", gameObject().name(), "': unknown layer '", layer, "'");
    // The handler on this object is looked for only when the field is unset; a reference that is
    // set but finds nothing is not replaced by it.
    CrashHandler* handler =
        crashHandler.id().IsEmpty() ? gameObject().GetComponent<CrashHandler>() : crashHandler.Get();
    if (!handler && (!bones.empty() || !board.bone.empty()))
        Log::Warning("Ragdoll on '", gameObject().name(), "': no CrashHandler to release its bodies");

    // Bodies first, joints after, so that a parent may be listed after its child.
    std::map<std::string, Rigidbody*> byPath;
    // Earlier bodies are entered too, so that a bone added to the list later can hang from one
    // that was built before.
    for (size_t i = 0; i < builtPaths_.size(); ++i)
        if (Rigidbody* body = bodies_[i].Get()) byPath[builtPaths_[i]] = body;
    // Holds pointers into `bones`, so that list must not change while `Build` runs.
    std::vector<std::pair<const Bone*, Rigidbody*>> made;
    // Marks where this call's entries begin. With three paths built before, a match at index 1 is
    // old and passes silently, while a match at index 3 was added by this call and is reported.
    const auto builtBefore = static_cast<std::ptrdiff_t>(builtPaths_.size());
    for (const Bone& b : bones) {
        const auto found = std::find(builtPaths_.begin(), builtPaths_.end(), b.bone);
        if (found != builtPaths_.end()) {
            // Built by an earlier Build: nothing to do. Built by this one: the list names it twice.
            if (found - builtPaths_.begin() >= builtBefore)
                Log::Warning("Ragdoll on '", gameObject().name(), "': bone '", b.bone, "' is listed twice");
            continue;
        }
        Rigidbody* body = MakeBody(b, layerIndex);
        // A failed bone is not recorded, so the next `Build` tries it again.
        if (!body) continue;
        byPath[b.bone] = body;
        made.emplace_back(&b, body);
        bodies_.emplace_back(body);
        builtPaths_.push_back(b.bone);
        if (handler) handler->rbs.emplace_back(body);
    }
    // Only bodies made by this call are joined; going through all of them would give older ones a
    // second joint. An empty parent marks a root, which gets none.
    for (const auto& [b, body] : made) {
        if (b->parent.empty()) continue;
        const auto parent = byPath.find(b->parent);
        if (parent == byPath.end()) {
            Log::Warning("Ragdoll on '", gameObject().name(), "': bone '", b->bone, "' hangs from '",
                         b->parent, "', which is no bone of the ragdoll");
            // The body stays in the handler's list and is released with the others, only without a
            // joint.
            continue;
        }
        AddJoint(body->gameObject(), *b, *parent->second);
    }
    // The stored id is tested, not whether the body still lives, so a lost board body is made
    // again only after `Rebuild` clears the id.
    if (!board.bone.empty() && boardBody_.id().IsEmpty()) {
        if (Rigidbody* body = MakeBoardBody()) {
            boardBody_ = Ref<Rigidbody>(body);
            if (handler) handler->board = boardBody_;
        }
    }
}

// Call this once the old bones are gone or replaced. It destroys no bodies, and `MakeBody` refuses
// a bone that still carries one.
void Ragdoll::Rebuild() {
    CrashHandler* handler =
        crashHandler.id().IsEmpty() ? gameObject().GetComponent<CrashHandler>() : crashHandler.Get();
    if (handler) {
        // Takes out only the bodies this ragdoll added, leaving other entries alone. Comparing ids
        // needs no live object, and it must happen before `bodies_` is cleared below.
        std::erase_if(handler->rbs, [&](const Ref<Rigidbody>& r) {
            return std::any_of(bodies_.begin(), bodies_.end(),
                               [&](const auto& b) { return b.id() == r.id(); });
        });
        if (handler->board.id() == boardBody_.id()) handler->board = Ref<Rigidbody>();
    }
    bodies_.clear();
    builtPaths_.clear();
    boardBody_ = Ref<Rigidbody>();
    Build();
}

Rigidbody* Ragdoll::MakeBoardBody() {
    const int layerIndex = LayerMask::NameToLayer(boardLayer);
    if (layerIndex < 0)
        Log::Warning("Ragdoll on '", gameObject().name(), "': unknown board layer '", boardLayer, "'");
    GameObject* bone = gameObject().FindChild(board.bone);
    if (!bone) {
        Log::Warning("Ragdoll on '", gameObject().name(), "': no board '", board.bone, "'");
        return nullptr;
    }
    // The board's own object never receives the body, so the child made by an earlier build has to
    // be looked for by name as well.
    if (bone->GetComponent<Rigidbody>() || bone->FindChild(kBoardBodyName)) {
        Log::Warning("Ragdoll on '", gameObject().name(), "': board '", board.bone, "' already has a body");
        return nullptr;
    }
    // The body's object is its centre of mass, so it goes where the board's middle is, and carries
    // what the board carried. The animation still moves the board's own object, and the body with it.
    GameObject* object = GameObject::Create(kBoardBodyName);
    object->transform().SetParent(&bone->transform(), false);
    object->transform().SetLocalPosition(board.center);
    // This is a copy because reparenting changes the child list during the loop. The new object is
    // already in it and must be skipped, or it would become its own parent.
    const std::vector<Transform*> parts = bone->transform().children();
    for (Transform* part : parts)
        if (part != &object->transform()) part->SetParent(&object->transform(), true);
    if (layerIndex >= 0) object->SetLayer(layerIndex);
    auto* body = object->AddComponent<Rigidbody>();
    body->mass = board.mass;
    body->isKinematic = true;
    body->collisionDetectionMode = CollisionDetectionMode::Discrete;
    Bone centred = board;
    // The offset is already in the object's position. With a centre 0.1 up, keeping it here as
    // well would put the collider 0.2 up.
    centred.center = glm::vec3(0.0f);
    AddCollider(*object, centred);
    // Off until the crash: the ride's queries and the world around the rider meet the board no more
    // than they did before it had a body.
    object->GetComponent<Collider>()->SetEnabled(false);
    return body;
}

KT_ENUM(Ragdoll::Shape, {"Capsule", 0}, {"Box", 1}, {"Sphere", 2})
KT_ENUM(Ragdoll::JointType, {"Character", 0}, {"Hinge", 1})

KT_RECORD(Ragdoll::Bone) {
    t.Field("bone", &Ragdoll::Bone::bone);
    t.Field("parent", &Ragdoll::Bone::parent);
    t.Field("mass", &Ragdoll::Bone::mass);
    t.Field("shape", &Ragdoll::Bone::shape);
    t.Field("center", &Ragdoll::Bone::center);
    t.Field("size", &Ragdoll::Bone::size);
    t.Field("radius", &Ragdoll::Bone::radius);
    t.Field("height", &Ragdoll::Bone::height);
    t.Field("direction", &Ragdoll::Bone::direction);
    t.Field("joint", &Ragdoll::Bone::joint);
    t.Field("axis", &Ragdoll::Bone::axis);
    t.Field("swingAxis", &Ragdoll::Bone::swingAxis);
    t.Field("lowLimit", &Ragdoll::Bone::lowLimit);
    t.Field("highLimit", &Ragdoll::Bone::highLimit);
    t.Field("swing1Limit", &Ragdoll::Bone::swing1Limit);
    t.Field("swing2Limit", &Ragdoll::Bone::swing2Limit);
}

// The built bodies and their paths are not registered here; they are run-time state that `Build`
// fills.
KT_COMPONENT(Ragdoll) {
    t.Field("bones", &Ragdoll::bones);
    // Uses the bone record's path, mass and shape fields; its parent and joint fields are not
    // read, since the board is joined to nothing.
    t.Field("board", &Ragdoll::board);
    t.Field("layer", &Ragdoll::layer);
    t.Field("boardLayer", &Ragdoll::boardLayer);
    t.Field("crashHandler", &Ragdoll::crashHandler);
}

} // namespace kt
