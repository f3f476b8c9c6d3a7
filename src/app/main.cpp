// kickturn: the game's executable.
//
//   kickturn [--scene NAME_OR_FILE] [--input SCRIPT.json] [--trace FILE|-] [--record FILE] ...
//                                                   the game in a window (docs/game.md lists every flag)
//   kickturn sim --scene NAME_OR_FILE --input SCRIPT.json [--trace FILE|-] [--data-dir DIR]
//                                                   plays a scripted ride headless and traces it
//   kickturn demo [--frames N] [--data-dir DIR]     plays the engine demo scene headless
#include "app/game/GameRunner.h"
#include "app/ghost/GhostRun.h"
#include "app/sim/SimRunner.h"
#include "app/viewer/ViewerSim.h"
#include "app/viewer/ViewerWindow.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <memory>
#include <regex>

namespace {

// A whole number from `minimum`, refused in plain words: "--frames: expected a whole number of at
// least 1, got '0'" (CLI11's own range checks print the largest double in full).
CLI::Validator AtLeast(long long minimum) {
    // A CLI11 validator returns an empty string to accept a value and a message to refuse it.
    return CLI::Validator(
        [minimum](std::string& text) -> std::string {
            long long value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // All of the text has to be the number: "12x" stops at the x and is refused, as is a
            // number too large for a long long, for which from_chars reports an error.
            if (error != std::errc() || end != text.data() + text.size() || value < minimum)
                return "expected a whole number of at least " + std::to_string(minimum) + ", got '" + text +
                       "'";
            return {};
        },
        "INT>=" + std::to_string(minimum));
}

// Runs the demo scene for a number of 1/60 s frames and prints what happened.
int RunDemo(int frames, const std::string& dataDir) {
    // Added before the engine is built, so that anything logged while it starts is printed too.
    kt::Log::AddSink(std::make_shared<kt::ConsoleLogSink>());
    kt::EngineOptions options;
    options.dataDir = dataDir;
    kt::Engine engine(options);
    // A scene that does not load ends the demo with 2, the same exit code as a usage error.
    if (kt::Status s = engine.scenes().LoadNow("Demo"); !s) {
        std::fprintf(stderr, "%s\n", s.error().message.c_str());
        return 2;
    }
    std::printf("Kickturn engine demo: scene '%s', %zu objects\n",
                kt::SceneManager::GetActiveSceneName().c_str(), engine.world().objects().size());
    // The step is fixed and independent of the wall clock: the default 180 frames ask for 3
    // seconds of game time however fast they run.
    engine.RunFrames(frames, 1.0 / 60.0);
    // Without an object of this name the demo still finishes; only this line of the report is left
    // out.
    if (kt::GameObject* spinner = engine.world().Find("Spinner")) {
        const float heading = kt::DeltaAngle(0.0f, kt::EulerAngles(spinner->transform().rotation()).y);
        std::printf(
            "after %lld frames (%.2f s of game time, %lld fixed steps): the spinner heads %+.1f degrees\n",
            kt::Time::frameCount(), kt::Time::time(), engine.time().fixedStepCount, heading);
    }
    std::printf("objects alive at the end: %zu\n", engine.world().objects().size());
    return 0;
}

// The game's flags; returns false with the reason for one that does not parse.
bool ReadGameFlags(const std::string& windowed, const std::vector<std::string>& shotsAt,
                   kt::GameOptions& game, std::string& error) {
    std::smatch m;
    // An empty text means that the flag was not given, and the window size in game keeps its
    // default.
    if (!windowed.empty()) {
        // The pattern must match the whole text before std::stoi runs, and its limit of 5 digits
        // keeps the values within an int. "1280x720" passes; "0x720" matches but is refused
        // because a side must be at least 1.
        if (!std::regex_match(windowed, m, std::regex(R"((\d{1,5})[xX](\d{1,5}))")) || std::stoi(m[1]) < 1 ||
            std::stoi(m[2]) < 1) {
            error = "--windowed: expected WIDTHxHEIGHT such as 1280x720, got '" + windowed + "'";
            return false;
        }
        game.windowSize = {std::stoi(m[1]), std::stoi(m[2])};
    }
    for (const std::string& shot : shotsAt) {
        // The frame is all digits, so the first colon ends it and later ones belong to the file
        // name: "5:a:b.png" is frame 5 and file "a:b.png". Twelve digits fit a long long, so
        // std::stoll cannot overflow.
        if (!std::regex_match(shot, m, std::regex(R"((\d{1,12}):(.+))"))) {
            error = "--screenshot-at: expected FRAME:FILE such as 120:shot.png, got '" + shot + "'";
            return false;
        }
        // Shots read before a bad one stay in the list; main exits on the error, so they are not
        // used.
        game.screenshotsAt.emplace_back(std::stoll(m[1]), m[2]);
    }
    return true;
}

} // namespace

// Declares the flags of all modes, parses once, then picks one mode. The order of the tests
// matters: sim with a replay, plain sim, demo, the replay viewer's window and last the game.
int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // keep printed lines in order with the log on stderr
    // Comes before anything that could start a ghost, since a GhostRun takes its copy of the
    // program's path when it is constructed.
    kt::GhostRun::RunGhostsWithThisProgram();
    CLI::App app{"Kickturn, a skateboarding game. Without a subcommand: the game in a window."};

    kt::GameOptions game;
    std::string windowed;
    std::vector<std::string> shotsAt;
    // The option is kept so that its count can later tell a scene named by the user from the
    // default already in game.scene.
    CLI::Option* gameScene = app.add_option("--scene", game.scene, "scene name or file (default: Start)");
    app.add_option("--data-dir", game.dataDir,
                   "settings folder (default: the user's; with --input a fresh temporary one)");
    app.add_option("--frames", game.frames, "quit after this many frames")->check(AtLeast(1));
    app.add_option("--input", game.input,
                   "play a ride script (JSON) instead of the devices, at its frame times");
    app.add_option("--trace", game.trace,
                   "write the ride's trace (as `kickturn sim`) to a file, or - for standard output");
    app.add_option("--record", game.record,
                   "write the ride as a script that --input and `kickturn sim` replay");
    app.add_option("--ghost", game.ghost, "a recorded ride script that rides beside you as a ghost");
    app.add_option("--screenshot", game.screenshot, "save the last frame as PNG");
    // Each use takes exactly one value, so the flag does not swallow the arguments after it, and
    // TakeAll gathers the values of repeated uses instead of keeping one.
    app.add_option("--screenshot-at", shotsAt, "save frame FRAME (from 0) as PNG: FRAME:FILE, repeatable")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--windowed", windowed, "window size WIDTHxHEIGHT (default 1280x720)");
    app.add_flag("--touch", game.touch, "the mouse acts as a finger; touch controls");
    app.add_flag("--uncapped", game.uncapped, "no vsync and no frame pacing: as fast as it goes");
    app.add_flag(
        "--verbose", game.verbose,
        "print the game's log lines on the console too (they always go to kickturn.log in the data folder)");
    kt::ViewerWindowOptions viewerWindow;
    // Kept so that the viewer's flags below can require it: --seek, --paused or --camera without
    // --replay is a parse error.
    CLI::Option* replay = app.add_option("--replay", viewerWindow.file,
                                         "watch a replay (or a ride script) in the replay viewer");
    app.add_option("--seek", viewerWindow.seek, "with --replay: start at this frame of the ride")
        ->check(AtLeast(0))
        ->needs(replay);
    app.add_flag("--paused", viewerWindow.paused, "with --replay: start paused")->needs(replay);
    app.add_option("--camera", viewerWindow.camera,
                   "with --replay: the camera, rig (default), orbit or tripod")
        ->check(CLI::IsMember({"rig", "orbit", "tripod"}))
        ->needs(replay);
    // An empty group name hides an option from the help text while it still parses.
    app.add_option("--virtual-pad-script", game.virtualPadScript)->group("");
    app.add_flag("--stats", game.stats)->group("");

    int frames = 180;
    std::string dataDir;
    CLI::App* demo = app.add_subcommand("demo", "play the engine demo scene headless");
    demo->add_option("--frames", frames, "frames to run")->check(AtLeast(1));
    demo->add_option("--data-dir", dataDir, "folder of the settings store");
    // The sim subcommand fills two sets of options, and --replay decides after parsing which of
    // them runs.
    kt::SimOptions sim;
    kt::SimGhost simGhost;
    CLI::App* simCommand = app.add_subcommand("sim", "play a scripted ride headless and write its trace");
    kt::ViewerSimOptions viewerSim;
    simCommand->add_option("--scene", sim.scene, "scene name or file (with --replay: default the replay's)");
    CLI::Option* simInput = simCommand->add_option("--input", sim.script, "the ride script (JSON)");
    CLI::Option* simReplay = simCommand->add_option(
        "--replay", viewerSim.file, "play a replay (or a script) as the replay viewer does, headless");
    // Giving both is a parse error, so a run has either a script or a replay as its source.
    simInput->excludes(simReplay);
    simCommand->add_option("--seek", viewerSim.seek, "with --replay: seek to this frame first")
        ->check(AtLeast(0))
        ->needs(simReplay);
    simCommand->add_option("--frames", viewerSim.frames, "with --replay: stop before this frame")
        ->check(AtLeast(1))
        ->needs(simReplay);
    simCommand->add_option("--trace", sim.trace, "trace file, or - for standard output");
    simCommand->add_option("--data-dir", sim.dataDir, "settings folder (default: a fresh temporary one)");
    simCommand->add_option("--ghost", simGhost.script,
                           "a recorded ride script shown as a ghost; its lines join the trace");
    // The flag that GhostRun::Run passes to its child, hidden from the help. Its name and those of
    // --scene and --input must stay the same in both places.
    simCommand->add_option("--ghost-track", simGhost.track)->group("");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Usage errors exit 2, like a bad script.
        const int code = app.exit(e);
        // CLI11 reports a request for help as a ParseError too, with code 0, so it ends as a
        // success. The library's other codes all become 2.
        return code == 0 ? 0 : 2;
    }
    // A subcommand converts to true when it was given on the command line. This test precedes the
    // check for required flags because a replay needs neither --scene nor --input.
    if (*simCommand && !viewerSim.file.empty()) {
        // These three flags were parsed into sim and are shared by both forms, so they are copied
        // over by hand.
        viewerSim.scene = sim.scene;
        viewerSim.trace = sim.trace;
        viewerSim.dataDir = sim.dataDir;
        return kt::RunViewerSim(viewerSim);
    }
    // Checked here and not marked as required in CLI11, since that would also demand them of a run
    // with --replay.
    if (*simCommand && (sim.scene.empty() || sim.script.empty())) {
        std::fprintf(stderr, "sim: --scene and --input are required (or --replay FILE)\n");
        return 2;
    }
    if (*simCommand) return kt::RunSim(sim, simGhost);
    if (*demo) return RunDemo(frames, dataDir);
    // Reached only without a subcommand, so the texts of --windowed and --screenshot-at are not
    // examined for sim or demo.
    if (std::string error; !ReadGameFlags(windowed, shotsAt, game, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (!viewerWindow.file.empty()) {
        // The viewer gets an empty name unless --scene was given, so the game's default scene is
        // not mistaken for the user's choice.
        viewerWindow.scene = gameScene->count() > 0 ? game.scene : "";
        // The game's flags that the viewer shares are copied one by one; another shared flag needs
        // its own line here to have an effect.
        viewerWindow.frames = game.frames;
        viewerWindow.screenshot = game.screenshot;
        viewerWindow.screenshotsAt = game.screenshotsAt;
        viewerWindow.windowSize = game.windowSize;
        viewerWindow.uncapped = game.uncapped;
        return kt::RunViewerWindow(viewerWindow);
    }
    return kt::RunGame(game);
}
