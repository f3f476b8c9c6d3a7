// kickturn: the game's executable.
//
//   kickturn [demo] [--frames N] [--data-dir DIR]   plays the engine demo scene headless
//   kickturn sim --scene NAME_OR_FILE --input SCRIPT.json [--trace FILE|-] [--data-dir DIR]
//                                                   plays a scripted ride headless and traces it
#include "app/sim/SimRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

namespace {

// Runs the demo scene for a number of 1/60 s frames and prints what happened.
int RunDemo(int frames, const std::string& dataDir) {
    kt::Log::AddSink(std::make_shared<kt::ConsoleLogSink>());
    kt::EngineOptions options;
    options.dataDir = dataDir;
    kt::Engine engine(options);
    if (kt::Status s = engine.scenes().LoadNow("Demo"); !s) {
        std::fprintf(stderr, "%s\n", s.error().message.c_str());
        return 2;
    }
    std::printf("Kickturn engine demo: scene '%s', %zu objects\n", kt::SceneManager::GetActiveSceneName().c_str(),
                engine.world().objects().size());
    engine.RunFrames(frames, 1.0 / 60.0);
    if (kt::GameObject* spinner = engine.world().Find("Spinner")) {
        const float heading = kt::DeltaAngle(0.0f, kt::EulerAngles(spinner->transform().rotation()).y);
        std::printf("after %lld frames (%.2f s of game time, %lld fixed steps): the spinner heads %+.1f degrees\n",
                    kt::Time::frameCount(), kt::Time::time(), engine.time().fixedStepCount, heading);
    }
    std::printf("objects alive at the end: %zu\n", engine.world().objects().size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // keep printed lines in order with the log on stderr
    CLI::App app{"Kickturn, a skateboarding game"};
    int frames = 180;
    std::string dataDir;
    app.add_option("--frames", frames, "frames to run the demo for")->check(CLI::PositiveNumber);
    app.add_option("--data-dir", dataDir, "folder of the settings store");
    CLI::App* demo = app.add_subcommand("demo", "play the engine demo scene headless");
    demo->add_option("--frames", frames, "frames to run")->check(CLI::PositiveNumber);
    demo->add_option("--data-dir", dataDir, "folder of the settings store");
    kt::SimOptions sim;
    CLI::App* simCommand = app.add_subcommand("sim", "play a scripted ride headless and write its trace");
    simCommand->add_option("--scene", sim.scene, "scene name or file")->required();
    simCommand->add_option("--input", sim.script, "the ride script (JSON)")->required();
    simCommand->add_option("--trace", sim.trace, "trace file, or - for standard output");
    simCommand->add_option("--data-dir", sim.dataDir, "settings folder (default: a fresh temporary one)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Usage errors exit 2, like a bad script.
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (*simCommand) return kt::RunSim(sim);
    return RunDemo(frames, dataDir);
}
