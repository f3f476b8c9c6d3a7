// The private state of PhysicsWorld, shared by its source files: PhysicsWorld.cpp (entry and exit of
// colliders, bodies and joints; picking up changes; the step), PhysicsWorld_Queries.cpp and
// PhysicsWorld_Triggers.cpp. Bullet's types are only named here; those files include Bullet.
//
// Every collider in the world has a record with its world shape and bounds, a leaf in the query
// tree (a Bullet dynamic AABB tree of our own, apart from the simulation's broadphase, with one leaf
// per collider rather than per body), and its Bullet side: a shape, and for a static solid collider
// a collision object; a collider that moves with a body is a child of that body's compound shape.
// Triggers have no Bullet side: their pairs are found by the exact tests of ConvexShape.h.
//
// Changes are found by watching transforms: each record keeps the local values and parent of every
// transform from its own up to the root (for a collider on a body: up to the body's object), and a
// pass compares them: those of the transforms the transforms' change journal names, so that a query
// costs what moved since the last one and not what the world holds (many riders, each moving and
// then querying, would otherwise make every step cost the square of the riders). Walking a chain upwards is
// safe because each next link is checked to still be the parent of the last one before it is read; a changed
// parent means the hierarchy moved, and the whole structure is settled again.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConvexShape.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <memory>
#include <vector>

class btCollisionShape;
class btCollisionObject;
class btCompoundShape;
class btRigidBody;
class btTypedConstraint;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
struct btDbvt;
struct btDbvtNode;
struct btOverlapFilterCallback;

namespace kt {

class BoxTriangleCreateFunc;
class Joint;
class Transform;
class TrianglePolyhedra;
class TriangleMesh;
struct BodyRecord;

// Position, rotation and lossy scale.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

// One link of a watched chain: a transform's local values (position, rotation, scale: ten floats)
// and parent as last seen.
struct Watch {
    const Transform* transform = nullptr;
    const Transform* parent = nullptr;
    float local[10] = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1};

    glm::vec3 position() const { return {local[0], local[1], local[2]}; }
    glm::quat rotation() const { return {local[6], local[3], local[4], local[5]}; }
    glm::vec3 scale() const { return {local[7], local[8], local[9]}; }
};

// A record's chain of watches, in `Impl::watches`: a body's, or a collider's (empty for colliders on
// their body's own object, whose pose is the body's).
struct Chain {
    uint32_t first = 0;
    uint32_t count = 0;
    ColliderRecord* collider = nullptr;
    BodyRecord* body = nullptr;
};

struct ColliderRecord {
    ~ColliderRecord();

    Collider* collider = nullptr;
    uint64_t sequence = 0;
    ColliderShape given;                      // the collider's fields as last read
    ColliderShape built;                      // the description the shapes were made from (sanitized)
    std::shared_ptr<const TriangleMesh> mesh; // keeps a mesh alive while Bullet refers to it
    bool builtTrigger = false;
    glm::vec3 builtScale{1.0f}; // the lossy scale the shapes were made for
    bool shapeValid = false;    // false: make the shapes again at the next placement
    BodyRecord* body = nullptr; // moves with this body; nullptr: static
    Chain chain;

    // Placement as last picked up.
    Pose pose;                 // the object's world pose
    Pose local;                // attached: the object's pose in the body's frame (scale: the total)
    ConvexShape convex;        // primitives: the world shape
    bool meshAtOrigin = false; // mesh: the object's pose is the identity, so mesh space is world space
    Bounds bounds;
    btDbvtNode* leaf = nullptr;      // in the query tree
    btDbvtNode* layerLeaf = nullptr; // in the tree of its layer (see Impl::layerTrees)
    int layerTree = -1;              // which one

    // Bullet side.
    std::unique_ptr<btCollisionShape> shape;   // primitives, and scaled meshes
    btCollisionShape* bulletShape = nullptr;   // the shape in use (a mesh's own, unscaled, is not owned)
    std::unique_ptr<btCollisionObject> object; // static solid colliders
    int objectLayer = 0;                       // the layer `object` was filtered with
    int childIndex = -1;                       // attached solid colliders: the child in the body's compound
    glm::vec3 childPosition{0.0f};             // attached: the child's pose in the body frame
    glm::quat childRotation{1.0f, 0.0f, 0.0f, 0.0f};

    bool queued = false; // in Impl::placing
};

// A body's fields as given to Bullet.
struct BodyParams {
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    CollisionDetectionMode mode = CollisionDetectionMode::Discrete;
    int layer = 0;
    friend bool operator==(const BodyParams&, const BodyParams&) = default;
};

struct BodyRecord {
    ~BodyRecord();

    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRecord*> colliders; // moving with it, in creation order
    BodyParams built;
    Pose pose; // the object's world pose as last picked up or written
    int depth = 0;
    bool nested = false; // below another body: written back every step, after that body
    Chain chain;
    bool inWorld = false;
    bool rebuild = true; // make the compound and the mass again before the next step
};

struct JointRecord {
    ~JointRecord();

    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    bool warned = false;
};

// A trigger collider and another collider touching it: `first` is the trigger's creation number,
// `second` the other's. When both are triggers the earlier-made one takes the trigger's place.
struct TriggerPair {
    uint64_t first = 0;
    uint64_t second = 0;
    Ref<Collider> trigger;
    Ref<Collider> other;
    Ref<GameObject> triggerBody; // the objects of the sides' bodies, when not the colliders' own
    Ref<GameObject> otherBody;

    bool operator<(const TriggerPair& o) const {
        return first != o.first ? first < o.first : second < o.second;
    }
    bool SameAs(const TriggerPair& o) const { return first == o.first && second == o.second; }
};

struct PhysicsWorld::Impl {
    explicit Impl(EngineContext& engine);
    ~Impl();

    // PhysicsWorld.cpp
    enum class SyncMode { Query, BeforeStep, AfterStep };
    void Sync(SyncMode mode);
    void SettleStructure(SyncMode mode = SyncMode::Query);
    void CheckFields();
    void ConnectJoints();
    void Step(float seconds);
    void WriteBack();
    void PlaceBody(BodyRecord& body, SyncMode mode);
    void PlaceCollider(ColliderRecord& record);
    void MakeShapes(ColliderRecord& record);
    void ReleaseBulletSide(ColliderRecord& record);
    void AddStaticObject(ColliderRecord& record);
    void ClearCompound(BodyRecord& body);
    void RebuildBody(BodyRecord& body);
    void DisconnectJointsOf(const BodyRecord& body);
    void Disconnect(JointRecord& joint);
    void Queue(ColliderRecord& record);
    void MarkRebuild(BodyRecord& body) {
        body.rebuild = true;
        rebuildPending = true;
    }
    void BuildChains();
    BodyRecord* FindBodyFor(const Collider& collider) const;

    // PhysicsWorld_Queries.cpp
    // The colliders whose leaves overlap `box` in the trees of `trees` (bit i: layerTrees[i]).
    void Gather(const Bounds& box, uint64_t trees, std::vector<ColliderRecord*>& out);
    void FileByLayer(ColliderRecord& record);
    void RefileLayers();
    bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                 QueryTriggers triggers);
    // Sorted by creation number.
    void Overlap(const ConvexShape& shape, LayerMask mask, QueryTriggers triggers);
    bool Touches(const ColliderRecord& record, const ConvexShape& shape) const;
    bool Touches(const ColliderRecord& a, const ColliderRecord& b) const;

    // PhysicsWorld_Triggers.cpp
    void UpdateTriggers();

    EngineContext& engine;
    PhysicsSettings settings;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    // Made before the dispatcher and so removed after it: its algorithms refer to them.
    std::unique_ptr<TrianglePolyhedra> trianglePolyhedra;
    std::unique_ptr<BoxTriangleCreateFunc> boxTriangle;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btDbvt> tree;
    // The same leaves again, a tree per layer (32 for layers outside 0..31): overlaps and trigger
    // pairs walk only the layers they want, so that colliders of layers nobody asks for (many riders
    // standing together) cost their queries nothing. Ray casts walk `tree`, in its order.
    static constexpr int kLayerTrees = 33;
    std::array<std::unique_ptr<btDbvt>, kLayerTrees> layerTrees;
    uint64_t layersFiled = 0; // GameObject::layerChangeCount() when the leaves were last filed

    std::vector<std::unique_ptr<ColliderRecord>> colliders; // in order of entry
    std::vector<std::unique_ptr<BodyRecord>> bodies;        // parents before children once settled
    std::vector<std::unique_ptr<JointRecord>> joints;
    std::vector<Watch> watches;
    std::vector<Chain> chains;         // those with at least one watch
    std::vector<uint32_t> chainOf;     // for each watch, its chain
    std::vector<uint8_t> chainMoved;   // for each chain: already in `movedChains`
    std::vector<uint32_t> movedChains; // chains that moved in this pass
    // Every watch's transform with the watch's index, sorted: where a journal entry is followed.
    std::vector<std::pair<const Transform*, uint32_t>> watchOf;
    uint64_t journalTaken = 0;            // Transform::journalTakes() after this world last took the journal
    std::vector<ColliderRecord*> placing; // colliders to place at the next sync
    // Meshes that entered the simulation since the last step: their contact tables are made before it.
    std::vector<std::shared_ptr<const TriangleMesh>> meshesToPrepare;
    bool structureDirty = false;
    uint64_t syncedChangeCount = ~uint64_t{0}; // Transform::changeCount() at the last full sync
    bool rebuildPending = false;               // some body's `rebuild` is set
    bool localsInARow = false;                 // see SameLocal in PhysicsWorld.cpp
    bool jointsWaiting = false;
    float lastStep = 0.02f;

    std::vector<TriggerPair> pairs; // touching after the last step, sorted

    // Scratch, kept to spare allocations.
    std::vector<ColliderRecord*> found;
    std::vector<ColliderRecord*> candidates;
    std::vector<const btDbvtNode*> stack;
    std::vector<TriggerPair> touching;
    std::vector<Transform*> changed;    // the journal as last taken
    std::vector<uint32_t> movedWatches; // watches of its transforms, in order
};

} // namespace kt
