// The screenshot key end to end: the real game in a window on an X server of the test's own, left Shift
// pressed through XTest (xdotool). The window names the picture from the clock and says so in the
// back-end log only, so the ride's trace is the one the headless runner writes replaying the same ride,
// where the key does nothing.
#include "app/GameProcess.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <regex>

namespace kt {
namespace {

namespace fs = std::filesystem;
using test::Process;
using test::ReadFile;
using test::RunProgram;

const std::string kBinary = KICKTURN_BINARY;
const std::string kContent = KICKTURN_CONTENT_DIR;

class ScreenshotKeyWindow : public test::XvfbSuite {
protected:
    void SetUp() override {
        if (Display().empty())
            GTEST_SKIP()
                << "Xvfb is missing (apt-get install xvfb): the screenshot key's test needs an X server";
        if (test::FindProgram("xdotool").empty())
            GTEST_SKIP() << "xdotool is missing (apt-get install xdotool)";
        dir_ = fs::path(testing::TempDir()) / ("kickturn-shot-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::string> Env() const { return {"DISPLAY=" + Display(), "SDL_VIDEODRIVER=x11"}; }

    fs::path dir_;
};

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
    return files;
}

TEST_F(ScreenshotKeyWindow, LeftShiftWritesOnePngAndLeavesTheTraceAsTheHeadlessReplays) {
    // The flat park with the gallery's small interface, whose root carries the key and the utility.
    std::string scene = ReadFile(kContent + "/scenes/flat.json");
    const size_t last = scene.rfind(']');
    ASSERT_NE(last, std::string::npos);
    scene.insert(last, R"(, {"template": "gallery_small"})");
    const std::string sceneFile = Path("scene.json");
    std::ofstream(sceneFile) << scene;

    Process game({kBinary, "--scene", sceneFile, "--frames", "240", "--data-dir", Path("data"), "--record",
                  Path("ride.json"), "--trace", Path("live.jsonl")},
                 Env(), Path("game-output.txt"));
    ASSERT_TRUE(game.started());
    const int keys =
        RunProgram({"xdotool", "search", "--sync", "--name", "^Kickturn$", "windowfocus", "--sync", "sleep",
                    "0.5", "keydown", "Shift_L", "sleep", "0.3", "keyup", "Shift_L"},
                   Env(), Path("xdotool-output.txt"), std::chrono::seconds(15));
    EXPECT_EQ(keys, 0) << ReadFile(Path("xdotool-output.txt"));
    ASSERT_EQ(game.Wait(), 0) << ReadFile(Path("game-output.txt"));

    // One press, one picture, held for several frames: named by date and time, the whole window drawn.
    const std::vector<fs::path> shots = FilesIn(fs::path(Path("data")) / "screenshots");
    ASSERT_EQ(shots.size(), 1u) << ReadFile(Path("game-output.txt"));
    const std::string name = shots[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(Kickturn_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.png)")))
        << name;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(shots[0].c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "not a PNG: " << name;
    stbi_image_free(pixels);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);

    // Said by the back end, on the console and in the log file; never in the trace.
    const std::string said = "screenshot: capture 0 saved as " + shots[0].string();
    EXPECT_NE(ReadFile(Path("game-output.txt")).find(said), std::string::npos)
        << ReadFile(Path("game-output.txt"));
    EXPECT_NE(ReadFile(Path("data") + "/kickturn.log").find(said), std::string::npos);
    const std::string live = ReadFile(Path("live.jsonl"));
    EXPECT_GT(live.size(), 1000u);
    EXPECT_EQ(live.find("screenshot"), std::string::npos);
    EXPECT_EQ(live.find(name), std::string::npos);

    // Headless the key does nothing, and the ride's trace is the same byte for byte.
    ASSERT_EQ(RunProgram({kBinary, "sim", "--scene", sceneFile, "--input", Path("ride.json"), "--trace",
                          Path("replay.jsonl"), "--data-dir", Path("sim-data")},
                         {}, Path("sim-output.txt")),
              0)
        << ReadFile(Path("sim-output.txt"));
    EXPECT_TRUE(live == ReadFile(Path("replay.jsonl"))) << "the traces differ";
    EXPECT_TRUE(FilesIn(fs::path(Path("sim-data")) / "screenshots").empty());
}

} // namespace
} // namespace kt
