// Long random rides of a park, driven as a player would ride it, watching that the world holds the
// rider.
//
// `SoakDriver` plays the rider from what it sees each frame: it waits a moment at the deck and drops
// in (again after every respawn), then pumps in rhythm, steers, holds trick directions in the air and
// "Grind" near rails, all at random from its seed, and presses "Reset" when the rider has come to a
// standstill; after a crash it presses "Pump" (the respawn) and, should that not bring a new rider,
// "Reset". `RideSoak` loads a scene of the game on an engine of its own, rides it for the given time
// one fixed step per frame, and reports what a soak is read for: time ridden, the longest flight, the lowest
// point, crashes and respawns, and each failure with its time and place. A failure is the rider below the
// park's lowest skate surface or outside the ground plan of its colliders (by `kMargin`), airborne longer
// than `kLongestFlight`, crashed longer than `kLongestCrash` with no new rider, the rider's body under a
// surface of the park while riding (it has got inside a ramp's body), or, seen from the scene's main camera
// while riding and not inside, a surface over the camera (it is under a ramp or deck) or the rider's body
// hidden by the park for longer than `kLongestHidden`, or grinding for longer than `kLongestStillGrind`
// without moving `kGrindMoved` (stuck on a rail). After a failure the soak itself puts a fresh rider at
// the start (counted apart from the game's respawns), so that a park whose rider can fall out or cannot come
// back is still ridden for the whole time. Used by the soak test (short rides) and by bench/game/soak.sh
// (long ones).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "game/presentation/camera/CameraControllerStatic.h"
#include "game/skater/PlayerMainController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kt::soak {

using PMC = PlayerMainController;
using State = PMC::PlayerState;

constexpr double kStep = 0.02;             // s, one fixed step per frame
constexpr float kMargin = 1.0f;            // m beyond the park's colliders that still counts as inside
constexpr double kLongestFlight = 5.0;     // s: the mega ramp's biggest air is well under this
constexpr double kLongestCrash = 5.0;      // s crashed without a new rider
constexpr double kLongestPreDrop = 5.0;    // s waiting at the deck although "Drop In" was pressed
constexpr double kLongestHidden = 0.5;     // s the rider may be hidden from the camera by the park
constexpr float kStandstill = 0.5f;        // m/s: slower than this the rider is as good as stopped
constexpr double kLongestStandstill = 4.0; // s stopped before the driver presses "Reset"
constexpr double kLongestStillGrind = 3.0; // s grinding without moving: a grind's exit takes well under 1 s
constexpr float kGrindMoved = 0.05f;       // m the rider must move along the rail to count as grinding on

class SoakDriver {
public:
    explicit SoakDriver(uint32_t seed) : rng_(seed) {}

    // The input of the next frame for `rider` (null: no rider), `t` the ride's time.
    FrameInput Next(const PMC* rider, double t) {
        FrameInput in;
        if (!rider) return in;
        const State state = rider->State();
        if (state != lastState_ || rider != lastRider_) {
            stateSince_ = t;
            pressed_ = false;
            segmentEnd_ = t;
            waitAtDeck_ = Uniform(0.2, 1.5);
        }
        lastState_ = state;
        lastRider_ = rider;
        const double inState = t - stateSince_;
        switch (state) {
        case State::PreDrop:
            // One press after a wait, then again every second until the rider goes.
            if (inState >= waitAtDeck_ && !pressed_) {
                in.held.push_back("Drop In");
                pressed_ = true;
                waitAtDeck_ = inState + 1.0;
            } else {
                pressed_ = false;
            }
            return in;
        case State::Crashed:
            // A press of "Pump" once the crash is 0.5 s old (a release first, so that it is an edge),
            // "Reset" from 2 s on.
            if (inState >= 2.0 && std::fmod(inState, 0.5) < kStep)
                in.held.push_back("Reset");
            else if (inState >= 0.5 && std::fmod(inState, 0.5) >= 0.25)
                in.held.push_back("Pump");
            return in;
        default: break;
        }
        // A rider come to a standstill (on a flat, in the bottom of a bowl) is sent back to the start,
        // as a player would: "Reset" after 4 s of rolling slower than a walk.
        if (state != State::Grounded || glm::length(rider->velocity) > kStandstill) slowSince_ = t;
        if (t - slowSince_ >= kLongestStandstill) {
            slowSince_ = t;
            in.held.push_back("Reset");
            return in;
        }
        if (t >= segmentEnd_) NewSegment(rider, t);
        in = segment_;
        // Pumping in rhythm: down for half the beat, up for the other half.
        if (pumpBeat_ > 0.0 && std::fmod(t, pumpBeat_) < pumpBeat_ * 0.5) in.held.push_back("Pump");
        if (state == State::Airborne && trick_) in.held.push_back(trick_);
        if (grind_ || (rider->RailInReach() && grindNearRails_)) in.held.push_back("Grind");
        return in;
    }

private:
    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    bool Chance(double p) { return Uniform(0.0, 1.0) < p; }

    void NewSegment(const PMC* rider, double t) {
        segmentEnd_ = t + Uniform(0.1, 1.2);
        segment_ = FrameInput{};
        if (Chance(0.6)) segment_.axes["Steer"] = static_cast<float>(Uniform(-1.0, 1.0));
        pumpBeat_ = Chance(0.5) ? Uniform(0.3, 1.2) : 0.0;
        static const char* const kTricks[] = {"Trick Up", "Trick Down", "Trick Left", "Trick Right"};
        trick_ = Chance(0.4) ? kTricks[std::uniform_int_distribution<int>(0, 3)(rng_)] : nullptr;
        if (trick_ && rider->State() != State::Airborne && Chance(0.5)) segment_.held.push_back(trick_);
        grind_ = Chance(0.15);
        grindNearRails_ = Chance(0.6);
    }

    std::mt19937 rng_;
    State lastState_ = State::PreDrop;
    const PMC* lastRider_ = nullptr;
    double stateSince_ = 0.0;
    double slowSince_ = 0.0;
    double waitAtDeck_ = 0.5;
    bool pressed_ = false;
    double segmentEnd_ = 0.0;
    FrameInput segment_;
    double pumpBeat_ = 0.0;
    const char* trick_ = nullptr;
    bool grind_ = false;
    bool grindNearRails_ = false;
};

struct SoakFigures {
    std::string scene;
    uint32_t seed = 0;
    double seconds = 0.0;
    double longestFlight = 0.0;
    double longestHidden = 0.0; // s, the rider's body hidden from the main camera by the park
    int overheadFrames = 0;     // frames with a surface over the main camera
    int insideFrames = 0;       // frames with the rider's body under a surface of the park (inside a ramp)
    float lowestY = 1e9f;
    float floorY = 0.0f; // the park's lowest skate surface
    int crashes = 0;
    int respawns = 0;                        // by the game (its Reloader)
    int soakRespawns = 0;                    // by the soak, after a failure
    std::vector<std::string> failures;       // "12.3 s: airborne for 5 s at (x, y, z)"
    std::map<std::string, int> crashReasons; // the rider's logged reason, and how often
};

// Counts the rider's crash reasons as they are logged.
class CrashReasonSink final : public LogSink {
public:
    explicit CrashReasonSink(std::map<std::string, int>& counts) : counts_(counts) {}
    void Write(LogLevel, std::string_view text) override {
        static const char* const kReasons[] = {
            "Hit crash object.",       "Hit unskatable ground.",         "Grabbed while landing.",
            "Landing Angle to steep.", "Too Slow, too steep, too long.", "---- Surface Contact"};
        for (const char* reason : kReasons)
            if (text == reason) ++counts_[reason];
    }

private:
    std::map<std::string, int>& counts_;
};

inline std::string Where(glm::vec3 p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return text;
}

inline std::string At(double t, const std::string& what, glm::vec3 p) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s: ", t);
    return text + what + " at " + Where(p);
}

// Rides `scene` for `seconds` with the driver of `seed`, on an engine made from `options`. A ride that
// fails in a way no respawn mends (no rider, a rider that stays crashed) ends at that failure.
inline SoakFigures RideSoak(const EngineOptions& options, const std::string& scene, uint32_t seed,
                            double seconds) {
    SoakFigures out;
    out.scene = scene;
    out.seed = seed;
    Engine engine(options);
    auto reasons = std::make_shared<CrashReasonSink>(out.crashReasons);
    Log::AddSink(reasons);
    struct Unhook {
        const LogSink* sink;
        ~Unhook() { Log::RemoveSink(sink); }
    } unhook{reasons.get()};
    // A player who has finished the tutorial: its scene is then a park like the others.
    engine.settings().SetInt("TutKeyboard", 1);
    SceneManager::LoadScene(scene);
    engine.Frame(kStep);

    // The park's ground plan and lowest surface, from its colliders as placed now.
    engine.Service<PhysicsWorld>().SyncTransforms();
    const int skate = LayerMask::NameToLayer("Skate");
    const LayerMask park = LayerMask::GetMask({"Skate", "Unskatable", "Crash"});
    glm::vec3 lo(1e9f), hi(-1e9f);
    float floor = 1e9f;
    for (Collider* c : engine.world().FindObjectsOfType<Collider>()) {
        const int layer = c->gameObject().layer();
        if (c->isTrigger || !park.Contains(layer)) continue;
        const Bounds b = c->bounds();
        lo = glm::min(lo, b.min);
        hi = glm::max(hi, b.max);
        if (layer == skate) floor = std::min(floor, b.min.y);
    }
    out.floorY = floor;

    SoakDriver driver(seed);
    const PMC* lastRider = PMC::LatestInstance.Get();
    glm::vec3 startPosition(0.0f);
    glm::quat startRotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (lastRider) {
        startPosition = lastRider->transform().position();
        startRotation = lastRider->transform().rotation();
    }
    bool soakSpawned = false; // the next new rider is the soak's own
    State lastState = State::PreDrop;
    double flightSince = 0.0, crashSince = 0.0, preDropSince = 0.0;
    bool flightFailed = false, boundsFailed = false;
    double hiddenSince = -1.0;
    bool hiddenFailed = false, overheadFailed = false, insideFailed = false;
    double stillGrindSince = 0.0;
    glm::vec3 stillGrindAt(0.0f);
    const LayerMask solid = LayerMask::GetMask({"Skate", "Unskatable", "Crash", "GrindSpline"});
    const CameraControllerStatic* rig = engine.world().FindObjectOfType<CameraControllerStatic>();
    const int frames = static_cast<int>(seconds / kStep);
    for (int frame = 0; frame < frames; ++frame) {
        const double t = frame * kStep;
        PMC* rider = PMC::LatestInstance.Get();
        if (!rider) {
            out.failures.push_back(At(t, "no rider", glm::vec3(0.0f)));
            break;
        }
        if (rider != lastRider) {
            ++(soakSpawned ? out.soakRespawns : out.respawns);
            soakSpawned = false;
            lastRider = rider;
            lastState = State::PreDrop;
            preDropSince = t;
            flightFailed = boundsFailed = hiddenFailed = overheadFailed = insideFailed = false;
        }
        const State state = rider->State();
        const glm::vec3 p = rider->transform().position();
        if (state != lastState) {
            if (state == State::Airborne) flightSince = t;
            if (state == State::Crashed) {
                crashSince = t;
                ++out.crashes;
            }
            if (lastState == State::Airborne)
                out.longestFlight = std::max(out.longestFlight, t - flightSince);
            lastState = state;
        }
        out.lowestY = std::min(out.lowestY, p.y);
        if (state == State::Airborne) {
            out.longestFlight = std::max(out.longestFlight, t - flightSince);
            if (t - flightSince > kLongestFlight && !flightFailed) {
                out.failures.push_back(At(t, "airborne for 5 s", p));
                flightFailed = true;
            }
        }
        const bool outside = p.y < floor - kMargin || p.x < lo.x - kMargin || p.x > hi.x + kMargin ||
                             p.z < lo.z - kMargin || p.z > hi.z + kMargin;
        if (outside && !boundsFailed) {
            out.failures.push_back(
                At(t, p.y < floor - kMargin ? "below the lowest surface" : "outside the park", p));
            boundsFailed = true;
        }
        // The camera as it drew the last frame, while the rider rides (a crash shakes it and the
        // ragdoll is not the rider's body).
        // A rider whose body is under a ramp's surface rides inside its closed body: that is the world
        // letting the rider in, and no camera outside can see it, so the camera is not judged then.
        const Camera* camera = Camera::main();
        const bool riding = state != State::Crashed && state != State::PreDrop;
        const glm::vec3 body = rig ? rig->RiderPoint(rider->transform()) : p + glm::vec3(0, 0.9f, 0);
        RaycastHit hit;
        const bool inside = riding && Physics::Raycast(body, {0, 1, 0}, hit, 100.0f, park);
        if (inside) {
            ++out.insideFrames;
            if (!insideFailed)
                out.failures.push_back(
                    At(t, "the rider inside the park's \"" + hit.collider->gameObject().name() + "\"", p));
            insideFailed = true;
        }
        if (camera && riding && !inside) {
            const glm::vec3 eye = camera->transform().position();
            if (Physics::Raycast(eye, {0, 1, 0}, hit, 100.0f, solid)) {
                ++out.overheadFrames;
                if (!overheadFailed)
                    out.failures.push_back(At(t,
                                              "\"" + hit.collider->gameObject().name() +
                                                  "\" over the camera (the rider at " + Where(p) + ")",
                                              eye));
                overheadFailed = true;
            }
            const glm::vec3 toBody = body - eye;
            if (Physics::Raycast(eye, toBody, hit, glm::length(toBody) - 0.02f, solid)) {
                if (hiddenSince < 0.0) hiddenSince = t;
                out.longestHidden = std::max(out.longestHidden, t - hiddenSince + kStep);
                if (t - hiddenSince + kStep > kLongestHidden && !hiddenFailed) {
                    out.failures.push_back(At(t,
                                              "the rider at " + Where(p) + " hidden from the camera by \"" +
                                                  hit.collider->gameObject().name() + "\"",
                                              eye));
                    hiddenFailed = true;
                }
            } else {
                hiddenSince = -1.0;
            }
        } else {
            hiddenSince = -1.0;
        }
        bool failed = flightFailed || boundsFailed;
        // Grinding on the spot: measured from where the rider last moved on, so a slow but moving grind
        // never counts.
        if (state != State::Grinding || glm::length(p - stillGrindAt) > kGrindMoved) {
            stillGrindSince = t;
            stillGrindAt = p;
        }
        if (t - stillGrindSince > kLongestStillGrind) {
            out.failures.push_back(At(t, "grinding for 3 s without moving", p));
            failed = true;
        }
        if (state == State::Crashed && t - crashSince > kLongestCrash) {
            out.failures.push_back(At(t, "crashed for 5 s, no new rider", p));
            failed = true;
        }
        if (state == State::PreDrop && t - preDropSince > kLongestPreDrop) {
            out.failures.push_back(At(t, "still waiting at the deck", p));
            failed = true;
        }
        if (failed && !soakSpawned) {
            // A fresh rider at the start, as the game's respawn would make it.
            Destroy(&rider->gameObject());
            if (!Instantiate(TemplateRef{"rider"}, startPosition, startRotation)) {
                out.failures.push_back(At(t, "the rider template does not load", p));
                break;
            }
            soakSpawned = true;
        }
        Input::GetScriptedDevice().SetFrame(driver.Next(rider, t));
        engine.Frame(kStep);
        out.seconds = t + kStep;
    }
    return out;
}

// One line per ride: scene, seed, minutes, longest flight, lowest y (and the floor), crashes,
// respawns, failures; then the failures themselves.
inline std::string Table(const std::vector<SoakFigures>& rides) {
    std::string text = "park       seed   minutes  longest flight s  lowest y (floor)  crashes  respawns "
                       "(soak's)  hidden s  overhead  inside  failures\n";
    char line[160];
    for (const SoakFigures& r : rides) {
        std::snprintf(
            line, sizeof line, "%-10s %4u %9.1f %17.2f %9.2f (%5.2f) %8d %9d (%6d) %9.2f %9d %7d %9zu\n",
            r.scene.c_str(), r.seed, r.seconds / 60.0, r.longestFlight, r.lowestY, r.floorY, r.crashes,
            r.respawns, r.soakRespawns, r.longestHidden, r.overheadFrames, r.insideFrames, r.failures.size());
        text += line;
    }
    for (const SoakFigures& r : rides) {
        if (r.crashReasons.empty()) continue;
        text += "  " + r.scene + " seed " + std::to_string(r.seed) + " crashes:";
        for (const auto& [reason, n] : r.crashReasons)
            text += " " + std::to_string(n) + " x \"" + reason + "\"";
        text += "\n";
    }
    for (const SoakFigures& r : rides)
        for (const std::string& f : r.failures)
            text += "  " + r.scene + " seed " + std::to_string(r.seed) + ": " + f + "\n";
    return text;
}

} // namespace kt::soak
