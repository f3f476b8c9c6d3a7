// What the viewer's headless runner says, and how it exits, for replays it cannot play: the real binary.
#include "app/GameProcess.h"
#include "app/ride/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kt {
namespace {

using test::ReadFile;
using test::RunProgram;

const std::string kBinary = KICKTURN_BINARY;
const std::string kScripts = std::string(KICKTURN_CONTENT_DIR) + "/scripts/";

// Each case starts the program anew with its own arguments and checks the exit code and the start
// of the output. The files written first each carry one fault, so that the run gets as far as the
// check meant to refuse it.
TEST(ViewerFailures, EachBadReplayIsSaidWithItsExitCode) {
    TempDir dir("kickturn-viewer-failures");
    const std::string d = dir.path() + "/";
    std::ofstream(d + "elsewhere.json") << R"({"replay": {"scene": "Nowhere"}, "segments": []})";
    std::ofstream(d + "unnamed.json") << R"({"replay": {"scene": 3}, "segments": []})";
    std::ofstream(d + "action.json") << "{\"replay\": {\"scene\": \"Park\"},\n \"segments\": [{\"ticks\": 2, "
                                        "\"hold\": [\"Fly\"]}]}";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // Only a prefix is compared, so the "Nowhere" case can stop before the list of scenes and
        // need not change when a scene is added.
        std::string said; // the first line of the output starts so
    };
    // The same park_crash.json is refused without --scene and played with it, since the file does
    // not name its scene. Refusals exit with 2, and the seek that is cut to frame 511 exits with
    // 0.
    const Case cases[] = {
        {{"--replay", d + "missing.json"}, 2, d + "missing.json: cannot read the replay"},
        {{"--replay", kScripts + "park_crash.json"},
         2,
         kScripts +
             "park_crash.json: no \"replay\" object naming its scene (give --scene for a plain script)"},
        {{"--replay", d + "unnamed.json"},
         2,
         d + "unnamed.json: \"replay\".scene: expected the scene's name"},
        {{"--replay", d + "elsewhere.json"}, 2, "no scene named 'Nowhere'; the scenes are "},
        {{"--replay", d + "action.json"},
         2,
         d + "action.json:2: segment 0 field 'hold[0]': unknown action 'Fly'"},
        {{"--replay", kScripts + "park_crash.json", "--input", kScripts + "park_crash.json"},
         2,
         "--input excludes --replay"},
        {{"--seek", "3", "--scene", "Park", "--input", kScripts + "park_crash.json"},
         2,
         "--seek requires --replay"},
        // A seek past the end holds the last frame.
        {{"--replay", kScripts + "park_crash.json", "--scene", "Park", "--seek", "9000"},
         0,
         "viewer: Park, seek to frame 9000, played to frame 511 of 511"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{kBinary, "sim"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.said);
        EXPECT_EQ(RunProgram(argv, {}, d + "output.txt"), c.exitCode);
        const std::string output = ReadFile(d + "output.txt");
        // An output shorter than the expected text, even an empty one, fails the comparison
        // without throwing, because substr from 0 takes what there is. The whole output is printed
        // on failure.
        EXPECT_EQ(output.substr(0, c.said.size()), c.said) << output;
    }
}

} // namespace
} // namespace kt
