// The physics world: entry and exit of colliders, bodies and joints, picking up what changed, and the
// step. Queries are in PhysicsWorld_Queries.cpp, trigger pairs in PhysicsWorld_Triggers.cpp.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/TriangleContacts.h"
#include "engine/physics/TriangleMesh.h"
#include "engine/services/Log.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kt {

namespace {

// Bullet's collision margin for boxes (m); smaller boxes get a margin of at most half their smallest
// half extent, since Bullet keeps the margin inside the box.
constexpr float kBoxMargin = 0.04f;
// How far a moving collider's leaf in the query tree reaches beyond its bounds (m), so that small
// moves do not rebuild the tree.
constexpr float kLeafMargin = 0.05f;
// Below this a scale component leaves no shape.
constexpr float kMinScale = 1e-6f;

// Pairs of layers that do not meet in the simulation pass through each other.
class LayerFilter final : public btOverlapFilterCallback {
public:
    // Keeps a reference rather than a copy, so the settings must outlive the filter, and a later
    // change to the matrix counts for pairs made after it.
    explicit LayerFilter(const PhysicsSettings& settings) : settings_(settings) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Bullet's usual group and mask test comes first. Static colliders enter with a mask that
        // lacks their own group, so two of them do not pair.
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
            return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // The user index of an object is its layer, written by AddStaticObject, CheckFields and
        // RebuildBody. An object that entered without one would hold Bullet's -1, which
        // CollisionsMeet treats as meeting everything.
        return settings_.CollisionsMeet(a->getUserIndex(), b->getUserIndex());
    }

private:
    const PhysicsSettings& settings_;
};

// Contacts on a mesh near a shared edge take the face's normal, so that a body sliding or resting
// across a seam is not kicked sideways by the edge.
bool SmoothMeshContact(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                       const btCollisionObjectWrapper* b, int partB, int indexB) {
    // The arguments swap places because Bullet's function wants the triangle's side first, and
    // here that is b, with partB and indexB naming the triangle. Bullet calls this for contacts of
    // objects flagged CF_CUSTOM_MATERIAL_CALLBACK, which AddStaticObject sets on meshes.
    btAdjustInternalEdgeContacts(point, b, a, partB, indexB);
    return true;
}

// Bits are compared, not values: a NaN equals the same NaN and so does not look like a move at
// each pass, while 0.0 and -0.0 differ, which costs no more than one extra placement.
bool SameBits(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const glm::quat& a, const glm::quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A transform keeps its local position, rotation and scale as ten floats in a row; when it does, a
// watch compares them with one memcmp (this pass runs before every query, so it is worth it).
bool LocalsInARow(const Transform& t) {
    // With tightly packed glm types the position takes bytes 0 to 11, the rotation 12 to 27 and
    // the scale 28 to 39, the same layout as Watch::local.
    const auto* p = reinterpret_cast<const char*>(&t.localPosition());
    return reinterpret_cast<const char*>(&t.localRotation()) == p + sizeof(glm::vec3) &&
           reinterpret_cast<const char*>(&t.localScale()) == p + sizeof(glm::vec3) + sizeof(glm::quat);
}

bool SameLocal(const Watch& w, const Transform& t, bool inARow) {
    // The quick path reads on past the position into the rotation and scale, so it may be taken
    // only when LocalsInARow found them side by side. Otherwise the three parts are compared one
    // by one, at offsets 0, 3 and 7.
    if (inARow) return std::memcmp(w.local, &t.localPosition(), sizeof w.local) == 0;
    const glm::quat& q = t.localRotation();
    const float rotation[4] = {q.x, q.y, q.z, q.w};
    return std::memcmp(w.local, &t.localPosition(), 3 * sizeof(float)) == 0 &&
           std::memcmp(w.local + 3, rotation, sizeof rotation) == 0 &&
           std::memcmp(w.local + 7, &t.localScale(), 3 * sizeof(float)) == 0;
}

void Copy(Watch& w, const Transform& t) {
    const glm::vec3& p = t.localPosition();
    const glm::quat& q = t.localRotation();
    const glm::vec3& s = t.localScale();
    // The order x, y, z, w must match the way the transform's quaternion lies in memory, since
    // SameLocal's quick path compares raw bytes. With another order, watches would look changed
    // when nothing had moved.
    const float local[10] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
    std::memcpy(w.local, local, sizeof local);
}

glm::quat Unit(const glm::quat& q) {
    const float lengthSq = glm::dot(q, q);
    // The negated comparison also catches NaN. A zero, tiny or non-finite quaternion becomes the
    // identity (glm's constructor takes w first), so that later products stay usable as rotations.
    if (!(lengthSq > 1e-12f) || !std::isfinite(lengthSq)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return q / std::sqrt(lengthSq);
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Shape fields as the physics uses them: finite, not negative.
ColliderShape Sanitized(ColliderShape s) {
    // A vector with one bad component is replaced whole: a NaN in size.y zeroes x and z too. Signs
    // are dropped and the direction is clamped, so a radius of -0.5 becomes 0.5 and a direction of
    // 7 becomes 2, which keeps DimensionsOf's indexing in range.
    s.center = Finite(s.center) ? s.center : glm::vec3(0.0f);
    s.size = Finite(s.size) ? glm::abs(s.size) : glm::vec3(0.0f);
    s.radius = std::fabs(Finite(s.radius));
    s.height = std::fabs(Finite(s.height));
    s.direction = std::clamp(s.direction, 0, 2);
    return s;
}

// A body's drag (v *= 1 / (1 + drag * dt) each step) expressed as Bullet's damping (v *= (1 - d)^dt).
float DampingFor(float drag, float step) {
    if (!(drag > 0.0f) || !(step > 0.0f)) return 0.0f;
    // Solves (1 - d)^step = 1 / (1 + drag * step) for d. With drag 1 and a step of 0.02 s, d = 1 -
    // 1.02^-50, about 0.63, and one step then scales the velocity by 0.37^0.02, about 0.98, which
    // is 1 / 1.02. The result depends on the step length, so Step rebuilds the bodies when that
    // changes.
    const float d = 1.0f - std::pow(1.0f + drag * step, -1.0f / step);
    return std::clamp(d, 0.0f, 1.0f);
}

BodyParams ReadParams(const Rigidbody& rb) {
    BodyParams p;
    // Bullet takes a mass of zero for a static body, so zero and negative masses are raised to a
    // tiny positive one, and a non-finite mass becomes 1. Because the values are cleaned here,
    // CheckFields does not see a NaN as a change at each step.
    p.mass = std::isfinite(rb.mass) ? std::max(rb.mass, 1e-6f) : 1.0f;
    p.drag = std::max(Finite(rb.drag), 0.0f);
    p.angularDrag = std::max(Finite(rb.angularDrag), 0.0f);
    p.useGravity = rb.useGravity;
    p.isKinematic = rb.isKinematic;
    p.freezeRotation = rb.freezeRotation;
    p.mode = rb.collisionDetectionMode;
    p.layer = rb.gameObject().layer();
    return p;
}

// Counts the ancestors, so a root has depth 0. SettleStructure sorts bodies by it to put parents
// before children.
int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++depth;
    return depth;
}

// The world dimensions of a primitive: a box's half extents, or a radius and a capsule's half segment.
struct Dimensions {
    glm::vec3 halfExtents{0.0f};
    float radius = 0.0f;
    float halfSegment = 0.0f;
};

// A sphere grows with the largest scale component, a capsule's radius with the larger of the two
// across its axis. A capsule of radius 0.5, height 2 and direction 1 under scale (1, 2, 3) gets
// radius 0.5 * 3 = 1.5 and half segment 0.5 * 2 * 2 - 1.5 = 0.5. A capsule too short for its
// radius gets half segment 0, and a mesh leaves all fields at zero.
Dimensions DimensionsOf(const ColliderShape& s, const glm::vec3& scale) {
    const glm::vec3 a = glm::abs(scale);
    Dimensions d;
    switch (s.kind) {
    case ColliderShape::Kind::Box: d.halfExtents = a * s.size * 0.5f; break;
    case ColliderShape::Kind::Sphere: d.radius = s.radius * std::max({a.x, a.y, a.z}); break;
    case ColliderShape::Kind::Capsule: {
        const int axis = s.direction;
        d.radius = s.radius * std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
        d.halfSegment = std::max(0.0f, 0.5f * s.height * a[axis] - d.radius);
        break;
    }
    default: break;
    }
    return d;
}

btDbvtVolume VolumeOf(const Bounds& b) { return btDbvtVolume::FromMM(ToBt(b.min), ToBt(b.max)); }

} // namespace

// ---- Records ----------------------------------------------------------------------------------------

ColliderRecord::~ColliderRecord() = default;
BodyRecord::~BodyRecord() = default;
JointRecord::~JointRecord() = default;

// Builds the Bullet world from the bottom up: the dispatcher takes the configuration, and the
// world takes dispatcher, broadphase, solver and configuration as plain pointers, so these must
// stay alive as long as it does. The settings come first because gravity and the layer filter read
// them.
PhysicsWorld::Impl::Impl(EngineContext& e) : engine(e) {
    settings = PhysicsSettings::LoadOrDefault(e.ContentPath("physics.json"),
                                              e.ContentDisplayPath("physics.json"), e.layers());
    // RebuildBody needs a step length for its damping before the first step has run.
    lastStep = static_cast<float>(e.time().fixedDeltaTime);
    btDefaultCollisionConstructionInfo construction;
    // Bullet makes collision algorithms in a pool of fixed-size elements, so the pool must be told
    // the size of the custom box and triangle algorithm before it is created.
    construction.m_customCollisionAlgorithmMaxElementSize = BoxTriangleCreateFunc::algorithmSize();
    configuration = std::make_unique<btDefaultCollisionConfiguration>(construction);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    // Boxes against a mesh's triangles: the triangles' polyhedra are made once (TriangleContacts.h).
    trianglePolyhedra = std::make_unique<TrianglePolyhedra>();
    // The cast relies on the default configuration answering this pair with its general
    // convex-convex creator. It is fetched before the custom one is registered in the dispatcher.
    boxTriangle = std::make_unique<BoxTriangleCreateFunc>(
        *static_cast<btConvexConvexAlgorithm::CreateFunc*>(
            configuration->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE)),
        *trianglePolyhedra);
    dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, boxTriangle.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    world->setGravity(ToBt(settings.gravity));
    // Separating-axis contacts for boxes: a full contact patch at once, so that a box set down flat
    // stays where it was put (with one point per step it creeps sideways).
    world->getDispatchInfo().m_enableSatConvex = true;
    // This hook is a global of Bullet's, shared by all worlds in the process.
    gContactAddedCallback = SmoothMeshContact;
    filter = std::make_unique<LayerFilter>(settings);
    // Set while the world is still empty, because the filter is asked when a pair is made and not
    // again for pairs that exist.
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    tree = std::make_unique<btDbvt>();
    // Sync finds moved transforms through the journal that this belongs to; the destructor makes
    // the matching call with false.
    Transform::FollowChanges(true);
}

PhysicsWorld::Impl::~Impl() {
    Transform::FollowChanges(false);
    // The engine destroys its objects before its services, so normally nothing is left; what is left
    // is let go without touching components that may already be gone.
    for (auto& j : joints)
        if (j->constraint) world->removeConstraint(j->constraint.get());
    // Constraints are already out at this point, since they refer to the bodies.
    for (auto& b : bodies)
        if (b->inWorld) world->removeRigidBody(b->body.get());
    for (auto& c : colliders)
        if (c->object) world->removeCollisionObject(c->object.get());
    // Records are freed once Bullet's world no longer points into them. Bodies go before colliders
    // because their compounds refer to shapes that the collider records own.
    joints.clear();
    bodies.clear();
    colliders.clear();
}

PhysicsWorld::PhysicsWorld(EngineContext& engine) : impl_(std::make_unique<Impl>(engine)) {}

// Components still registered lose their pointers into this world, so that their own later calls,
// such as the one in Joint's destructor, find no world. The Impl is destroyed after this body has
// run.
PhysicsWorld::~PhysicsWorld() {
    for (auto& j : impl_->joints)
        j->joint->world_ = nullptr, j->joint->record_ = nullptr;
    for (auto& b : impl_->bodies)
        b->rigidbody->world_ = nullptr, b->rigidbody->record_ = nullptr, b->rigidbody->body_ = nullptr;
    for (auto& c : impl_->colliders)
        c->collider->world_ = nullptr, c->collider->record_ = nullptr;
}

glm::vec3 PhysicsWorld::gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    impl_->settings.gravity = gravity;
    // Bullet hands the new value on to bodies, except those that RebuildBody marked with
    // BT_DISABLE_WORLD_GRAVITY; these keep their zero gravity.
    impl_->world->setGravity(ToBt(gravity));
}

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

void PhysicsWorld::SyncTransforms() { impl_->Sync(Impl::SyncMode::Query); }

// The order is the contract of a step. The first sync brings moves made by code, edited fields and
// waiting joints into Bullet; then Bullet runs, and WriteBack copies its poses to the transforms.
// The second sync places the colliders that WriteBack queued, and triggers come last so that they
// work on the final placements.
void PhysicsWorld::EndFixedStep() {
    Impl& m = *impl_;
    m.Sync(Impl::SyncMode::BeforeStep);
    m.Step(static_cast<float>(m.engine.time().fixedDeltaTime));
    m.WriteBack();
    m.Sync(Impl::SyncMode::AfterStep);
    m.UpdateTriggers();
}

// ---- Entry and exit ---------------------------------------------------------------------------------

namespace {
// Takes the collider's shape fields; the shapes are made again at its next placement.
void ReadDescription(ColliderRecord& r) {
    // The raw fields are kept beside the sanitized ones so that CheckFields can mostly settle with
    // one plain comparison. Clearing shapeValid makes PlaceCollider call MakeShapes even though
    // the scale is unchanged.
    r.given = r.collider->shape();
    r.built = Sanitized(r.given);
    r.builtTrigger = r.collider->isTrigger;
    if (auto* mesh = dynamic_cast<MeshCollider*>(r.collider))
        r.mesh = mesh->sharedMesh();
    else
        r.mesh.reset();
    r.shapeValid = false;
}
} // namespace

void PhysicsWorld::AddCollider(Collider& collider) {
    // A second add is ignored. The new record has no shape or body yet: structureDirty makes the
    // next sync find its body and place it.
    if (collider.world_) return;
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &collider;
    record->sequence = collider.creationIndex();
    ReadDescription(*record);
    collider.world_ = this;
    collider.record_ = record.get();
    // The vector holds owning pointers, so the address stored in collider.record_ stays good when
    // the vector grows or is reordered.
    impl_->colliders.push_back(std::move(record));
    impl_->structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    ColliderRecord* r = collider.record_;
    collider.world_ = nullptr;
    collider.record_ = nullptr;
    if (!r) return;
    Impl& m = *impl_;
    // Bullet's side goes first, while r->body still leads to the compound that may hold the shape.
    // After that the record is taken out of its body's list, both trees and the placing queue
    // before it is freed. The chains may still name it, which is why the structure is marked
    // dirty.
    m.ReleaseBulletSide(*r);
    if (r->body) {
        std::erase(r->body->colliders, r);
        m.MarkRebuild(*r->body);
    }
    if (r->leaf) m.tree->remove(r->leaf);
    if (r->layerLeaf) m.layerTrees[r->layerTree]->remove(r->layerLeaf);
    if (r->queued) std::erase(m.placing, r);
    std::erase_if(m.colliders, [r](const auto& p) { return p.get() == r; });
    m.structureDirty = true;
}

void PhysicsWorld::RefreshCollider(Collider& collider) {
    if (ColliderRecord* r = collider.record_) {
        // Out of Bullet first: a replaced mesh may be freed by the next line.
        impl_->ReleaseBulletSide(*r);
        ReadDescription(*r);
        impl_->Queue(*r);
    }
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& collider) {
    // Settled first, so that a body or collider added since the last sync already counts.
    if (impl_->structureDirty) impl_->SettleStructure();
    const ColliderRecord* r = collider.record_;
    return r && r->body ? r->body->rigidbody : nullptr;
}

Bounds PhysicsWorld::BoundsOf(const Collider& collider) const {
    // Gives the bounds of the last placement without syncing, so moves made since then do not
    // show. A collider outside the world gives default bounds.
    return collider.record_ ? collider.record_->bounds : Bounds{};
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.world_) return;
    auto record = std::make_unique<BodyRecord>();
    BodyRecord& b = *record;
    b.rigidbody = &rb;
    const Transform& t = rb.transform();
    b.pose = {t.position(), Unit(t.rotation()), t.lossyScale()};
    b.compound = std::make_unique<btCompoundShape>(false);
    // The mass and inertia are provisional: RebuildBody sets the real ones, fills the still empty
    // compound and puts the body into the world.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.compound.get(), btVector3(1, 1, 1));
    info.m_startWorldTransform = ToBt(b.pose.position, b.pose.rotation);
    b.body = std::make_unique<btRigidBody>(info);
    // A body's user pointer leads to its BodyRecord, while a static object's leads to a
    // ColliderRecord, so code reading user pointers must know which kind it has.
    b.body->setUserPointer(&b);
    b.body->setLinearVelocity(ToBt(rb.velocity_));
    b.body->setAngularVelocity(ToBt(rb.angularVelocityRadians_));
    rb.world_ = this;
    rb.record_ = &b;
    rb.body_ = b.body.get();
    impl_->bodies.push_back(std::move(record));
    impl_->structureDirty = true;
    impl_->rebuildPending = true;
    impl_->jointsWaiting = true; // a joint may have been waiting for this body
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodyRecord* b = rb.record_;
    // A pending velocity was set by code and has not reached Bullet, so the component's field
    // already holds the newer value and is not overwritten.
    if (b) {
        // Kept while out of the world, and handed back on return.
        if (!rb.velocityPending_) rb.velocity_ = ToGlm(b->body->getLinearVelocity());
        rb.velocityPending_ = false;
        if (!rb.angularVelocityPending_) rb.angularVelocityRadians_ = ToGlm(b->body->getAngularVelocity());
        rb.angularVelocityPending_ = false;
    }
    rb.world_ = nullptr;
    rb.record_ = nullptr;
    rb.body_ = nullptr;
    if (!b) return;
    Impl& m = *impl_;
    // Joints go first, since their constraints refer to the body that is about to leave and be
    // freed.
    m.DisconnectJointsOf(*b);
    if (b->inWorld) m.world->removeRigidBody(b->body.get());
    // The compound is freed with the body's record, so its children need no removal one by one.
    // The colliders forget their place in it, and the next settle attaches them to a body further
    // up or makes them static.
    for (ColliderRecord* c : b->colliders) {
        c->body = nullptr;
        c->childIndex = -1;
        c->shapeValid = false;
    }
    std::erase_if(m.bodies, [b](const auto& p) { return p.get() == b; });
    m.structureDirty = true;
}

void PhysicsWorld::AddJoint(Joint& joint) {
    if (joint.world_) return;
    auto record = std::make_unique<JointRecord>();
    record->joint = &joint;
    joint.world_ = this;
    joint.record_ = record.get();
    impl_->joints.push_back(std::move(record));
    // The constraint is made by ConnectJoints in the sync before the next step.
    impl_->jointsWaiting = true;
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    JointRecord* j = joint.record_;
    joint.world_ = nullptr;
    joint.record_ = nullptr;
    if (!j) return;
    // Bullet must let go of the constraint before the record that owns it is erased.
    impl_->Disconnect(*j);
    std::erase_if(impl_->joints, [j](const auto& p) { return p.get() == j; });
}

void PhysicsWorld::RefreshJoint(Joint& joint) {
    if (JointRecord* j = joint.record_) {
        impl_->Disconnect(*j);
        impl_->jointsWaiting = true;
    }
}

bool PhysicsWorld::IsConnected(const Joint& joint) const {
    return joint.record_ && joint.record_->constraint;
}

void PhysicsWorld::Impl::Disconnect(JointRecord& j) {
    if (j.constraint) world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
}

// The flag makes the next step try these joints again. One whose own body left connects anew once
// a body is back on its object.
void PhysicsWorld::Impl::DisconnectJointsOf(const BodyRecord& body) {
    for (auto& j : joints)
        if (j->constraint && (j->a == &body || j->b == &body)) {
            Disconnect(*j);
            jointsWaiting = true;
        }
}

// ---- Structure --------------------------------------------------------------------------------------

BodyRecord* PhysicsWorld::Impl::FindBodyFor(const Collider& collider) const {
    if (dynamic_cast<const MeshCollider*>(&collider)) return nullptr; // meshes are always static
    // The search starts at the collider's own object, so a body there wins over one on an
    // ancestor. A Rigidbody without a record is not in the world and is passed over, and the
    // search goes on upwards.
    for (const Transform* t = &collider.transform(); t; t = t->parent())
        if (const Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->record_)
            return rb->record_;
    return nullptr;
}

void PhysicsWorld::Impl::Queue(ColliderRecord& r) {
    // The flag keeps a collider in the list once, however many of its ancestors moved.
    if (r.queued) return;
    r.queued = true;
    placing.push_back(&r);
}

// Lays out all followed transforms in one flat array. Each chain is a run of watches from an
// object upwards: a body's runs to the root, and an attached collider's stops below its body. A
// collider two levels below its body gets two watches, and one on the body's own object gets none
// and so no chain entry.
void PhysicsWorld::Impl::BuildChains() {
    watches.clear();
    chains.clear();
    chainOf.clear();
    // Measured on one transform and taken to hold for the others, as they share one class and
    // layout.
    if (!colliders.empty()) localsInARow = LocalsInARow(colliders.front()->collider->transform());
    auto add = [&](const Transform* start, const Transform* stop, Chain chain) -> Chain {
        chain.first = static_cast<uint32_t>(watches.size());
        for (const Transform* t = start; t && t != stop; t = t->parent()) {
            Watch w;
            w.transform = t;
            w.parent = t->parent();
            Copy(w, *t);
            watches.push_back(w);
        }
        chain.count = static_cast<uint32_t>(watches.size()) - chain.first;
        if (chain.count > 0) {
            // The new tail of chainOf is filled with the index the chain is about to get. If two
            // chains exist and watches 5 to 7 are new, chainOf[5..7] becomes 2.
            chainOf.resize(watches.size(), static_cast<uint32_t>(chains.size()));
            chains.push_back(chain);
        }
        return chain;
    };
    // Bodies first: a body's move queues its colliders, which are placed after the pass.
    chainMoved.assign(bodies.size() + colliders.size(), 0);
    for (auto& b : bodies)
        b->chain = add(&b->rigidbody->transform(), nullptr, Chain{0, 0, nullptr, b.get()});
    for (auto& c : colliders) {
        // Leaving out the body's transform and what lies above it means that a moving body does
        // not mark this chain; PlaceBody queues the body's colliders instead.
        const Transform* stop = c->body ? &c->body->rigidbody->transform() : nullptr;
        c->chain = add(&c->collider->transform(), stop, Chain{0, 0, c.get(), nullptr});
    }
    watchOf.clear();
    for (uint32_t i = 0; i < watches.size(); ++i)
        watchOf.emplace_back(watches[i].transform, i);
    // Sorted by address for the binary search in Sync. A transform that is part of several chains
    // has one entry for each, all next to each other.
    std::sort(watchOf.begin(), watchOf.end());
}

// Works out again which body owns each collider and how bodies nest, then rebuilds the chains and
// places everything. It runs when something entered or left, and when Sync finds a changed parent.
void PhysicsWorld::Impl::SettleStructure(SyncMode mode) {
    structureDirty = false;
    for (auto& r : colliders) {
        BodyRecord* want = FindBodyFor(*r->collider);
        if (want == r->body) continue;
        // Must come before r->body changes, because the old body is what leads to the compound
        // holding the shape.
        ReleaseBulletSide(*r);
        if (r->body) {
            std::erase(r->body->colliders, r.get());
            MarkRebuild(*r->body);
        }
        r->body = want;
        r->shapeValid = false;
        if (want) {
            // Sorted by creation index, so a compound's children come in the same order whatever
            // order the colliders were attached in.
            auto at = std::upper_bound(want->colliders.begin(), want->colliders.end(), r->sequence,
                                       [](uint64_t s, const ColliderRecord* c) { return s < c->sequence; });
            want->colliders.insert(at, r.get());
            MarkRebuild(*want);
        }
    }
    for (auto& b : bodies) {
        const Transform& t = b->rigidbody->transform();
        b->depth = Depth(t);
        b->nested = false;
        for (const Transform* p = t.parent(); p && !b->nested; p = p->parent())
            if (const Rigidbody* rb = p->gameObject().GetComponent<Rigidbody>(); rb && rb->record_)
                b->nested = true;
    }
    // Parents come before children, which WriteBack depends on. The sort is stable, so bodies of
    // equal depth keep their order.
    std::stable_sort(bodies.begin(), bodies.end(),
                     [](const auto& a, const auto& b) { return a->depth < b->depth; });
    BuildChains();
    // Everything is placed again from the new chains; placing what has not moved costs little.
    for (auto& b : bodies)
        PlaceBody(*b, mode);
    for (auto& c : colliders)
        Queue(*c);
}

// ---- Picking up changes -----------------------------------------------------------------------------

namespace {
// The pose at the end of a chain, starting from `p` at the chain's top.
Pose Compose(const std::vector<Watch>& watches, const Chain& chain, Pose p) {
    // Watches run from the object upwards, so the loop goes backwards from the top. Each scale
    // applies to the offsets below it: under a parent of scale 2, a child at x = 3 lies 6 away. An
    // empty chain gives back the starting pose, with its rotation normalised.
    for (uint32_t i = chain.first + chain.count; i-- > chain.first;) {
        const Watch& w = watches[i];
        p.position = p.position + p.rotation * (p.scale * w.position());
        p.rotation = p.rotation * w.rotation();
        p.scale = p.scale * w.scale();
    }
    p.rotation = Unit(p.rotation);
    return p;
}
} // namespace

// Brings the physics side up to date in a fixed order: structure, moved bodies, queued colliders,
// compounds, joints. Each stage feeds the next: placing colliders makes the shapes and child poses
// that RebuildBody reads, and joints need bodies that are already in the world.
void PhysicsWorld::Impl::Sync(SyncMode mode) {
    // A query with nothing moved since the last sync has nothing to check.
    if (mode == SyncMode::Query && Transform::changeCount() == syncedChangeCount && !structureDirty &&
        placing.empty() && !rebuildPending)
        return;
    // This visits each collider and body, so queries skip it: a field edited directly shows up at
    // the next step unless RefreshCollider is called.
    if (mode == SyncMode::BeforeStep) CheckFields();
    if (structureDirty) SettleStructure(mode);
    // One compare per followed transform that changed. The transforms' journal names them; when
    // somebody else took the journal since this world last did, every watch is compared instead.
    // Either way the watches are visited in their order, so bodies and colliders are placed in the
    // same order whichever way their moves were found.
    bool broken = false;
    auto visit = [&](uint32_t i) {
        Watch& w = watches[i];
        // Safe to read: a chain's first link is its record's own transform, and every later one was
        // found to be the parent of the link before it when the chains were built; a journal entry is
        // only read when it is one of these (a transform destroyed since then marked the structure
        // dirty, and the chains were built again above).
        const Transform& t = *w.transform;
        const bool sameParent = t.parent() == w.parent;
        if (sameParent && SameLocal(w, t, localsInARow)) return;
        // A changed parent makes the chain itself wrong, so the pass is given up and the structure
        // settled from scratch.
        if (!sameParent) {
            broken = true;
            return;
        }
        Copy(w, t);
        const uint32_t chain = chainOf[i];
        if (!chainMoved[chain]) {
            chainMoved[chain] = 1;
            movedChains.push_back(chain);
        }
    };
    // Equal counts mean that nobody has taken the journal since this world did, so it holds all
    // changes since then.
    if (journalTaken == Transform::journalTakes()) {
        Transform::TakeChanges(changed);
        movedWatches.clear();
        for (const Transform* t : changed) {
            auto at =
                std::lower_bound(watchOf.begin(), watchOf.end(), t,
                                 [](const auto& entry, const Transform* key) { return entry.first < key; });
            for (; at != watchOf.end() && at->first == t; ++at)
                movedWatches.push_back(at->second);
        }
        // The journal's order depends on who wrote first; sorting by index restores the order in
        // which the full pass would visit the watches.
        std::sort(movedWatches.begin(), movedWatches.end());
        for (uint32_t i : movedWatches) {
            visit(i);
            if (broken) break;
        }
    } else {
        for (uint32_t i = 0, n = static_cast<uint32_t>(watches.size()); i < n && !broken; ++i)
            visit(i);
        Transform::TakeChanges(changed); // all seen
    }
    journalTaken = Transform::journalTakes();
    for (uint32_t c : movedChains) {
        // Reset even when the pass was given up, so that the next sync starts with clean flags.
        chainMoved[c] = 0;
        if (broken) continue;
        if (chains[c].body)
            PlaceBody(*chains[c].body, mode);
        else
            Queue(*chains[c].collider);
    }
    movedChains.clear();
    if (broken || structureDirty) SettleStructure(mode);
    if (!placing.empty()) {
        for (ColliderRecord* r : placing) {
            // Placing must not queue colliders itself, since that would grow the vector this loop
            // is walking.
            r->queued = false;
            PlaceCollider(*r);
        }
        placing.clear();
    }
    if (rebuildPending) {
        rebuildPending = false;
        for (auto& b : bodies)
            if (b->rebuild) RebuildBody(*b);
    }
    if (mode == SyncMode::BeforeStep && jointsWaiting) ConnectJoints();
    // Until the count moves on, a query sync can return at its first test if nothing else is
    // waiting.
    syncedChangeCount = Transform::changeCount();
}

void PhysicsWorld::Impl::CheckFields() {
    for (auto& r : colliders) {
        // Fields as given last time sanitize as they did then; only others are sanitized and compared
        // (a NaN field never equals itself, and takes that way each time).
        const ColliderShape given = r->collider->shape();
        const bool sameShape = given == r->given || Sanitized(given) == r->built;
        if (!sameShape || r->collider->isTrigger != r->builtTrigger) {
            // The old shape leaves Bullet before the fields are read again, because reading may
            // drop the last hold on a replaced mesh.
            ReleaseBulletSide(*r);
            ReadDescription(*r);
            Queue(*r);
        }
        if (r->object && r->collider->gameObject().layer() != r->objectLayer) {
            // Filtering happens when pairs are made: the object goes out and comes back in.
            world->removeCollisionObject(r->object.get());
            r->objectLayer = r->collider->gameObject().layer();
            r->object->setUserIndex(r->objectLayer);
            world->addCollisionObject(r->object.get(), btBroadphaseProxy::StaticFilter,
                                      btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
    }
    // RebuildBody is where these values reach Bullet, so a change in any of them, the layer
    // included, calls for a rebuild.
    for (auto& b : bodies)
        if (!(ReadParams(*b->rigidbody) == b->built)) MarkRebuild(*b);
}

void PhysicsWorld::Impl::PlaceBody(BodyRecord& b, SyncMode mode) {
    const Pose p = Compose(watches, b.chain, Pose{});
    const bool moved = !SameBits(p.position, b.pose.position) || !SameBits(p.rotation, b.pose.rotation);
    const bool rescaled = !SameBits(p.scale, b.pose.scale);
    b.pose = p;
    // After a step a dynamic body's pose has come from Bullet through WriteBack, so in AfterStep
    // mode b.pose is updated and Bullet's own transform is left as it is.
    if (moved) {
        const btTransform t = ToBt(p.position, p.rotation);
        if (b.built.isKinematic) {
            // Bullet derives the kinematic body's velocity from this move at the step.
            b.body->setWorldTransform(t);
        } else if (mode != SyncMode::AfterStep) {
            // Code moved a dynamic body: a teleport, velocity kept.
            b.body->setWorldTransform(t);
            // The interpolation transform moves too, so that Bullet keeps no trace of the old
            // place, and a sleeping body is woken so that it reacts to its new surroundings.
            b.body->setInterpolationWorldTransform(t);
            b.body->activate(true);
        }
    }
    if (moved || rescaled)
        for (ColliderRecord* c : b.colliders)
            Queue(*c);
}

void PhysicsWorld::Impl::PlaceCollider(ColliderRecord& r) {
    if (r.body) {
        // Bullet's bodies have no scale, so the body's scale goes into the local pose while its
        // position and rotation stay out. Under a body of scale 2, a child at x = 1 gets local x =
        // 2, and the world pose below adds just the body's rotation and position.
        r.local = Compose(watches, r.chain, Pose{glm::vec3(0.0f), glm::quat(1, 0, 0, 0), r.body->pose.scale});
        const Pose& b = r.body->pose;
        r.pose = {b.position + b.rotation * r.local.position, Unit(b.rotation * r.local.rotation),
                  r.local.scale};
    } else {
        r.pose = Compose(watches, r.chain, Pose{});
    }
    const ColliderShape& s = r.built;
    const glm::vec3 absScale = glm::abs(r.pose.scale);
    // A collapsed scale or a non-finite position leaves the collider without a shape for queries,
    // so that no broken bounds enter the trees.
    const bool flat = std::min({absScale.x, absScale.y, absScale.z}) < kMinScale || !Finite(r.pose.position);
    // Shapes depend on the scale but not on position or rotation, so a plain move keeps them.
    if (!r.shapeValid || !SameBits(r.pose.scale, r.builtScale)) MakeShapes(r);

    // The world shape and its bounds.
    bool hasShape = !flat && s.kind != ColliderShape::Kind::None;
    const glm::vec3 center = r.pose.position + r.pose.rotation * (r.pose.scale * s.center);
    if (hasShape) {
        const Dimensions d = DimensionsOf(s, r.pose.scale);
        switch (s.kind) {
        case ColliderShape::Kind::Box:
            r.convex = ConvexShape::Box(center, r.pose.rotation, d.halfExtents);
            break;
        case ColliderShape::Kind::Sphere: r.convex = ConvexShape::Sphere(center, d.radius); break;
        case ColliderShape::Kind::Capsule:
            r.convex = ConvexShape::Capsule(center, r.pose.rotation, s.direction, d.radius, d.halfSegment);
            break;
        default: break;
        }
        if (s.kind == ColliderShape::Kind::Mesh) {
            // An exact identity pose lets the mesh's own bounds stand as the world bounds, with no
            // rounding added.
            r.meshAtOrigin = SameBits(r.pose.position, glm::vec3(0.0f)) &&
                             SameBits(r.pose.rotation, glm::quat(1, 0, 0, 0)) &&
                             SameBits(r.pose.scale, glm::vec3(1.0f));
            const Bounds& local = r.mesh->bounds();
            if (r.meshAtOrigin) {
                r.bounds = local;
            } else {
                // The centre moves with the signed scale, so mirroring works, while the half
                // extents take the absolute one. The reach is the absolute rotation matrix times
                // the half extents: with e = (1, 2, 3) and a quarter turn about z it is (2, 1, 3).
                const glm::vec3 c = (local.min + local.max) * 0.5f;
                const glm::vec3 e = (local.max - local.min) * 0.5f * absScale;
                const glm::mat3 rot = glm::mat3_cast(r.pose.rotation);
                const glm::vec3 reach =
                    glm::abs(rot[0]) * e.x + glm::abs(rot[1]) * e.y + glm::abs(rot[2]) * e.z;
                const glm::vec3 wc = r.pose.position + r.pose.rotation * (r.pose.scale * c);
                r.bounds = {wc - reach, wc + reach};
            }
        } else {
            r.bounds = r.convex.bounds();
        }
    }
    if (!hasShape) {
        // The leaf is removed, so queries cannot find the collider, and its bounds shrink to a
        // point at its position.
        if (r.leaf) tree->remove(r.leaf);
        r.leaf = nullptr;
        r.bounds = {r.pose.position, r.pose.position};
    } else if (!r.leaf) {
        r.leaf = tree->insert(VolumeOf(r.bounds), &r);
    } else {
        btDbvtVolume volume = VolumeOf(r.bounds);
        // Bullet leaves the leaf alone while the new volume still fits inside the stored one, and
        // otherwise stores the volume grown by the margin.
        tree->update(r.leaf, volume, kLeafMargin);
    }
    FileByLayer(r);

    // The Bullet side.
    const glm::vec3 bulletCenter = s.kind == ColliderShape::Kind::Mesh ? r.pose.position : center;
    // A static collider moves its own object. One on a body touches the compound only when its
    // offset within the body has changed, so a body that just moves costs no work here.
    if (r.object) {
        r.object->setWorldTransform(ToBt(bulletCenter, r.pose.rotation));
    } else if (r.body) {
        const glm::vec3 childPosition = r.local.position + r.local.rotation * (r.local.scale * s.center);
        if (!SameBits(childPosition, r.childPosition) || !SameBits(r.local.rotation, r.childRotation)) {
            r.childPosition = childPosition;
            r.childRotation = r.local.rotation;
            // With a rebuild due, RebuildBody adds the child at the stored pose anyway.
            if (r.childIndex >= 0 && !r.body->rebuild)
                r.body->compound->updateChildTransform(r.childIndex, ToBt(r.childPosition, r.childRotation),
                                                       true);
        }
    }
}

void PhysicsWorld::Impl::FileByLayer(ColliderRecord& r) {
    const int layer = r.collider->gameObject().layer();
    // Layers 0 to 31 have a tree each, and any other number goes to the last tree: layer 7 to tree
    // 7, layer 40 to tree kLayerTrees - 1. A collider without a leaf in the main tree gets -1 and
    // is filed nowhere.
    const int want = !r.leaf ? -1 : layer >= 0 && layer < 32 ? layer : kLayerTrees - 1;
    if (r.layerLeaf && want != r.layerTree) {
        // A leaf belongs to the tree that made it, so it is removed there before layerTree
        // changes.
        layerTrees[r.layerTree]->remove(r.layerLeaf);
        r.layerLeaf = nullptr;
    }
    r.layerTree = want;
    if (want < 0) return;
    std::unique_ptr<btDbvt>& layerTree = layerTrees[want];
    if (!layerTree) layerTree = std::make_unique<btDbvt>();
    if (!r.layerLeaf) {
        r.layerLeaf = layerTree->insert(VolumeOf(r.bounds), &r);
    } else {
        btDbvtVolume volume = VolumeOf(r.bounds);
        layerTree->update(r.layerLeaf, volume, kLeafMargin);
    }
}

void PhysicsWorld::Impl::RefileLayers() {
    // The count is noted so that a later comparison can tell whether layers changed since this
    // pass. Colliders without a leaf are filed when they are next placed.
    layersFiled = GameObject::layerChangeCount();
    for (auto& r : colliders)
        if (r->leaf) FileByLayer(*r);
}

void PhysicsWorld::Impl::MakeShapes(ColliderRecord& r) {
    // Bullet's object or compound still points at the old shape, which the next line frees.
    ReleaseBulletSide(r);
    r.shape.reset();
    r.bulletShape = nullptr;
    r.builtScale = r.pose.scale;
    // Marked as done before the early returns, so that a collapsed scale or an empty shape is not
    // tried again at each placement.
    r.shapeValid = true;
    const glm::vec3 absScale = glm::abs(r.pose.scale);
    if (std::min({absScale.x, absScale.y, absScale.z}) < kMinScale) return;
    const ColliderShape& s = r.built;
    const Dimensions d = DimensionsOf(s, r.pose.scale);
    switch (s.kind) {
    case ColliderShape::Kind::None: return;
    case ColliderShape::Kind::Box: {
        // Tiny boxes are raised to a workable size. For half extents (0.5, 0.02, 0.5) the margin
        // is min(0.04, 0.5 * 0.02) = 0.01, while a box of half extent 1 keeps 0.04.
        const glm::vec3 half = glm::max(d.halfExtents, glm::vec3(1e-4f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
        // The separating-axis test switched on in the constructor works on these polyhedral
        // features.
        box->initializePolyhedralFeatures();
        r.shape = std::move(box);
        break;
    }
    case ColliderShape::Kind::Sphere:
        r.shape = std::make_unique<btSphereShape>(std::max(d.radius, 1e-4f));
        break;
    case ColliderShape::Kind::Capsule: {
        const float radius = std::max(d.radius, 1e-4f);
        // A capsule no longer than it is wide is a plain sphere: radius 0.5 and height 1 leave a
        // half segment of 0. Bullet's capsule height leaves out the round caps, hence twice the
        // half segment.
        if (d.halfSegment <= 0.0f)
            r.shape = std::make_unique<btSphereShape>(radius);
        else if (s.direction == 0)
            r.shape = std::make_unique<btCapsuleShapeX>(radius, 2.0f * d.halfSegment);
        else if (s.direction == 2)
            r.shape = std::make_unique<btCapsuleShapeZ>(radius, 2.0f * d.halfSegment);
        else
            r.shape = std::make_unique<btCapsuleShape>(radius, 2.0f * d.halfSegment);
        break;
    }
    case ColliderShape::Kind::Mesh:
        if (!r.mesh) return;
        // Unscaled meshes use the shared mesh's own Bullet shape, and r.shape stays empty. A
        // scaled one gets a wrapper of its own around that same shape, so the triangle tree is not
        // built again. Either way r.mesh must keep the mesh alive.
        if (SameBits(r.pose.scale, glm::vec3(1.0f))) {
            r.bulletShape = r.mesh->bulletShape();
        } else {
            r.shape =
                std::make_unique<btScaledBvhTriangleMeshShape>(r.mesh->bulletShape(), ToBt(r.pose.scale));
        }
        break;
    }
    if (r.shape) r.bulletShape = r.shape.get();
    if (r.builtTrigger) return; // triggers have no Bullet side
    if (r.body)
        MarkRebuild(*r.body);
    else
        AddStaticObject(r);
}

// Gives a collider without a body its own Bullet object. The position must follow the same rule as
// in PlaceCollider: the shape's centre offset applies to primitives but not to meshes.
void PhysicsWorld::Impl::AddStaticObject(ColliderRecord& r) {
    r.object = std::make_unique<btCollisionObject>();
    r.object->setCollisionShape(r.bulletShape);
    const glm::vec3 center = r.built.kind == ColliderShape::Kind::Mesh
                                 ? r.pose.position
                                 : r.pose.position + r.pose.rotation * (r.pose.scale * r.built.center);
    r.object->setWorldTransform(ToBt(center, r.pose.rotation));
    r.object->setUserPointer(&r);
    r.objectLayer = r.collider->gameObject().layer();
    r.object->setUserIndex(r.objectLayer);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (r.built.kind == ColliderShape::Kind::Mesh) {
        // The flag makes Bullet call SmoothMeshContact for this object. The mesh is queued so that
        // Step can prepare its contacts before the simulation first meets it.
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        meshesToPrepare.push_back(r.mesh);
    }
    r.object->setCollisionFlags(flags);
    world->addCollisionObject(r.object.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

void PhysicsWorld::Impl::ReleaseBulletSide(ColliderRecord& r) {
    // Callers run this while the old shape and body are still in place, since both are needed to
    // find what Bullet holds.
    if (r.object) {
        world->removeCollisionObject(r.object.get());
        r.object.reset();
    }
    // The compound refers to the shape; every child of that body is rebuilt.
    if (r.body && r.childIndex >= 0) ClearCompound(*r.body);
}

void PhysicsWorld::Impl::ClearCompound(BodyRecord& b) {
    // The body leaves the world before its children go, so that Bullet drops the pairs and
    // contacts made with the old shape.
    if (b.inWorld) world->removeRigidBody(b.body.get());
    b.inWorld = false;
    // Taken from the end, so that no other child is moved into a freed slot on the way.
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    for (ColliderRecord* c : b.colliders)
        c->childIndex = -1;
    MarkRebuild(b);
}

// Makes the compound again and brings all parameters to Bullet while the body is out of the world.
// The btRigidBody object stays the same, so joints keep their constraints through a rebuild.
void PhysicsWorld::Impl::RebuildBody(BodyRecord& b) {
    ClearCompound(b);
    // Cleared after ClearCompound, which marks the body for a rebuild itself.
    b.rebuild = false;
    const BodyParams p = ReadParams(*b.rigidbody);
    b.built = p;
    int index = 0;
    for (ColliderRecord* c : b.colliders) {
        // Triggers and colliders without a shape take no slot, so index counts added children
        // alone and matches the compound's own numbering.
        if (c->builtTrigger || !c->bulletShape) continue;
        b.compound->addChildShape(ToBt(c->childPosition, c->childRotation), c->bulletShape);
        c->childIndex = index++;
    }
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (p.isKinematic) {
        // Zero mass makes Bullet raise the static flag, so the flags computed above, without it,
        // are written after this call.
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        // Kinematic, not static: Bullet then derives its velocity from its moves.
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        // A body without shapes has nothing to compute an inertia from. A solid sphere's is 2/5 *
        // m * r^2, which for r = 0.5 m is 0.1 * m, so a mass of 2 gives 0.2 on each axis.
        btVector3 inertia(0, 0, 0);
        if (b.compound->getNumChildShapes() > 0)
            b.compound->calculateLocalInertia(p.mass, inertia);
        else
            inertia.setValue(0.1f * p.mass, 0.1f * p.mass, 0.1f * p.mass); // a solid sphere of 0.5 m
        body.setMassProps(p.mass, inertia);
        body.setCollisionFlags(flags);
        // Velocities set by code while the body was waiting are applied once it has its mass. For
        // a kinematic body the pending flags are cleared below and the values are not used.
        if (b.rigidbody->velocityPending_) body.setLinearVelocity(ToBt(b.rigidbody->velocity_));
        if (b.rigidbody->angularVelocityPending_)
            body.setAngularVelocity(ToBt(b.rigidbody->angularVelocityRadians_));
    }
    b.rigidbody->velocityPending_ = false;
    b.rigidbody->angularVelocityPending_ = false;
    body.updateInertiaTensor();
    body.setDamping(DampingFor(p.drag, lastStep), DampingFor(p.angularDrag, lastStep));
    if (p.useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        // The flag keeps the world from handing its gravity to the body when it is added, and the
        // zero clears what an earlier build left.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setAngularFactor(p.freezeRotation ? 0.0f : 1.0f);
    if (p.mode == CollisionDetectionMode::Continuous && b.compound->getNumChildShapes() > 0) {
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        // The thinnest side decides when Bullet sweeps the body. With a smallest half extent of
        // 0.1 m, a move of more than 0.05 m in a step is swept with a sphere of radius 0.08 m. The
        // floor keeps both values above zero, since a threshold of zero switches sweeping off.
        const float smallest = std::max(std::min({half.x(), half.y(), half.z()}), 1e-3f);
        body.setCcdMotionThreshold(0.5f * smallest);
        body.setCcdSweptSphereRadius(0.8f * smallest);
    } else {
        body.setCcdMotionThreshold(0.0f);
        body.setCcdSweptSphereRadius(0.0f);
    }
    body.setUserIndex(p.layer);
    body.setCollisionShape(b.compound.get());
    // The layer, flags and shape must be set by now: adding picks the collision group from the
    // flags, and the pairs made from here on are filtered by layer.
    world->addRigidBody(&body);
    // After adding: the world puts bodies without mass to sleep.
    body.forceActivationState(p.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.activate(true);
    b.inWorld = true;
}

// Makes the constraints that can be made now and leaves the rest for a later step. The flag is
// cleared first and raised again for joints whose bodies exist but are not ready, so a broken
// joint does not cause a retry at each step.
void PhysicsWorld::Impl::ConnectJoints() {
    jointsWaiting = false;
    for (auto& record : joints) {
        JointRecord& j = *record;
        if (j.constraint) continue;
        Joint& joint = *j.joint;
        const Rigidbody* own = joint.gameObject().GetComponent<Rigidbody>();
        BodyRecord* a = own ? own->record_ : nullptr;
        if (!a) {
            // Tried again when a body enters the world.
            if (!j.warned)
                Log::Warning("Joint on '", joint.gameObject().name(), "': no Rigidbody on its object");
            j.warned = true;
            continue;
        }
        BodyRecord* b = nullptr;
        // An empty id means the world. An id that no longer resolves means that the other body was
        // destroyed, which is a different case.
        if (!joint.connectedBody.id().IsEmpty()) {
            const Rigidbody* other = joint.connectedBody.Get();
            if (!other) continue; // destroyed: the joint stays broken
            b = other->record_;
            if (!b || !b->inWorld) {
                jointsWaiting = true;
                continue;
            }
            // A joint cannot tie a body to itself.
            if (b == a) continue;
        }
        if (!a->inWorld) {
            jointsWaiting = true;
            continue;
        }
        const Pose& pa = a->pose;
        // The anchor is scaled and turned with its object: at position (0, 1, 0) with scale 2, an
        // anchor of (0, 0.5, 0) gives a pivot at (0, 2, 0).
        const glm::vec3 pivot = pa.position + pa.rotation * (pa.scale * joint.anchor);
        const btTransform frame = ToBt(pivot, Unit(pa.rotation * joint.LocalBasis()));
        // The same world frame is expressed in each body's space, so the constraint is satisfied
        // in the current pose and does not pull the bodies when it is made. For the world as
        // partner the frame stays as it is.
        const btTransform frameA = a->body->getWorldTransform().inverse() * frame;
        const btTransform frameB = b ? b->body->getWorldTransform().inverse() * frame : frame;
        j.constraint.reset(joint.CreateConstraint(*a->body, b ? b->body.get() : nullptr, frameA, frameB));
        if (!j.constraint) continue;
        // Bullet's second argument switches off collision between the linked bodies, hence the
        // negation.
        world->addConstraint(j.constraint.get(), !joint.enableCollision);
        j.a = a;
        j.b = b;
    }
}

// ---- The step ---------------------------------------------------------------------------------------

void PhysicsWorld::Impl::Step(float seconds) {
    // The negated test also turns away NaN. Nothing is simulated then, and meshes stay queued.
    if (!(seconds > 0.0f)) return;
    // The damping was worked out for the old step length, so the bodies are built again with the
    // new one.
    if (seconds != lastStep) {
        lastStep = seconds;
        for (auto& b : bodies)
            RebuildBody(*b);
    }
    for (const auto& mesh : meshesToPrepare)
        mesh->PrepareContacts();
    meshesToPrepare.clear();
    // No sub-steps: one Bullet step of exactly the fixed step.
    world->stepSimulation(seconds, 0, seconds);
}

void PhysicsWorld::Impl::WriteBack() {
    // Parents before children: a child's world pose is set after its parent's has moved it.
    for (auto& record : bodies) {
        BodyRecord& b = *record;
        // A kinematic body follows its transform, so there is nothing to copy back.
        if (!b.inWorld || b.built.isKinematic) continue;
        const btTransform& t = b.body->getWorldTransform();
        const glm::vec3 position = ToGlm(t.getOrigin());
        const glm::quat rotation = ToGlm(t.getRotation());
        // A nested body is written even when it did not move, since its parent's move carried it off.
        if (!b.nested && SameBits(position, b.pose.position) && SameBits(rotation, b.pose.rotation)) continue;
        // Holding the written pose lets the sync that follows tell a real move from this one.
        b.pose.position = position;
        b.pose.rotation = rotation;
        b.rigidbody->transform().SetPositionAndRotation(position, rotation);
        // Our own write is not a teleport: the chain takes the new values.
        for (uint32_t i = b.chain.first; i < b.chain.first + b.chain.count; ++i)
            Copy(watches[i], *watches[i].transform);
        // The watches already match the transforms, so Sync would not notice the move; the
        // colliders are queued by hand.
        for (ColliderRecord* c : b.colliders)
            Queue(*c);
    }
}

} // namespace kt
