#include "app/viewer/ReplayViewer.h"
#include "app/ride/RideLoop.h"
#include "app/ride/TempDir.h"
#include "app/sim/SimRunner.h"
#include "app/viewer/ViewerClock.h"
#include "app/viewer/ViewerObjects.h"
#include "app/viewer/ViewerSim.h"
#include "engine/core/Transform.h"
#include "game/replay/ReplayCamera.h"
#include "game/skater/PlayerMainController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kt {
namespace {

namespace fs = std::filesystem;

const std::string kScripts = std::string(KICKTURN_CONTENT_DIR) + "/scripts/";

// What the viewer must show of the rider at a frame: exactly what playing the ride shows.
struct RiderState {
    int state = -1;
    glm::vec3 position{0.0f}, velocity{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const RiderState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RiderState& r) {
    return out << "state " << r.state << " pos (" << r.position.x << ", " << r.position.y << ", "
               << r.position.z << ") vel (" << r.velocity.x << ", " << r.velocity.y << ", " << r.velocity.z
               << ") rot (" << r.rotation.w << ", " << r.rotation.x << ", " << r.rotation.y << ", "
               << r.rotation.z << ")";
}

RiderState Rider() {
    const PlayerMainController* rider = PlayerMainController::LatestInstance.Get();
    if (!rider) return {};
    return {static_cast<int>(rider->State()), rider->transform().position(), rider->Velocity(),
            rider->transform().rotation()};
}

// The rider after every frame of the script played as `kickturn sim` plays it: states[f] after frame f.
std::vector<RiderState> Played(const std::string& scene, const std::string& script) {
    RideOptions options;
    options.scene = scene;
    options.script = script;
    RideLoop ride(options);
    std::vector<RiderState> states;
    EXPECT_TRUE(ride.CheckOutputs() && ride.Start() && ride.Load());
    while (ride.Continues() && ride.Step(0.0))
        states.push_back(Rider());
    ride.Finish();
    return states;
}

// Seeking to frame N shows the rider of playing to frame N: after playing ahead and seeking back, after
// seeking forward from the middle, across a crash and its respawn (a new rider), at the first and the
// last frame. The viewer's controls and its orbit camera are in the scene, as in the window.
TEST(ReplayViewer, SeekShowsTheRiderOfPlayingToThatFrame) {
    struct Case {
        const char* script;
        std::vector<long long> seeks;
    };
    for (const Case& c :
         {Case{"park_halfpipe_airs.json", {1, 612, 250, 875}}, Case{"park_crash.json", {480, 120, 300}}}) {
        SCOPED_TRACE(c.script);
        const std::vector<RiderState> played = Played("Park", kScripts + c.script);
        ASSERT_FALSE(played.empty());
        ReplayViewer viewer({kScripts + c.script, "Park", ""});
        viewer.loaded = [](Engine&) {
            if (ReplayCamera* camera = ViewerObjects::Add().camera.Get())
                camera->mode = ReplayCamera::Mode::Orbit;
        };
        ASSERT_TRUE(viewer.Open());
        ASSERT_TRUE(viewer.Restart());
        EXPECT_EQ(viewer.totalFrames(), static_cast<long long>(played.size()));
        // Played in the viewer, frame by frame at 1x, to 400.
        while (viewer.frame() < 400) {
            ASSERT_TRUE(viewer.Advance(0.02));
            ASSERT_EQ(Rider(), played[static_cast<size_t>(viewer.frame() - 1)]) << "frame " << viewer.frame();
        }
        for (long long n : c.seeks) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(viewer.SeekTo(n));
            EXPECT_EQ(viewer.frame(), n);
            EXPECT_EQ(Rider(), played[static_cast<size_t>(n - 1)]);
        }
        // A skip forward lands on the frame that many game seconds on (frames of 0.02 s here).
        ASSERT_TRUE(viewer.SeekTo(100));
        ASSERT_TRUE(viewer.SkipSeconds(5.0));
        EXPECT_EQ(viewer.frame(), 350);
        EXPECT_EQ(Rider(), played[349]);
    }
}

TEST(ReplayViewer, PauseHoldsTheRideAndTheEndPauses) {
    ReplayViewer viewer({kScripts + "park_halfpipe_airs.json", "Park", ""});
    ASSERT_TRUE(viewer.Open() && viewer.SeekTo(200));
    const RiderState held = Rider();
    viewer.clock().SetPaused(true);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(viewer.Advance(1.0 / 60.0));
    EXPECT_EQ(viewer.frame(), 200);
    EXPECT_EQ(Rider(), held);
    viewer.clock().SetPaused(false);
    ASSERT_TRUE(viewer.Advance(0.02));
    EXPECT_EQ(viewer.frame(), 201);
    // Played past its end, the viewer holds the last frame and pauses.
    ASSERT_TRUE(viewer.SeekTo(870));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(viewer.Advance(0.02));
    EXPECT_EQ(viewer.frame(), 875);
    EXPECT_TRUE(viewer.clock().paused());
}

// The speed changes how many real frames a script frame takes, never the script's dt.
TEST(ViewerClock, SpeedScalesTheRealFramesPerScriptFrame) {
    struct Case {
        double speed;
        int realFramesFor60;
    };
    for (const Case& c : {Case{0.25, 240}, Case{0.5, 120}, Case{1.0, 60}, Case{2.0, 30}}) {
        SCOPED_TRACE(c.speed);
        ViewerClock clock;
        clock.SetSpeed(c.speed);
        int scriptFrames = 0, realFrames = 0;
        while (scriptFrames < 60) {
            clock.Pass(1.0 / 60.0);
            ++realFrames;
            while (clock.TakeFrame(1.0 / 60.0))
                ++scriptFrames;
        }
        EXPECT_EQ(realFrames, c.realFramesFor60);
        EXPECT_EQ(scriptFrames, 60);
    }
}

TEST(ReplayViewer, HalfSpeedRunsTheSameFramesInTwiceTheRealFrames) {
    std::vector<std::pair<long long, RiderState>> atSpeed[2];
    for (int i = 0; i < 2; ++i) {
        ReplayViewer viewer({kScripts + "park_coping_grind.json", "Park", ""});
        ASSERT_TRUE(viewer.Open() && viewer.SeekTo(100));
        viewer.clock().SetSpeed(i == 0 ? 1.0 : 0.5);
        for (int real = 0; real < (i == 0 ? 100 : 200); ++real)
            ASSERT_TRUE(viewer.Advance(0.02));
        atSpeed[i].emplace_back(viewer.frame(), Rider());
    }
    EXPECT_EQ(atSpeed[0], atSpeed[1]);
    EXPECT_EQ(atSpeed[0].front().first, 200);
}

std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[fs::relative(entry.path(), folder).string()] = bytes.str();
        }
    return files;
}

// Watching a replay in the player's own data folder leaves its settings and statistics as they were,
// though the replay sets settings and lands tricks.
TEST(ReplayViewer, WatchingLeavesThePlayersStoresAlone) {
    TempDir data("kickturn-viewer-test");
    ASSERT_FALSE(data.path().empty());
    SimOptions player;
    player.scene = "Park";
    player.script = kScripts + "park_halfpipe_airs.json";
    player.dataDir = data.path();
    ASSERT_EQ(RunSim(player), 0);
    ASSERT_TRUE(fs::exists(fs::path(data.path()) / "settings.db"));
    ASSERT_TRUE(fs::exists(fs::path(data.path()) / "stats.db"));
    const auto before = Snapshot(data.path());

    ViewerSimOptions watch;
    watch.file = kScripts + "park_switch_crash.json"; // writes Hardcore and Body
    watch.scene = "Park";
    watch.dataDir = data.path();
    ASSERT_EQ(RunViewerSim(watch), 0);
    watch.file = kScripts + "park_halfpipe_airs.json";
    watch.seek = 300;
    ASSERT_EQ(RunViewerSim(watch), 0);
    EXPECT_EQ(Snapshot(data.path()), before);
}

} // namespace
} // namespace kt
