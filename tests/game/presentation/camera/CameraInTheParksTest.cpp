// The gameplay camera on whole scripted rides of the shipped scenes, checked frame by frame from
// positions: nothing solid over the camera, a free line from the camera to the rider's body, the
// rider near enough to stand at least 15 % of the picture's height while riding, and in the air the
// ground or a ramp in the picture.
#include "app/ride/RideLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "game/flow/CameraSettings.h"
#include "game/presentation/camera/CameraControllerStatic.h"
#include "game/skater/PlayerMainController.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace kt {
namespace {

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
    float riderShare = 0.0f;   // an upright rider's height in the picture, fraction of its height
    bool groundInView = false; // a ray along the picture's bottom edge meets the park
};

struct Ride {
    std::vector<Frame> frames;
};

LayerMask Solid() { return LayerMask::GetMask({"Skate", "Unskatable", "Crash", "GrindSpline"}); }

// The height in the picture of an upright rider at the rider's point, as a fraction of the picture's
// height. It is the camera's framing: a rider on a wall, seen along its own up, draws shorter than
// that but no smaller.
float UprightShare(const Transform& camera, float fovDegrees, glm::vec3 point) {
    const float depth = std::max(1e-3f, glm::dot(point - camera.position(), camera.forward()));
    return kRiderHeight / (2.0f * depth * std::tan(glm::radians(fovDegrees) * 0.5f));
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
    f.riderShare = UprightShare(view, camera.fieldOfView, f.riderPoint);
    // The middle of the picture's bottom edge.
    const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const glm::vec3 bottom = glm::normalize(view.forward() - view.up() * tanHalf);
    f.groundInView = Physics::Raycast(f.camera, bottom, hit, kGroundReach, Solid());
    return f;
}

// Rides the script file `script` (the runner's format) on `scene`. With `startAt`, the rider and the camera
// rig are moved together, before the first frame, so that the ride starts there with the scene's own rig.
Ride RideAndWatch(const std::string& scene, const std::string& script, const glm::vec3* startAt = nullptr) {
    Ride ride;
    RideOptions options;
    options.scene = scene;
    options.script = script;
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
    return ride;
}

void ExpectClearAndFramed(const Ride& ride, int leastAirborneFrames) {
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
    EXPECT_GE(airborne, leastAirborneFrames) << "the ride should fly";
}

std::string Script(const std::string& name) {
    return std::string(KICKTURN_TEST_DATA) + "/../../content/scripts/" + name;
}

// The scripted rides of tools/screenshots.sh: the mega ramp's gap with a grab, from its roll-in deck
// (content/scripts/mega_jump.json); a halfpipe ridden to the speed cap with a 540 nosegrab and a
// second air (park_halfpipe_airs.json), in Park and in the test park; the same ride in the bowl.
TEST(CameraInTheParks, BigLandingsKeepTheRiderInViewFromAboveTheRamps) {
    const glm::vec3 megaRollIn{34.0f, 7.0f, -42.3f};
    struct Case {
        const char* what;
        const char* scene;
        const char* script;
        const glm::vec3* startAt;
        int leastAirborneFrames = 30;
    };
    for (const Case& c : {Case{"Park, mega ramp", "Park", "mega_jump.json", &megaRollIn},
                          Case{"Park, halfpipe", "Park", "park_halfpipe_airs.json", nullptr},
                          Case{"halfpipe", "halfpipe", "park_halfpipe_airs.json", nullptr},
                          // Round the sunk bowl until too slow for its walls: no air, only walls.
                          Case{"bowl", "bowl", "park_halfpipe_airs.json", nullptr, 0}}) {
        SCOPED_TRACE(c.what);
        ExpectClearAndFramed(RideAndWatch(c.scene, Script(c.script), c.startAt), c.leastAirborneFrames);
    }
}

// A drop-in and 5 s of rolling straight on (the runner's format), in a file of this test process's own:
// the tests that ride it run side by side.
std::string RollOnScript() {
    const std::string script =
        testing::TempDir() + "/camera_along_the_pipe_" + std::to_string(::getpid()) + ".json";
    std::FILE* f = std::fopen(script.c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (!f) return script;
    std::fputs(
        R"({"dt": 0.02, "segments": [{"ticks": 2}, {"ticks": 1, "hold": ["Drop In"]}, {"ticks": 250}]})", f);
    std::fclose(f);
    return script;
}

// A rider rolling along the outside of the half pipe, on the side away from the camera: the rig's
// offset puts the camera inside the pipe's body, and the line to the rider crosses its side wall a
// step from the rider. The camera swings round the rider to an open view and back once past the pipe.
TEST(CameraInTheParks, ARiderAlongTheFarSideOfARampIsSeenFromOutsideIt) {
    const std::string script = RollOnScript();
    struct Case {
        const char* what;
        const char* scene;
        glm::vec3 startAt; // on the ground beside the pipe's -x side, before its back transition
    };
    for (const Case& c : {Case{"halfpipe", "halfpipe", {-4.8f, 0.0f, 2.0f}},
                          Case{"Park, halfpipe", "Park", {-37.8f, 0.0f, 2.0f}}}) {
        SCOPED_TRACE(c.what);
        const Ride ride = RideAndWatch(c.scene, script, &c.startAt);
        ExpectClearAndFramed(ride, 0);
        // The ride really passes the pipe's transition and deck, beside its wall.
        ASSERT_FALSE(ride.frames.empty());
        EXPECT_GT(ride.frames.back().riderFeet.z, 7.0f);
        EXPECT_LT(std::abs(ride.frames.back().riderFeet.x - c.startAt.x), 1.0f);
    }
}

// A copy of the script file `script` that starts with the camera settings `preset` and `fovDegrees`
// in the store (no field of view stored for 0).
std::string WithCameraSettings(const std::string& script, int preset, int fovDegrees) {
    std::ifstream in(script);
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(in);
    json["settings"][CameraSettings::kPresetKey] = preset;
    if (fovDegrees != 0) json["settings"][CameraSettings::kFovKey] = fovDegrees;
    const std::string path = testing::TempDir() + "/camera_" + std::to_string(::getpid()) + "_" +
                             std::to_string(preset) + "_" + std::to_string(fovDegrees) + "_" +
                             std::to_string(std::hash<std::string>{}(script)) + ".json";
    std::ofstream(path) << json.dump();
    return path;
}

// Every preset, at the scene's own field of view and at the widest, in every scene with a gameplay
// rig, on the halfpipe ride from each scene's start, the mega ramp's gap in Park and the roll along the
// half pipe's far side: the same rules as the scene's own view, frame by frame.
void ExpectEveryParkClearAndFramed(CameraSettings::Preset preset) {
    const glm::vec3 megaRollIn{34.0f, 7.0f, -42.3f};
    // Beside the half pipe's far side, as in ARiderAlongTheFarSideOfARampIsSeenFromOutsideIt.
    const glm::vec3 besidePipe{-4.8f, 0.0f, 2.0f}, besideParkPipe{-37.8f, 0.0f, 2.0f};
    const std::string rollOn = RollOnScript();
    struct Case {
        const char* scene;
        const char* script; // in content/scripts, or empty for rollOn
        const glm::vec3* startAt;
    };
    for (const Case& c :
         {Case{"Park", "park_halfpipe_airs.json", nullptr}, Case{"Park", "mega_jump.json", &megaRollIn},
          Case{"halfpipe", "park_halfpipe_airs.json", nullptr},
          Case{"bowl", "park_halfpipe_airs.json", nullptr}, Case{"rail", "park_halfpipe_airs.json", nullptr},
          Case{"Tutorial", "park_halfpipe_airs.json", nullptr},
          Case{"BowlPark", "park_halfpipe_airs.json", nullptr},
          Case{"Plaza", "park_halfpipe_airs.json", nullptr},
          Case{"VertPark", "park_halfpipe_airs.json", nullptr}, Case{"halfpipe", "", &besidePipe},
          Case{"Park", "", &besideParkPipe}}) {
        for (const int fov : {0, CameraSettings::kMaxFov}) {
            SCOPED_TRACE(testing::Message() << c.scene << ", " << c.script << ", field of view " << fov);
            const std::string from = *c.script ? Script(c.script) : rollOn;
            const std::string script = WithCameraSettings(from, static_cast<int>(preset), fov);
            ExpectClearAndFramed(RideAndWatch(c.scene, script, c.startAt), 0);
        }
    }
}

TEST(CameraPresetsInTheParks, StandardAtEveryFieldOfView) {
    ExpectEveryParkClearAndFramed(CameraSettings::Preset::Standard);
}
TEST(CameraPresetsInTheParks, Close) { ExpectEveryParkClearAndFramed(CameraSettings::Preset::Close); }
TEST(CameraPresetsInTheParks, High) { ExpectEveryParkClearAndFramed(CameraSettings::Preset::High); }
TEST(CameraPresetsInTheParks, Low) { ExpectEveryParkClearAndFramed(CameraSettings::Preset::Low); }

} // namespace
} // namespace kt
