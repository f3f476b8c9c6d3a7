// A skate park, generated from a description: the component on the park's root object.
//
// When it wakes, a Park with a `description` loads that park file and builds it; a Park made in code
// may instead be given a description with `Build`. Building makes the geometry (ParkGenerator) and
// then, as children of this object at its origin, in the geometry's order:
//   - per surface, an object named after it ("west Skate") with a MeshCollider on the surface's layer:
//     Skate for skateable surfaces, Unskatable for walls, Crash for posts, railings, cones and bins;
//     the last is the ground round the park, "surroundings Ground";
//   - per grind edge, in place of its pipe's surface, an object ("west Coping") on the GrindSpline layer
//     with a Spline along the edge (local points, roll 0, closed round a bowl), a GrindSpline (Coping for
//     quarter pipes, half pipes, bowls and the mega ramp; Rail for rails and ledges) and a MeshCollider
//     of the pipe, which the rider's sphere search finds and its ground probes (on Skate) do not;
//   - "RiderStart", an empty object whose pose is the rider's start;
//   - "Safety Net", with a SafetyNet at the geometry's net height: a rider who falls below every
//     surface is respawned;
//   - "Render", on the default layer, with no collider: an object per drawn part (ParkRender) with a
//     MeshRenderer, the pieces' parts first and then the surroundings', and a ParkLod that switches
//     the parts that have a coarse level by the camera's distance.
// Colliders, splines and the start are made first and never depend on what is drawn: the ride is the
// same whatever is drawn. The geometry is kept for whoever else draws the park. In a scene file the park
// file is read and generated while the scene builds, so a bad one fails the scene's load with its file,
// line and piece; made in code, a bad description is logged once and builds nothing. The same
// description always gives the same objects in the same order.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Result.h"
#include "game/park/ParkDescription.h"
#include "game/park/ParkGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace kt {

class GameObject;
class Transform;

class Park : public Component {
public:
    // The park file: a name in content/parks ("halfpipe" is content/parks/halfpipe.json), or a path to a
    // .json file. Empty: the park is built from code.
    std::string description;

    void Awake() override;
    // Reads and generates the described park for the next Awake; the description's error, if any.
    Status Prepare();

    // Builds the park, replacing what this component built before (those objects go at the end of the
    // frame). A bad description is logged and returned, and what was built before stays.
    Status Build(const ParkDescription& park);

    bool isBuilt() const { return built_; }
    // The surfaces and edges of the last build; empty before one.
    const ParkGeometry& geometry() const { return geometry_; }
    // The "RiderStart" child; nullptr before a build.
    Transform* riderStart() const;
    // The "Render" child, the parent of every drawn part; nullptr before a build.
    Transform* renderRoot() const;

private:
    struct Prepared {
        ParkDescription park;
        ParkGeometry geometry;
    };
    Result<ParkDescription> LoadDescription() const;
    Status Apply(const ParkDescription& park, ParkGeometry geometry);
    Status MakeObjects();
    // The drawn parts, under "Render", after everything the ride uses.
    void MakeRenderObjects(const ParkDescription& park);
    // Destroys what was built (at the end of the frame) and forgets the geometry.
    void Clear();

    std::optional<Prepared> prepared_;
    ParkGeometry geometry_;
    bool built_ = false;
    std::vector<Ref<GameObject>> children_;
    Ref<GameObject> start_;
    Ref<GameObject> render_;
};

} // namespace kt
