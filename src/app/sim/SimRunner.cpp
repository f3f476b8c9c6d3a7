#include "app/sim/SimRunner.h"

#include "app/sim/SimScript.h"
#include "app/sim/SimTrace.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "game/skater/PlayerMainController.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace kt {

namespace {

// A temporary data folder that is removed with the run.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kickturn-sim-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) path_ = made;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Sets an editor field from the script, through the same registry and checks as the scene loader.
Status ApplyFieldSet(const SimFieldSet& set, const JsonSource& source) {
    const Json& value = source.root().at(Json::json_pointer(set.pointer));
    GameObject* object = Engine::Current().world().Find(set.objectPath);
    if (!object) return LoadError{source.Where(set.pointer) + ": no object '" + set.objectPath + "' in the scene"};
    const TypeInfo* type = TypeRegistry::Global().Find(set.component);
    Component* component = nullptr;
    if (type)
        for (const auto& c : object->components())
            if (c->typeInfo() && c->typeInfo()->IsA(*type)) {
                component = c.get();
                break;
            }
    if (!component)
        return LoadError{source.Where(set.pointer) + ": object '" + set.objectPath + "' has no component '" +
                         set.component + "'"};
    const TypeInfo* owner = nullptr;
    const FieldInfo* field = component->typeInfo()->FindField(set.field, &owner);
    FieldReader reader(source);
    reader.SetPointer(set.pointer);
    reader.SetSubject("object '" + set.objectPath + "' component '" + set.component + "' field '" + set.field + "'");
    if (!field) {
        reader.Fail("unknown field");
        return LoadError{*reader.error()};
    }
    if (!field->read(owner->fromComponent(component), value, reader)) return LoadError{*reader.error()};
    // References in a value resolve against the live scene.
    for (PendingReference& ref : reader.pending()) {
        GameObject* target = Engine::Current().world().Find(ref.path);
        Object* picked = target ? ref.pick(*target) : nullptr;
        if (!picked) return LoadError{ref.where + ": no " + ref.wanted + " at '" + ref.path + "'"};
        ref.assign(picked);
    }
    component->OnValidate();
    return Success();
}

void WriteSetting(SettingsStore& settings, const std::string& key, const Json& value) {
    if (value.is_number_integer()) settings.SetInt(key, value.get<int>());
    else if (value.is_number()) settings.SetFloat(key, value.get<float>());
    else settings.SetString(key, value.get<std::string>());
}

} // namespace

int RunSim(const SimOptions& options) {
    std::ofstream file;
    std::ostream* traceOut = nullptr;
    if (options.trace == "-") {
        traceOut = &std::cout;
    } else if (!options.trace.empty()) {
        file.open(options.trace, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::fprintf(stderr, "%s: cannot write the trace\n", options.trace.c_str());
            return 1;
        }
        traceOut = &file;
    }
    std::FILE* summaryOut = options.trace == "-" ? stderr : stdout;

    TempDir temp;
    EngineOptions engineOptions;
    engineOptions.dataDir = options.dataDir.empty() ? temp.path() : options.dataDir;
    if (engineOptions.dataDir.empty()) {
        std::fprintf(stderr, "cannot make a temporary data folder\n");
        return 1;
    }

    SimTrace trace(traceOut);
    int exitCode = 0;
    {
        Engine engine(engineOptions);
        // Declared after the engine, so removed before it: the teardown of the scene is not part of the ride.
        auto logSink = trace.MakeLogSink();
        Log::AddSink(logSink);
        struct SinkGuard {
            LogSink* sink;
            ~SinkGuard() { Log::RemoveSink(sink); }
        } guard{logSink.get()};
        InputSystem& input = engine.Service<InputSystem>();
        auto script = LoadSimScript(options.script, input.actionMap());
        if (!script) {
            std::fprintf(stderr, "%s\n", script.error().message.c_str());
            return 2;
        }
        for (const auto& [key, value] : script.value().settings.items()) WriteSetting(engine.settings(), key, value);

        trace.Attach();
        if (Status loaded = engine.scenes().LoadNow(options.scene); !loaded) {
            std::fprintf(stderr, "%s\n", loaded.error().message.c_str());
            trace.Detach();
            return 2;
        }

        ScriptedDevice& device = Input::GetScriptedDevice();
        FrameInput previous;
        for (const SimSegment& segment : script.value().segments) {
            for (int tick = 0; tick < segment.ticks; ++tick) {
                const bool first = tick == 0;
                if (first)
                    for (const SimFieldSet& set : segment.set)
                        if (Status s = ApplyFieldSet(set, script.value().source); !s) {
                            std::fprintf(stderr, "%s\n", s.error().message.c_str());
                            exitCode = 2;
                            break;
                        }
                if (exitCode != 0) break;
                FrameInput frame = SimScript::FrameOf(segment, first, previous);
                device.SetFrame(frame);
                previous = std::move(frame);
                engine.Frame(segment.dt);
                trace.WriteRider();
                trace.NextFrame();
            }
            if (exitCode != 0) break;
        }
        trace.Detach();
    }
    const std::string summary = trace.Summary();
    std::fprintf(summaryOut, "%s\n", summary.c_str());
    if (traceOut) traceOut->flush();
    return exitCode;
}

} // namespace kt
