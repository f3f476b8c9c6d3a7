// What the game and the headless runner say, and how they exit, when a user gives them something that
// cannot work: the real binary, each failure with its message and exit code. The window's cases run on
// SDL's offscreen driver (no X server needed) or with no display at all.
#include "app/GameProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

namespace kt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunProgram;

const std::string kBinary = KICKTURN_BINARY;
const std::string kData = KICKTURN_TEST_DATA;
const std::string kContent = KICKTURN_CONTENT_DIR;
// Built from kData, so it has to stand below it: globals of one source file are initialised in the
// order they are written, and above kData this would read a string not yet constructed.
const std::string kRide = kData + "/sim/ride.json";

// The driver has to be asked for by name: with no display and SDL_VIDEODRIVER empty, the table
// below expects the "no display" error and exit code 1, while naming offscreen gives 0.
const std::vector<std::string> kOffscreen = {"SDL_VIDEODRIVER=offscreen"};
const std::vector<std::string> kNoDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};

// The newline that ends the output adds no empty entry, but a blank line in the middle is kept:
// "a\n\nb\n" gives "a", "", "b". Such a blank counts as an unexpected line where a case allows
// nothing else.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// `pattern` is a whole line, or a line's start when it ends in '*'.
bool Matches(const std::string& line, const std::string& pattern) {
    // The empty check comes first because back() on an empty string is undefined. rfind with start
    // 0 can match at position 0 alone, which makes it a prefix test: "frames *" takes "frames 12"
    // but not "frames", as the space belongs to the prefix.
    if (!pattern.empty() && pattern.back() == '*')
        return line.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
    return line == pattern;
}

// Changes the first occurrence only, so an expected message that gives a line or an entry must be
// about that first one.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadFile(file.string());
    const size_t at = text.find(from);
    // A fatal assertion leaves this function alone, not its caller: the file stays as it was,
    // BrokenContent still returns its path and the test runs on, already marked as failed.
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    text.replace(at, from.size(), to);
    // The temporary stream is flushed and closed at the end of the statement, so the whole text is
    // on disk before the program under test is started.
    std::ofstream(file) << text;
}

// Gives a test an empty folder for its inputs, outputs and content copies, and removes it
// afterwards. The members are public because the table's lambdas reach them through a
// RunnerFailures&, which protected access would refuse from inside a TEST_F body, a class derived
// from this one.
class RunnerFailures : public ::testing::Test {
public:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder. Ids
        // are reused, so a folder left by a run that was killed is cleared before this one is
        // created.
        dir_ = fs::path(testing::TempDir()) / ("kickturn-failures-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // A copy of the game's content with one file broken; its folder is "content", as the messages say.
    std::string BrokenContent(const std::string& file, const std::string& from, const std::string& to) {
        const fs::path copy = dir_ / "content";
        // Without this a second call would throw, since fs::copy refuses to overwrite existing
        // files by default. It also means that one broken copy exists at a time: a path returned
        // earlier now leads to the newest copy.
        fs::remove_all(copy);
        fs::copy(kContent, copy, fs::copy_options::recursive);
        Replace(copy / file, from, to);
        return copy.string();
    }
    // The number (from 1) of the first line of `file` that holds `needle`, as text.
    static std::string LineOf(const std::string& file, const std::string& needle) {
        std::ifstream in(file);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (line.find(needle) != std::string::npos) return std::to_string(n);
        // ADD_FAILURE is used because the ASSERT macros cannot return a value. The "?" then goes
        // into the expected message, where it stands in place of a line number.
        ADD_FAILURE() << needle << " not in " << file;
        return "?";
    }
    // A scene of its own with a park whose file has an unknown piece type on line 3.
    std::string SceneWithBrokenPark() const {
        std::ofstream(Path("park.json")) << "{\n  \"pieces\": [\n    {\"type\": \"flatt\", \"name\": "
                                            "\"ground\", \"size\": [40, 40]}\n  ]\n}\n";
        // The raw string is interrupted to insert the park's path, which goes into the JSON
        // unescaped and so must hold no quote or backslash. The expected message starts with this
        // same path.
        std::ofstream(Path("scene.json")) << R"({"objects": [{"name": "Park", "components": [{"type": "Park",
            "fields": {"description": ")" + Path("park.json") +
                                                 R"("}}]}]})";
        return Path("scene.json");
    }

    fs::path dir_;
};

TEST_F(RunnerFailures, EachBadInputIsSaidWithItsExitCode) {
    std::ofstream(Path("bad.json")) << R"({"segments": [{"ticks": 1, "hold": ["Kickflip"]}]})";
    const std::string unknownPiece =
        ":3: piece 0 'ground' (flatt) field 'type': unknown piece type 'flatt' "
        "(known: flat, bank, quarterPipe, halfPipe, bowl, rail, ledge, megaRamp, "
        "cone, bin, spine, hip, kidney)";
    // 'park' differs from the listed 'Park' in case alone, so the case also pins that scene names
    // are matched exactly. A scene added to the build list has to be added here too.
    const std::string scenes =
        "no scene named 'park'; the scenes are Start, Tutorial, MainMenu, Park, BowlPark, Plaza, "
        "VertPark, LoadingScene (content/build.json), or give a scene file";
    const std::string badKind =
        "content/input/actions.json:3: action 'Drop In' field 'kind': expected \"button\" or \"axis\", got "
        "\"knob\"";
    const std::string summary = "frames *";
    // Rows fill the fields by position, so the order here matters. The two fields with defaults
    // may be left off the end, but a row that gives contentDir has to spell out nothingElse as
    // well.
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        // 2 when the input or an option is wrong, 1 when an output cannot be written or no display
        // is found, 0 when the game can carry on, as with settings that last for the session only.
        int exitCode;
        std::vector<std::string> lines; // said, in this order
        bool nothingElse = false;       // and no other line
        // A function rather than a ready path, because the broken copies share one folder: each
        // has to be made just before its own run. Null leaves the content folder unset in the
        // case's environment.
        std::function<std::string(RunnerFailures&)> contentDir = nullptr;
    };
    const auto actions = [](RunnerFailures& t) {
        return t.BrokenContent("input/actions.json", R"("kind": "button")", R"("kind": "knob")");
    };
    const auto layers = [](RunnerFailures& t) {
        return t.BrokenContent("layers.json", R"("Rider")", R"("Default")");
    };
    // The number replaces the name with its quotes, so the file is still valid JSON and the
    // complaint is about the type, not the syntax.
    const auto buildList = [](RunnerFailures& t) { return t.BrokenContent("build.json", R"("Tutorial")", "3"); };
    const auto locale = [](RunnerFailures& t) {
        return t.BrokenContent("locales/fr.json", R"("Fermer")", "3");
    };
    // The table grows as texts are added: the line is where the close button's text stands today.
    const std::string badText =
        "content/locales/fr.json:" + LineOf(kContent + std::string("/locales/fr.json"), "\"Fermer\"") +
        ": text 'settings.close': expected a string, got a number";
    // The closing brace is part of the searched text so that order 3 is not found inside, say, 30.
    // Turning it into 2 collides with the achievement that already has 2.
    const auto achievements = [](RunnerFailures& t) {
        return t.BrokenContent("achievements.json", R"("order": 3})", R"("order": 2})");
    };
    // The line is looked up in the unbroken file, which is sound because the replacement holds no
    // line break and moves nothing to another line.
    const std::string badOrder = "content/achievements.json:" +
                                 LineOf(kContent + std::string("/achievements.json"), R"("order": 3})") +
                                 ": achievement 'AIR_720' field 'order': order 2 is also that of 'AIR_540'";
    const std::string data = Path("data");
    // Building the table already writes the broken park and its scene, as SceneWithBrokenPark is
    // called in the rows; the content copies wait for the loop.
    const std::vector<Case> cases = {
        // The headless runner.
        {"sim: unknown scene", {"sim", "--scene", "park", "--input", kRide}, {}, 2, {scenes}, true},
        {"sim: park file",
         {"sim", "--scene", SceneWithBrokenPark(), "--input", kRide},
         {},
         2,
         {Path("park.json") + unknownPiece},
         true},
        {"sim: action map", {"sim", "--scene", "flat", "--input", kRide}, {}, 2, {badKind}, true, actions},
        {"sim: layer list",
         {"sim", "--scene", "flat", "--input", kRide},
         {},
         2,
         {Path("content/layers.json") + ":2: layer 3: 'Default' is listed twice"},
         true,
         layers},
        {"sim: build list",
         {"sim", "--scene", "flat", "--input", kRide},
         {},
         2,
         {"content/build.json:1: expected a scene name, got a number"},
         true,
         buildList},
        {"sim: language table", {"sim", "--scene", "flat", "--input", kRide}, {}, 2, {badText}, true, locale},
        {"sim: achievements",
         {"sim", "--scene", "flat", "--input", kRide},
         {},
         2,
         {badOrder},
         true,
         achievements},
        {"sim: trace to a full disk",
         {"sim", "--scene", "flat", "--input", kRide, "--trace", "/dev/full"},
         {},
         1,
         {summary, "/dev/full: cannot write the trace (No space left on device)"},
         true},
        {"sim: settings not kept",
         {"sim", "--scene", "flat", "--input", kRide, "--data-dir", "/proc/kickturn"},
         {},
         0,
         {"[warning] settings: cannot create folder '/proc/kickturn' (No such file or directory); settings "
          "last for this session only",
          summary},
         true},
        {"sim: the game's markers stay in the trace",
         {"sim", "--scene", "halfpipe", "--input", kContent + "/scripts/halfpipe_demo.json"},
         {},
         0,
         {summary},
         true},
        {"demo: frames",
         {"demo", "--frames", "0"},
         {},
         2,
         {"--frames: expected a whole number of at least 1, got '0'",
          "Run with --help for more information."},
         true},
        // The window: outputs, content, the scene's name and scripts are checked before it opens, so these
        // need no display.
        {"window: frames",
         {"--frames", "0"},
         kNoDisplay,
         2,
         {"--frames: expected a whole number of at least 1, got '0'",
          "Run with --help for more information."},
         true},
        {"window: recording path",
         {"--frames", "1", "--data-dir", data, "--record", "/nonexistent-folder/ride.json"},
         kNoDisplay,
         1,
         {"/nonexistent-folder/ride.json: cannot write the recording (No such file or directory)"},
         true},
        {"window: screenshot path",
         {"--frames", "1", "--data-dir", data, "--screenshot-at", "0:/nonexistent-folder/0.png"},
         kNoDisplay,
         1,
         {"/nonexistent-folder/0.png: cannot write the screenshot (No such file or directory)"},
         true},
        {"window: ride script",
         {"--input", Path("bad.json")},
         kNoDisplay,
         2,
         {Path("bad.json") + ":1: segment 0 field 'hold[0]': unknown action 'Kickflip'"},
         true},
        {"window: action map",
         {"--frames", "1", "--data-dir", data},
         kNoDisplay,
         2,
         {badKind},
         true,
         actions},
        {"window: language table",
         {"--frames", "1", "--data-dir", data},
         kNoDisplay,
         2,
         {badText},
         true,
         locale},
        {"window: unknown scene",
         {"--scene", "park", "--frames", "1", "--data-dir", data},
         kNoDisplay,
         2,
         {scenes},
         true},
        {"window: layer list",
         {"--frames", "1", "--data-dir", data},
         kNoDisplay,
         2,
         {Path("content/layers.json") + ":2: layer 3: 'Default' is listed twice"},
         true,
         layers},
        {"window: no display",
         {"--frames", "1", "--data-dir", data},
         kNoDisplay,
         1,
         {"[error] window: no display to open a window on (none found; SDL offers only its offscreen "
          "driver). "
          "Run under a desktop session, under xvfb-run, or with SDL_VIDEODRIVER=offscreen."}},
        {"window: offscreen by name",
         {"--frames", "1", "--data-dir", data},
         {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen"},
         0,
         {}},
        // The window, on the offscreen driver.
        {"window: park file",
         {"--scene", SceneWithBrokenPark(), "--frames", "1", "--data-dir", data},
         kOffscreen,
         2,
         {Path("park.json") + unknownPiece}},
        {"window: recording to a full disk",
         {"--scene", "flat", "--frames", "2", "--data-dir", data, "--record", "/dev/full"},
         kOffscreen,
         1,
         {"/dev/full: cannot write the recording (No space left on device)"}},
        {"window: screenshot to a full disk",
         {"--scene", "flat", "--frames", "2", "--data-dir", data, "--screenshot", "/dev/full"},
         kOffscreen,
         1,
         {"[error] window: /dev/full: cannot write the screenshot (No space left on device)"}},
        {"window: trace to a full disk",
         {"--scene", "flat", "--input", kRide, "--uncapped", "--trace", "/dev/full"},
         kOffscreen,
         1,
         {summary, "/dev/full: cannot write the trace (No space left on device)"}},
        {"window: settings not kept",
         {"--scene", "flat", "--frames", "2", "--data-dir", "/proc/kickturn"},
         kOffscreen,
         0,
         {"[warning] settings: cannot create folder '/proc/kickturn' (No such file or directory); settings "
          "last for this session only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {kBinary};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::vector<std::string> env = c.env;
        // Made here, after the previous case's program has ended, since making it deletes the copy
        // that program was reading.
        if (c.contentDir) env.push_back("KICKTURN_CONTENT_DIR=" + c.contentDir(*this));
        // Not fatal, so a wrong exit code still gets its output compared and the remaining cases
        // still run.
        EXPECT_EQ(RunProgram(argv, env, Path("output.txt")), c.exitCode);
        const std::string output = ReadFile(Path("output.txt"));
        const std::vector<std::string> said = Lines(output);
        // Counts the expected lines found so far. For the full-disk trace, the "frames ..." line
        // takes it from 0 to 1 and the "/dev/full" line to 2, the list's size. In the reverse
        // order it would stop at 1 and the second line would be reported missing.
        size_t next = 0; // the expected lines in order, others allowed between them unless nothingElse
        for (const std::string& line : said)
            if (next < c.lines.size() && Matches(line, c.lines[next]))
                ++next;
            else if (c.nothingElse)
                ADD_FAILURE() << "unexpected line: " << line;
        EXPECT_EQ(next, c.lines.size()) << "missing: " << (next < c.lines.size() ? c.lines[next] : "") << "\n"
                                        << output;
    }
}

// A start on a machine without a sound card says what the game's own back ends say, each line its own,
// and none of what the sound libraries print while they probe.
TEST_F(RunnerFailures, WindowSaysOnlyItsOwnLines) {
    ASSERT_EQ(RunProgram({kBinary, "--scene", "flat", "--frames", "2", "--data-dir", Path("data")},
                         kOffscreen, Path("output.txt")),
              0);
    const std::string output = ReadFile(Path("output.txt"));
    // regex_match has to cover the whole line, so text a library prints without a level and one of
    // the three sources fails, and so does an [error] line from the game itself.
    for (const std::string& line : Lines(output))
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[(info|warning)\] (window|audio|render): .*)")))
            << line;
}

} // namespace
} // namespace kt
