// A small world for rider tests: an engine on the game's own content (the rider template, its trick
// set and the input actions), ground, crash and grind geometry made from code, the rider spawned from
// its template, input driven through the scripted device one fixed step per frame, and a recorder of
// the rider's events in the order they were raised.
#pragma once

#include "TestMath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Template.h"
#include "engine/spline/Spline.h"
#include "game/skater/GrindSpline.h"
#include "game/skater/PlayerMainController.h"
#include "game/skater/TrickSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kt::ridertest {

using PMC = PlayerMainController;
using State = PMC::PlayerState;
using Dir = PMC::EightAxisDir;
using Align = PMC::GrindAlignment;

constexpr double kStep = 0.02; // one frame of this length runs exactly one fixed step at time scale 1
constexpr float kDt = 0.02f;
constexpr glm::quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

inline EngineOptions GameContent() {
    EngineOptions options;
    options.contentDir = std::string(KICKTURN_TEST_DATA) + "/../../content";
    options.inMemorySettings = true;
    return options;
}

inline const char* Name(State s) {
    switch (s) {
    case State::PreDrop: return "PreDrop";
    case State::Grounded: return "Grounded";
    case State::Airborne: return "Airborne";
    case State::Grinding: return "Grinding";
    case State::Crashed: return "Crashed";
    }
    return "?";
}

inline std::string Fmt(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Every event of one rider as a line ("StateChange Airborne>Grounded", "Land 360"), in order.
struct EventLog {
    std::vector<std::string> lines;

    void Attach(PMC& rider) {
        rider.OnStateChange.AddListener([this](State a, State b) {
            lines.push_back(std::string("StateChange ") + Name(a) + ">" + Name(b));
        });
        rider.OnLand.AddListener([this](int r, float) { lines.push_back("Land " + std::to_string(r)); });
        rider.OnTakeOff.AddListener([this] { lines.push_back("TakeOff"); });
        rider.OnPumpUp.AddListener([this](float e) { lines.push_back("PumpUp " + Fmt(e)); });
        rider.OnPumpDown.AddListener([this] { lines.push_back("PumpDown"); });
        rider.OnAirTrick.AddListener([this] { lines.push_back("AirTrick"); });
        rider.OnAirTrickRelease.AddListener([this] { lines.push_back("AirTrickRelease"); });
        rider.OnAirTrickSwitch.AddListener([this] { lines.push_back("AirTrickSwitch"); });
        rider.OnGrindTrick.AddListener([this] { lines.push_back("GrindTrick"); });
        rider.OnGrindTrickSwitch.AddListener([this] { lines.push_back("GrindTrickSwitch"); });
        rider.OnGrindTrickRelease.AddListener([this] { lines.push_back("GrindTrickRelease"); });
        rider.OnGrindFinish.AddListener([this](float) { lines.push_back("GrindFinish"); });
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : lines)
            n += l == line ? 1 : 0;
        return n;
    }
    void Clear() { lines.clear(); }
};

inline bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The rider's motion and bookkeeping hold numbers, never NaN or infinity.
inline void ExpectFinite(const PMC& r) {
    const Transform& t = r.transform();
    EXPECT_TRUE(Finite(t.position())) << "position";
    EXPECT_TRUE(Finite(t.rotation())) << "rotation";
    EXPECT_TRUE(Finite(r.velocity)) << "velocity";
    EXPECT_TRUE(Finite(r.currentGravity)) << "currentGravity";
    EXPECT_TRUE(Finite(r.orientationNormal)) << "orientationNormal";
    EXPECT_TRUE(Finite(r.relativeForward)) << "relativeForward";
    for (float v : {r.currentRotationPreload, r.currentRotationSpeed, r.rotationThisAir,
                    r.initialRotationImpulse, r.perAxleGroundNormalDif, r.perAxleGroundNormalDif01,
                    r.gravityAngle, r.gravityAngle01, r.projectedGravityToForwardAngle, r.currentPumpLoad,
                    r.kickturnTimer, r.grindDistance, r.grindTime, r.highestPointThisAir})
        EXPECT_TRUE(std::isfinite(v));
}

using test::ExpectNear;

class RiderWorld : public ::testing::Test {
protected:
    Engine& engine() { return *engine_; }
    // Starts over in an empty world (for each case of a table).
    void NewWorld() {
        events.Clear();
        engine_.reset();
        engine_.emplace(GameContent());
    }

    // One fixed step with `input` held (it stays in force until the next call).
    void Step(FrameInput input = {}) {
        Input::GetScriptedDevice().SetFrame(std::move(input));
        engine_->Frame(kStep);
    }
    void Steps(int n, const FrameInput& input = {}) {
        for (int i = 0; i < n; ++i)
            Step(input);
    }
    // The tick (counted from 0, the first one with `input`) on which the next event is raised; -1 if
    // none comes within `limit` ticks.
    int TicksToNextEvent(const FrameInput& input, int limit = 40) {
        const size_t before = events.lines.size();
        for (int tick = 0; tick < limit; ++tick) {
            Step(input);
            if (events.lines.size() > before) return tick;
        }
        return -1;
    }
    static float SteerNow() { return Input::GetPlayer("Default").GetAxis("Steer"); }

    // ---- Geometry ---------------------------------------------------------------------------------

    static GameObject* Object(const std::string& name, const char* layer) {
        GameObject* object = GameObject::Create(name);
        object->SetLayer(LayerMask::NameToLayer(layer));
        return object;
    }
    static MeshCollider* Mesh(const std::string& name, std::vector<glm::vec3> vertices,
                              std::vector<uint32_t> indices, const char* layer = "Skate") {
        auto* mesh = Object(name, layer)->AddComponent<MeshCollider>();
        mesh->SetMesh(std::move(vertices), std::move(indices));
        return mesh;
    }
    // A level square at height y; `zMin`..`zMax` across z (a platform edge when one of them is 0).
    static MeshCollider* Plane(float y = 0.0f, float half = 20.0f, float zMin = -20.0f, float zMax = 20.0f) {
        return Mesh("Plane", {{-half, y, zMin}, {-half, y, zMax}, {half, y, zMax}, {half, y, zMin}},
                    {0, 1, 2, 0, 2, 3});
    }
    // A plane through the origin rising towards +x at `degrees`: its fall line is -x, z runs across it.
    static MeshCollider* Bank(float degrees, float half = 20.0f) {
        const float t = std::tan(degrees * kDeg2Rad);
        return Mesh("Bank",
                    {{-half, -half * t, -half},
                     {-half, -half * t, half},
                     {half, half * t, half},
                     {half, half * t, -half}},
                    {0, 1, 2, 0, 2, 3});
    }
    // Level for z <= 0, then rising towards +z at `degrees`: axles either side of z = 0 see normals
    // `degrees` apart.
    static MeshCollider* Kink(float degrees, float half = 20.0f) {
        const float rise = half * std::tan(degrees * kDeg2Rad);
        return Mesh("Kink",
                    {{-half, 0, -half},
                     {-half, 0, 0},
                     {half, 0, 0},
                     {half, 0, -half},
                     {-half, rise, half},
                     {half, rise, half}},
                    {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2});
    }
    static BoxCollider* Box(const std::string& name, const char* layer, glm::vec3 position, glm::vec3 size) {
        GameObject* object = Object(name, layer);
        object->transform().SetPosition(position);
        auto* box = object->AddComponent<BoxCollider>();
        box->size = size;
        box->OnValidate();
        return box;
    }
    // A straight grind spline from a to b (world points of an object at the origin, or turned by
    // `rotation` about it), with a collider around it on the grind-spline layer.
    static GrindSpline* Rail(glm::vec3 a, glm::vec3 b,
                             GrindSpline::SplineType type = GrindSpline::SplineType::Rail,
                             glm::quat rotation = kIdentityRotation, float roll = 0.0f) {
        GameObject* object = Object("Rail", "GrindSpline");
        object->transform().SetRotation(rotation);
        auto* spline = object->AddComponent<Spline>();
        EXPECT_TRUE(spline->SetPoints({SplinePoint{a, roll}, SplinePoint{b, roll}}, false).ok());
        auto* box = object->AddComponent<BoxCollider>();
        box->center = (a + b) * 0.5f;
        box->size = glm::abs(b - a) + glm::vec3(0.1f);
        box->OnValidate();
        auto* grind = object->AddComponent<GrindSpline>();
        grind->splineType = type;
        grind->spline = Ref<Spline>(spline);
        return grind;
    }

    // ---- The rider --------------------------------------------------------------------------------

    PMC* Spawn(glm::vec3 position, glm::quat rotation = kIdentityRotation) {
        GameObject* object = Instantiate(TemplateRef{"rider"}, position, rotation);
        EXPECT_NE(object, nullptr);
        PMC* rider = object ? object->GetComponent<PMC>() : nullptr;
        EXPECT_NE(rider, nullptr);
        if (rider) events.Attach(*rider);
        return rider;
    }
    // A rider past its first tick, put straight into `state` (no drop-in) and given `velocity`; the
    // events of getting there are cleared.
    PMC* RiderIn(State state, glm::vec3 position, glm::quat rotation = kIdentityRotation,
                 glm::vec3 velocity = {}) {
        PMC* rider = Spawn(position, rotation);
        Step();
        rider->SetState(state, "");
        rider->velocity = velocity;
        events.Clear();
        return rider;
    }

    EventLog events;

private:
    std::optional<Engine> engine_{std::in_place, GameContent()};
};

} // namespace kt::ridertest
