/*
 * Turns a park description into child objects in two stages: the first reads and generates without
 * touching the scene, the second replaces the old children with new ones. For a park in a scene
 * file the build check runs Prepare early and Awake uses up the stored result, while Build takes a
 * description directly. Both ways meet in Apply, which sets built_ last, so that isBuilt stays
 * false until the drawn parts have been made too.
 */
#include "game/park/Park.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/MeshCollider.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/spline/Spline.h"
#include "game/park/ParkGenerator.h"
#include "game/presentation/crash/SafetyNet.h"
#include "game/skater/GrindSpline.h"

namespace kt {

namespace {
// The roll that turns the spline's own up at point k (world up, square to the edge) into the edge's
// up there; the edge's direction at a point is taken from its neighbours.
float RollAt(const ParkGrindEdge& edge, size_t k) {
    // Without exactly one up per point the edge's own ups cannot be matched to its points, so the
    // roll stays 0.
    if (edge.ups.size() != edge.points.size()) return 0.0f;
    const size_t n = edge.points.size();
    // A closed edge wraps round and an open one falls back to the point itself, which makes its
    // end tangents one-sided. With 4 points and k = 0, `before` is 3 when closed and 0 when open.
    const size_t before = k > 0 ? k - 1 : (edge.closed ? n - 1 : k);
    const size_t after = k + 1 < n ? k + 1 : (edge.closed ? 0 : k);
    const glm::vec3 tangent = Normalize(edge.points[after] - edge.points[before]);
    const glm::vec3 own = Normalize(ProjectOnPlane(kUp, tangent));
    const glm::vec3 wanted = Normalize(ProjectOnPlane(edge.ups[k], tangent));
    // A zero vector means there is no direction to measure from, as where the edge runs straight
    // up and world up has no part square to it.
    if (glm::dot(own, own) == 0.0f || glm::dot(wanted, wanted) == 0.0f) return 0.0f;
    return SignedAngle(own, wanted, tangent);
}
} // namespace

namespace {

// Names with a slash or a .json ending are paths, like the scene manager's.
bool IsFilePath(const std::string& s) {
    // The size test must come first, since size() - 5 would wrap round for a shorter name. A bare
    // ".json" has size 5 and counts as a name.
    return s.find('/') != std::string::npos || (s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0);
}

const char* LayerName(ParkMaterial material) {
    switch (material) {
    case ParkMaterial::Skate: return "Skate";
    case ParkMaterial::Unskatable: return "Unskatable";
    case ParkMaterial::Metal: return "GrindSpline";
    case ParkMaterial::Crash: return "Crash";
    }
    return "Default";
}

} // namespace

Result<ParkDescription> Park::LoadDescription() const {
    if (IsFilePath(description)) return ParkDescription::Load(description);
    Engine& engine = Engine::Current();
    const std::string relative = "parks/" + description + ".json";
    return ParkDescription::Load(engine.ContentPath(relative), engine.ContentDisplayPath(relative));
}

// Logs nothing itself: Awake logs the error, and the build check hands it to the scene builder.
Status Park::Prepare() {
    Result<ParkDescription> park = LoadDescription();
    if (!park) return park.error();
    Result<ParkGeometry> geometry = ParkGenerator::Build(park.value());
    if (!geometry) return geometry.error();
    // The description is kept beside the geometry because Apply still needs it for the drawn
    // parts.
    prepared_ = Prepared{std::move(park).value(), std::move(geometry).value()};
    return Success();
}

void Park::Awake() {
    if (description.empty()) return;
    // Built from a scene file, the park was prepared while the scene built (the check below); made in
    // code, it is read now.
    if (!prepared_)
        if (Status s = Prepare(); !s) {
            Log::Error(s.error().message);
            return;
        }
    // Moved out and reset, so that this component does not hold the geometry twice.
    Prepared prepared = std::move(*prepared_);
    prepared_.reset();
    (void)Apply(prepared.park, std::move(prepared.geometry));
}

Status Park::Build(const ParkDescription& park) {
    // Generating before Apply clears anything is what leaves the earlier park standing when the
    // description is bad.
    Result<ParkGeometry> geometry = ParkGenerator::Build(park);
    if (!geometry) {
        Log::Error(geometry.error().message);
        return geometry.error();
    }
    return Apply(park, std::move(geometry).value());
}

Status Park::Apply(const ParkDescription& park, ParkGeometry geometry) {
    Clear();
    // Stored after Clear, which empties geometry_, and before MakeObjects, which reads it.
    geometry_ = std::move(geometry);
    if (Status made = MakeObjects(); !made) {
        // MakeObjects can fail part way, so the children it has already made are removed again.
        Clear();
        Log::Error(made.error().message);
        return made;
    }
    MakeRenderObjects(park);
    built_ = true;
    return Success();
}

void Park::Clear() {
    for (const Ref<GameObject>& child : children_)
        if (GameObject* object = child.Get()) Destroy(object);
    children_.clear();
    start_.Reset();
    render_.Reset();
    geometry_ = {};
    built_ = false;
}

Transform* Park::riderStart() const {
    GameObject* start = start_.Get();
    return start ? &start->transform() : nullptr;
}

Status Park::MakeObjects() {
    // All four layers are looked up before the first child is made, so a missing layer fails with
    // nothing to undo. The array is indexed by the material's value, which must therefore lie in 0
    // to 3.
    int layers[4];
    for (ParkMaterial m :
         {ParkMaterial::Skate, ParkMaterial::Unskatable, ParkMaterial::Metal, ParkMaterial::Crash}) {
        const int layer = LayerMask::NameToLayer(LayerName(m));
        if (layer < 0)
            return LoadError{"park: the layer list has no layer '" + std::string(LayerName(m)) + "'"};
        layers[static_cast<int>(m)] = layer;
    }
    const auto child = [&](const std::string& name, int layer) {
        GameObject* object = GameObject::Create(name);
        object->transform().SetParent(&transform(), false);
        object->SetLayer(layer);
        // Recorded as soon as it exists, so that Clear can destroy it even if a later step fails.
        children_.emplace_back(object);
        return object;
    };
    // Each edge replaces its pipe's surface, so that the objects keep the geometry's order.
    std::vector<const ParkGrindEdge*> edgeOf(geometry_.surfaces.size(), nullptr);
    // An edge with a negative surface number gets no object; if two edges named the same surface,
    // the later one would win.
    for (const ParkGrindEdge& edge : geometry_.edges)
        if (edge.surface >= 0) edgeOf[static_cast<size_t>(edge.surface)] = &edge;
    for (size_t i = 0; i < geometry_.surfaces.size(); ++i) {
        const ParkSurface& surface = geometry_.surfaces[i];
        const ParkGrindEdge* edge = edgeOf[i];
        GameObject* object =
            child(edge ? edge->name : surface.name, layers[static_cast<int>(surface.material)]);
        if (edge) {
            auto* spline = object->AddComponent<Spline>();
            std::vector<SplinePoint> points;
            for (size_t k = 0; k < edge->points.size(); ++k)
                points.push_back({edge->points[k], RollAt(*edge, k)});
            // The spline may refuse the points; the error goes up to Apply, which clears the
            // unfinished object.
            if (Status valid = spline->SetPoints(std::move(points), edge->closed); !valid) return valid;
            auto* grind = object->AddComponent<GrindSpline>();
            grind->splineType = edge->type;
            grind->spline = Ref<Spline>(spline);
        }
        object->AddComponent<MeshCollider>()->SetMesh(surface.positions, surface.indices);
    }
    GameObject* start = child("RiderStart", 0);
    start->transform().SetLocalPosition(geometry_.startPosition);
    start->transform().SetLocalRotation(AngleAxis(geometry_.startYaw, kUp));
    start_ = Ref<GameObject>(start);
    GameObject* net = child("Safety Net", 0);
    net->transform().SetLocalPosition({0.0f, geometry_.netHeight, 0.0f});
    net->AddComponent<SafetyNet>();
    return Success();
}

KT_COMPONENT(Park) { t.Field("description", &Park::description); }

// A scene whose park does not load does not load: the park file is read and generated while the scene
// builds, and its error (file, line, piece) fails the load.
static const bool kParkBuildCheck = [] {
    // The constant's value is never read: initialising it is what registers the check.
    SceneBuilder::AddBuildCheck(typeid(Park), [](Component& park) {
        auto& self = static_cast<Park&>(park);
        return self.description.empty() ? Success() : self.Prepare();
    });
    return true;
}();

} // namespace kt
