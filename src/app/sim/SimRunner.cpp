#include "app/sim/SimRunner.h"

#include "app/sim/ScriptPlayer.h"
#include "app/sim/SimScript.h"
#include "app/sim/SimTrace.h"
#include "app/sim/TempDir.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"

#include <cstdio>
#include <memory>

namespace kt {

int RunSim(const SimOptions& options) {
    TraceOutput output;
    if (std::string error; !output.Open(options.trace, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::FILE* summaryOut = output.toStandardOutput() ? stderr : stdout;

    TempDir temp;
    EngineOptions engineOptions;
    engineOptions.dataDir = options.dataDir.empty() ? temp.path() : options.dataDir;
    if (engineOptions.dataDir.empty()) {
        std::fprintf(stderr, "cannot make a temporary data folder\n");
        return 1;
    }

    SimTrace trace(output.stream());
    int exitCode = 0;
    {
        Engine engine(engineOptions);
        // Made after the engine, so removed before it: the teardown of the scene is not part of the ride.
        ScopedLogSink logSink(trace.MakeLogSink());
        InputSystem& input = engine.Service<InputSystem>();
        auto script = LoadSimScript(options.script, input.actionMap());
        if (!script) {
            std::fprintf(stderr, "%s\n", script.error().message.c_str());
            return 2;
        }
        ScriptPlayer player(script.value());
        player.WriteSettings(engine.settings());

        trace.Attach();
        if (Status loaded = engine.scenes().LoadNow(options.scene); !loaded) {
            std::fprintf(stderr, "%s\n", loaded.error().message.c_str());
            trace.Detach();
            return 2;
        }

        ScriptedDevice& device = Input::GetScriptedDevice();
        while (!player.done()) {
            Result<double> dt = player.Next(device);
            if (!dt) {
                std::fprintf(stderr, "%s\n", dt.error().message.c_str());
                exitCode = 2;
                break;
            }
            engine.Frame(dt.value());
            trace.WriteRider();
            trace.NextFrame();
        }
        trace.Detach();
    }
    const std::string summary = trace.Summary();
    std::fprintf(summaryOut, "%s\n", summary.c_str());
    output.Flush();
    return exitCode;
}

} // namespace kt
