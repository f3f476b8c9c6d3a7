/*
 * Steps three ride scripts through the viewer and stops every 25 frames to test the camera. At
 * each stop it asks the one camera for its eye and target in two modes and casts a ray from target
 * to eye against three layers, where a hit fails the test. The camera is made in the viewer's
 * loaded callback, so that has to be set before the viewer opens.
 */
#include "game/replay/ReplayCamera.h"
#include "app/viewer/ReplayViewer.h"
#include "app/viewer/ViewerObjects.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Layers.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

const std::string kScripts = std::string(KICKTURN_CONTENT_DIR) + "/scripts/";

// The orbit and the tripod look at the rider with nothing of the park in between, all along rides that
// go down into the pipes, up to the copings and onto the rails.
TEST(ReplayCamera, OrbitAndTripodSeeTheRiderAlongTheRide) {
    for (const char* script : {"park_halfpipe_airs.json", "park_coping_grind.json", "mega_jump.json"}) {
        SCOPED_TRACE(script);
        ReplayViewer viewer({kScripts + script, "Park", ""});
        Ref<ReplayCamera> camera;
        viewer.loaded = [&](Engine&) { camera = ViewerObjects::Add().camera; };
        ASSERT_TRUE(viewer.Open() && viewer.Restart());
        ASSERT_FALSE(ReplayCamera::TripodSpots().empty());
        const LayerMask solid = LayerMask::GetMask({"Skate", "Unskatable", "Crash"});
        while (!viewer.atEnd()) {
            // The end is checked here as well, so a last stretch shorter than 25 frames is still
            // tested: a ride of 60 would be looked at after 25, 50 and 60.
            for (int i = 0; i < 25 && !viewer.atEnd(); ++i)
                ASSERT_TRUE(viewer.StepOne());
            ReplayCamera* c = camera.Get();
            ASSERT_NE(c, nullptr);
            for (ReplayCamera::Mode mode : {ReplayCamera::Mode::Orbit, ReplayCamera::Mode::Tripod}) {
                SCOPED_TRACE(testing::Message()
                             << "frame " << viewer.frame() << " mode " << static_cast<int>(mode));
                c->mode = mode;
                glm::vec3 eye, target;
                ASSERT_TRUE(c->ViewPoints(eye, target));
                const float distance = glm::length(eye - target);
                // Also keeps the division that makes the ray's direction away from zero.
                ASSERT_GT(distance, 1.0f);
                RaycastHit hit;
                EXPECT_FALSE(Physics::Raycast(target, (eye - target) / distance, hit, distance, solid))
                    << "a surface " << hit.distance << " m from the rider, the camera at " << distance
                    << " m";
            }
            // The next frames are stepped in Rig mode, not in whichever mode was tested last.
            c->mode = ReplayCamera::Mode::Rig;
        }
    }
}

} // namespace
} // namespace kt
