// The ghost's track: which frame shows at a level time, and the file the ghost's run hands over.
#include "app/ghost/GhostTrackFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace kt {
namespace {

namespace fs = std::filesystem;

// Builds the track both suites use: stamps 0.02, 0.04 and 0.06, with flags that differ between
// frames so that a mixed-up field or frame shows. Only frame 0 is on a rail, only frame 1 is
// absent.
GhostTrack ThreeFrames() {
    GhostTrack track;
    track.scene = "Park";
    track.bodyTemplate = "rider_body_0";
    track.partNames = {"Deck", "Head"};
    track.stateNames = {"Grounded", "Airborne"};
    track.groundingNames = {"BothAxlesGrounded", "NoAxleGrounded"};
    for (int i = 0; i < 3; ++i) {
        GhostFrame f;
        f.time = 0.02 * (i + 1);
        f.present = i != 1;
        // State and grounding are indices into the name tables above: 0 for frames 0 and 1, 1 for
        // frame 2.
        f.state = static_cast<uint8_t>(i == 2);
        f.grounding = static_cast<uint8_t>(i == 2);
        f.rail = i == 0;
        // A third and 1e-7 would change if the file rounded them to a few decimals.
        f.position = {0.1f * i, 1.0f / 3.0f, -2.5f};
        f.velocity = {3.0f, 0.0f, 1e-7f};
        f.rotation = glm::normalize(glm::quat(0.9f, 0.1f * i, 0.2f, 0.3f));
        track.frames.push_back(f);
        // Poses lie in one flat list, two per frame in the order of partNames: frame 2's Deck is
        // at index 4, its Head at 5.
        track.poses.push_back({{1.0f, 2.0f, 3.0f + i}, f.rotation});
        track.poses.push_back({{-1.0f, 0.5f, 0.25f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
    }
    return track;
}

TEST(GhostTrack, TheFrameOnShowIsTheLastStampedAtOrBeforeTheTime) {
    const GhostTrack track = ThreeFrames();
    // Time 0.0, before the first stamp, still shows frame 0. The last frame, stamped 0.06, still
    // shows at 0.079 but is gone at 0.0801, where -1 means no frame.
    const struct {
        double t;
        long long frame;
    } cases[] = {{0.0, 0}, {0.02, 0}, {0.0299, 0}, {0.04, 1}, {0.06, 2}, {0.079, 2}, {0.0801, -1}, {5.0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(track.At(c.t), c.frame) << "t " << c.t;
    // A stamp summed from the same frame times in another order meets its frame.
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        sum += 0.02;
    EXPECT_EQ(track.At(sum), 2);
    EXPECT_EQ(GhostTrack{}.At(0.0), -1);
}

class GhostTrackFile : public ::testing::Test {
public:
    void SetUp() override {
        // The process id keeps test processes running side by side off each other's file.
        path_ = (fs::path(testing::TempDir()) / ("ghost-track-" + std::to_string(::getpid()))).string();
    }
    void TearDown() override { fs::remove(path_); }
    std::string path_;
};

TEST_F(GhostTrackFile, ATrackComesBackAsItWasWritten) {
    const GhostTrack track = ThreeFrames();
    ASSERT_TRUE(SaveGhostTrack(track, path_));
    Result<GhostTrack> read = LoadGhostTrack(path_);
    ASSERT_TRUE(read) << read.error().message;
    const GhostTrack& back = read.value();
    EXPECT_EQ(back.scene, "Park");
    EXPECT_EQ(back.bodyTemplate, "rider_body_0");
    EXPECT_EQ(back.partNames, track.partNames);
    EXPECT_EQ(back.stateNames, track.stateNames);
    EXPECT_EQ(back.groundingNames, track.groundingNames);
    // Stops here on a wrong count, since the loop below indexes both lists up to 3.
    ASSERT_EQ(back.frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const GhostFrame &a = track.frames[i], &b = back.frames[i];
        EXPECT_EQ(a.time, b.time);
        EXPECT_EQ(a.present, b.present);
        EXPECT_EQ(a.state, b.state);
        EXPECT_EQ(a.grounding, b.grounding);
        EXPECT_EQ(a.rail, b.rail);
        EXPECT_EQ(a.position, b.position); // bit for bit: the trace prints them
        EXPECT_EQ(a.velocity, b.velocity);
        EXPECT_EQ(a.rotation, b.rotation);
    }
    for (size_t i = 0; i < track.poses.size(); ++i) {
        EXPECT_EQ(back.poses[i].position, track.poses[i].position);
        EXPECT_EQ(back.poses[i].rotation, track.poses[i].rotation);
    }
}

TEST_F(GhostTrackFile, ABrokenFileIsRefusedNamingItAndTheProblem) {
    ASSERT_TRUE(SaveGhostTrack(ThreeFrames(), path_));
    std::ifstream in(path_, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bytes 8 to 11 hold the header's length and its JSON starts at byte 12, so this is the offset
    // of the first frame: a length of 200 gives 212.
    const size_t header = 12 + *reinterpret_cast<const uint32_t*>(good.data() + 8);
    const struct {
        const char* name;
        // Takes the bytes by value, so each case damages its own copy of the good file.
        std::function<std::string(std::string)> damage;
        const char* says;
    } cases[] = {
        {"another file", [](std::string) { return std::string("{\"segments\": []}"); }, "does not start"},
        {"cut short", [](std::string s) { return s.substr(0, s.size() - 5); }, "bytes of frames"},
        {"header cut", [](std::string s) { return s.substr(0, 20); }, "header is cut short"},
        {"header not JSON", [](std::string s) { return s.replace(12, 1, "["); }, "its header"},
        {"state outside the table",
         [header](std::string s) { return s.replace(header + 9, 1, std::string(1, '\x07')); },
         "frame 0 names a state"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // the load.
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << c.damage(good);
        Result<GhostTrack> read = LoadGhostTrack(path_);
        ASSERT_FALSE(read);
        // rfind from position 0 can match only at the start, so this checks the message's prefix.
        EXPECT_EQ(read.error().message.rfind(path_ + ": not a ghost track: ", 0), 0u) << read.error().message;
        EXPECT_NE(read.error().message.find(c.says), std::string::npos) << read.error().message;
    }
    EXPECT_FALSE(LoadGhostTrack(path_ + ".missing"));
}

} // namespace
} // namespace kt
