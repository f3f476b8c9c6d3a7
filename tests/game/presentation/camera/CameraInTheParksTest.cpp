// The gameplay camera on whole scripted rides of the shipped scenes, checked frame by frame from
// positions: nothing solid over the camera, a free line from the camera to the rider's body, the
// rider big enough in the picture while riding, and in the air the ground or a ramp in the picture.
#include "app/ride/RideLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "game/presentation/camera/CameraControllerStatic.h"
#include "game/skater/PlayerMainController.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace kt {
namespace {

namespace fs = std::filesystem;
using State = PlayerMainController::PlayerState;

constexpr float kRiderHeight = 1.6f;      // m, board to head in the riding stance
constexpr float kAspect = 16.0f / 9.0f;   // the picture CameraAspectRatioScaler keeps
constexpr float kLeastRiderShare = 0.15f; // of the picture's height, while riding
constexpr float kGroundReach = 80.0f;     // m: ground nearer than this along the picture's bottom edge

struct Frame {
    long long number = 0;
    State state = State::PreDrop;
    glm::vec3 camera{0.0f}, riderPoint{0.0f}, riderFeet{0.0f};
    bool overhead = false; // a surface over the camera
    bool hidden = false;   // something solid between the camera and the rider's body
    std::string hiddenBy;
    float riderShare = 0.0f;   // the rider's projected length, fraction of the picture's height
    bool groundInView = false; // a ray along the picture's bottom edge meets the park
};

struct Ride {
    std::vector<Frame> frames;
};

LayerMask Solid() { return LayerMask::GetMask({"Skate", "Unskatable", "Crash", "GrindSpline"}); }

// Where a world point lands in the picture, in units of the picture's height from its centre.
glm::vec2 Project(const Transform& camera, float fovDegrees, glm::vec3 point) {
    const glm::vec3 v = point - camera.position();
    const float depth = std::max(1e-3f, glm::dot(v, camera.forward()));
    const float halfHeight = depth * std::tan(glm::radians(fovDegrees) * 0.5f);
    return {glm::dot(v, camera.right()) / (2.0f * halfHeight),
            glm::dot(v, camera.up()) / (2.0f * halfHeight)};
}

Frame Measure(long long number, const PlayerMainController& rider, const CameraControllerStatic& rig,
              const Camera& camera) {
    Frame f;
    f.number = number;
    f.state = rider.State();
    const Transform& view = camera.transform();
    f.camera = view.position();
    f.riderFeet = rider.transform().position();
    f.riderPoint = rig.RiderPoint(rider.transform());
    RaycastHit hit;
    f.overhead = Physics::Raycast(f.camera, {0, 1, 0}, hit, 100.0f, Solid());
    const glm::vec3 toRider = f.riderPoint - f.camera;
    if (Physics::Raycast(f.camera, toRider, hit, glm::length(toRider) - 0.02f, Solid())) {
        f.hidden = true;
        f.hiddenBy = hit.collider ? hit.collider->gameObject().name() : "?";
    }
    const glm::vec3 head = f.riderFeet + rider.transform().up() * kRiderHeight;
    const glm::vec2 a = Project(view, camera.fieldOfView, f.riderFeet);
    const glm::vec2 b = Project(view, camera.fieldOfView, head);
    f.riderShare = glm::length(b - a);
    // The middle of the picture's bottom edge.
    const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const glm::vec3 bottom = glm::normalize(view.forward() - view.up() * tanHalf);
    f.groundInView = Physics::Raycast(f.camera, bottom, hit, kGroundReach, Solid());
    return f;
}

// Rides `script` (the runner's format) on `scene`. With `startAt`, the rider and the camera rig are
// moved together, before the first frame, so that the ride starts there with the scene's own rig.
Ride RideAndWatch(const std::string& scene, const std::string& script, const glm::vec3* startAt = nullptr) {
    const fs::path dir = fs::path(testing::TempDir()) / ("kickturn-camera-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string scriptPath = (dir / "script.json").string();
    std::ofstream(scriptPath) << script;
    Ride ride;
    RideOptions options;
    options.scene = scene;
    options.script = scriptPath;
    options.problemsToConsole = false;
    RideLoop loop(options);
    if (!loop.CheckOutputs() || !loop.Start() || !loop.Load()) {
        ADD_FAILURE() << "the ride did not start";
        return ride;
    }
    World& world = loop.engine().world();
    GameObject* rigObject = world.Find("Camera Rig");
    GameObject* riderObject = world.Find("Rider");
    if (!rigObject || !riderObject) {
        ADD_FAILURE() << "no 'Camera Rig' or no 'Rider' in " << scene;
        return ride;
    }
    if (startAt) {
        const glm::vec3 shift = *startAt - riderObject->transform().position();
        riderObject->transform().SetPosition(*startAt);
        rigObject->transform().SetPosition(rigObject->transform().position() + shift);
    }
    auto* rig = rigObject->GetComponent<CameraControllerStatic>();
    const bool verbose = std::getenv("KT_CAMERA_TRACE") != nullptr;
    while (loop.Continues()) {
        const long long number = loop.frame();
        if (!loop.Step(0.0)) break;
        const PlayerMainController* rider = PlayerMainController::LatestInstance.Get();
        const Camera* camera = Camera::main();
        if (!rider || !camera || !rig) continue;
        const Frame f = Measure(number, *rider, *rig, *camera);
        if (verbose)
            std::cerr << f.number << ' ' << static_cast<int>(f.state) << " cam " << f.camera.x << ' '
                      << f.camera.y << ' ' << f.camera.z << " rider " << f.riderFeet.x << ' ' << f.riderFeet.y
                      << ' ' << f.riderFeet.z << " share " << f.riderShare << (f.hidden ? " HIDDEN " : "")
                      << f.hiddenBy << (f.overhead ? " OVERHEAD" : "") << (f.groundInView ? "" : " NOGROUND")
                      << '\n';
        ride.frames.push_back(f);
    }
    loop.Finish();
    fs::remove_all(dir);
    return ride;
}

void ExpectClearAndFramed(const Ride& ride) {
    ASSERT_FALSE(ride.frames.empty());
    int airborne = 0;
    for (const Frame& f : ride.frames) {
        SCOPED_TRACE(testing::Message() << "frame " << f.number << " camera (" << f.camera.x << ", "
                                        << f.camera.y << ", " << f.camera.z << ") rider (" << f.riderFeet.x
                                        << ", " << f.riderFeet.y << ", " << f.riderFeet.z << ")");
        EXPECT_FALSE(f.overhead) << "a surface is over the camera";
        EXPECT_FALSE(f.hidden) << f.hiddenBy << " hides the rider";
        if (f.state == State::Grounded || f.state == State::Grinding || f.state == State::PreDrop) {
            EXPECT_GE(f.riderShare, kLeastRiderShare);
        }
        if (f.state == State::Airborne) {
            ++airborne;
            EXPECT_TRUE(f.groundInView) << "nothing of the park along the picture's bottom edge";
        }
    }
    EXPECT_GT(airborne, 30) << "the ride should fly";
}

// Drop in, pump twice to the speed cap, and fly out of both walls with spins and grabs.
constexpr const char* kHalfpipeAirs = R"({"dt": 0.02, "segments": [
    {"ticks": 2}, {"ticks": 1, "hold": ["Drop In"]}, {"ticks": 82},
    {"ticks": 25, "hold": ["Pump"]}, {"ticks": 40},
    {"ticks": 60, "axes": {"Steer": 1.0}, "hold": ["Trick Up"]}, {"ticks": 150},
    {"ticks": 25, "hold": ["Pump"]}, {"ticks": 150},
    {"ticks": 40, "hold": ["Trick Left"]}, {"ticks": 300}]})";

TEST(CameraInTheParks, BigLandingsKeepTheRiderInViewFromAboveTheRamps) {
    const glm::vec3 megaRollIn{34.0f, 7.0f, -42.3f};
    struct Case {
        const char* what;
        const char* scene;
        const char* script;
        const glm::vec3* startAt;
    };
    for (const Case& c : {
             // From the roll-in's deck: drop in, over the gap holding a grab, down the landing and
             // along the run-out.
             Case{"Park, mega ramp", "Park", R"({"dt": 0.02, "segments": [
                  {"ticks": 2}, {"ticks": 1, "hold": ["Drop In"]}, {"ticks": 170},
                  {"ticks": 50, "hold": ["Trick Up"]}, {"ticks": 140}]})",
                  &megaRollIn},
             Case{"Park, halfpipe", "Park", kHalfpipeAirs, nullptr},
             Case{"halfpipe", "halfpipe", kHalfpipeAirs, nullptr},
         }) {
        SCOPED_TRACE(c.what);
        ExpectClearAndFramed(RideAndWatch(c.scene, c.script, c.startAt));
    }
}

} // namespace
} // namespace kt
