/*
 * Switches between scenes and instantiates templates, both read from JSON and built by
 * SceneBuilder. A requested scene is first resolved to a Target; LoadNow switches to it at once,
 * while LoadScene leaves it in pending_ and LoadSceneAsync queues an operation in loads_, and both
 * of these wait for SwitchIfReady. All three routes end in Switch, which builds the new objects,
 * destroys the old ones and then awakens the new. Parsed templates stay in templates_, shared by
 * scene builds and the Instantiate functions.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/Template.h"
#include "engine/services/Log.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace kt {

namespace {
// "Park" is a name; "Park.json" and "levels/Park" are paths. The length test must come first: for
// a shorter string, size() - 5 would wrap around and substr would throw.
bool IsFilePath(std::string_view s) {
    return s.find('/') != std::string_view::npos || (s.size() > 5 && s.substr(s.size() - 5) == ".json");
}
} // namespace

// A bad build list does not stop construction: the error is logged and kept in buildListStatus_,
// and scenes can still be loaded by name.
SceneManager::SceneManager(EngineContext& engine) : engine_(engine) {
    const std::string path = engine_.ContentPath("build.json");
    if (!std::filesystem::exists(path)) return;
    auto source = JsonSource::Load(path, engine_.ContentDisplayPath("build.json"));
    if (!source) {
        buildListStatus_ = source.error();
        Log::Error(source.error().message);
        return;
    }
    const Json& root = source.value().root();
    // The order of the tests matters: on a const Json, operator[] may only be used with a key that
    // exists.
    if (!root.is_object() || !root.contains("scenes") || !root["scenes"].is_array()) {
        buildListStatus_ = LoadError{source.value().Where("") + ": expected {\"scenes\": [names]}"};
        Log::Error(buildListStatus_.error().message);
        return;
    }
    for (size_t i = 0; i < root["scenes"].size(); ++i) {
        const Json& name = root["scenes"][i];
        if (!name.is_string()) {
            buildListStatus_ = LoadError{source.value().Where("/scenes/" + std::to_string(i)) +
                                         ": expected a scene name, got " + JsonTypeName(name)};
            Log::Error(buildListStatus_.error().message);
            // The list is all or nothing: for ["Park", 3], "Park" has already been added and is
            // dropped again.
            buildList_.clear();
            return;
        }
        buildList_.push_back(name.get<std::string>());
    }
}

SceneManager::~SceneManager() = default;

// A name listed twice gives its first index; one not listed, such as a scene opened by path, gives
// -1.
int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return static_cast<int>(i);
    return -1;
}

// Works on the text alone, so a file that does not exist shows only when it is loaded.
// "levels/Park.json" gives the name "Park" and is opened exactly as written; "Park" becomes
// scenes/Park.json under the content folder.
std::optional<SceneManager::Target> SceneManager::Locate(std::string_view nameOrFile) const {
    if (nameOrFile.empty()) return std::nullopt;
    if (IsFilePath(nameOrFile)) {
        const std::filesystem::path file(nameOrFile);
        return Target{file.stem().string(), std::string(nameOrFile), std::string(nameOrFile)};
    }
    const std::string relative = "scenes/" + std::string(nameOrFile) + ".json";
    return Target{std::string(nameOrFile), engine_.ContentPath(relative),
                  engine_.ContentDisplayPath(relative)};
}

std::optional<SceneManager::Target> SceneManager::LocateIndex(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) return std::nullopt;
    return Locate(buildList_[static_cast<size_t>(buildIndex)]);
}

// The returned pointer belongs to templates_ and stays valid while this manager lives: entries are
// not removed, and the unique_ptr keeps each source in place as the map grows. A failed load is
// not remembered, so the next call tries the file again.
Result<const JsonSource*> SceneManager::GetTemplate(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    const std::string relative = IsFilePath(name) ? name : "templates/" + name + ".json";
    const std::string file = IsFilePath(name) ? name : engine_.ContentPath(relative);
    auto source = JsonSource::Load(file, IsFilePath(name) ? name : engine_.ContentDisplayPath(relative));
    if (!source) return source.error();
    auto stored = std::make_unique<JsonSource>(std::move(source).value());
    const JsonSource* raw = stored.get();
    templates_[name] = std::move(stored);
    return raw;
}

// Building comes first because it is the step that can fail; on an error the current scene has not
// been touched.
Status SceneManager::Switch(const Target& target, const JsonSource& source) {
    auto built = SceneBuilder::Build(source, [this](const std::string& name) { return GetTemplate(name); });
    if (!built) return built.error();
    World& world = engine_.world();
    std::vector<GameObject*> old;
    // Old and new objects exist side by side here, so the new roots must be left out or the switch
    // would destroy what it just built. Persistent roots stay too.
    for (GameObject* root : world.RootObjects())
        if (!root->isPersistent() && std::find(built.value().roots.begin(), built.value().roots.end(),
                                               root) == built.value().roots.end())
            old.push_back(root);
    world.DestroyNow(old);
    // Set before Awaken, so that an Awake asking for the active scene gets the new one.
    activeName_ = target.name;
    activeIndex_ = BuildIndexOf(target.name);
    SceneBuilder::Awaken(built.value());
    sceneLoaded().Invoke(activeName_, activeIndex_);
    return Success();
}

// Loads and switches within the call and leaves pending_ alone, so an earlier LoadScene request
// still takes effect at the next SwitchIfReady.
Status SceneManager::LoadNow(std::string_view nameOrFile) {
    const auto target = Locate(nameOrFile);
    if (!target) return LoadError{"no scene named '" + std::string(nameOrFile) + "'"};
    auto source = JsonSource::Load(target->file, target->display);
    if (!source) return source.error();
    return Switch(*target, source.value());
}

// Only records the request; the file is opened in SwitchIfReady. Of several calls in one frame the
// last one counts, and an empty name also clears an earlier request.
void SceneManager::LoadScene(std::string_view name) {
    SceneManager& self = EngineContext::Current().scenes();
    self.pending_ = self.Locate(name);
    if (!self.pending_) Log::Error("no scene named '", name, "'");
}

void SceneManager::LoadScene(int buildIndex) {
    SceneManager& self = EngineContext::Current().scenes();
    self.pending_ = self.LocateIndex(buildIndex);
    if (!self.pending_) Log::Error("no scene at build index ", buildIndex);
}

// The result is never null: without a target the caller gets an operation already done and failed,
// which does not enter loads_. Otherwise loads_ shares ownership, so the load goes on even if the
// caller drops its pointer.
std::shared_ptr<AsyncOperation> SceneManager::StartAsync(std::optional<Target> target,
                                                         std::string requested) {
    auto op = std::make_shared<AsyncOperation>();
    if (!target) {
        Log::Error("no scene ", requested);
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    op->scene_ = target->name;
    op->file_ = target->file;
    op->display_ = target->display;
    loads_.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    SceneManager& self = EngineContext::Current().scenes();
    return self.StartAsync(self.Locate(name), "named '" + std::string(name) + "'");
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    SceneManager& self = EngineContext::Current().scenes();
    return self.StartAsync(self.LocateIndex(buildIndex), "at build index " + std::to_string(buildIndex));
}

std::string SceneManager::GetActiveSceneName() { return EngineContext::Current().scenes().activeName_; }

int SceneManager::GetActiveSceneBuildIndex() { return EngineContext::Current().scenes().activeIndex_; }

// One event for the whole process, created on first use; handlers are not tied to the lifetime of
// a SceneManager.
Event<std::string, int>& SceneManager::sceneLoaded() {
    static Event<std::string, int> event;
    return event;
}

// Moves each background load on by one stage, then performs at most one switch. A pending
// LoadScene goes first, and a ready operation then waits at 0.9 for a later call.
void SceneManager::SwitchIfReady() {
    // Background loads: one stage per frame (read and parse, check, then the switch).
    std::optional<std::shared_ptr<AsyncOperation>> ready;
    // No switch happens inside this loop: Awake code or a sceneLoaded handler may call
    // LoadSceneAsync, which appends to loads_ and would invalidate the iteration.
    for (auto& op : loads_) {
        if (op->done_) continue;
        if (op->stage_ == 0) {
            auto source = JsonSource::Load(op->file_, op->display_);
            if (!source) {
                Log::Error(source.error().message);
                op->failed_ = true;
                op->done_ = true;
                continue;
            }
            op->source_ = std::move(source).value();
            op->stage_ = 1;
            op->progress_ = 0.5f;
        } else if (op->stage_ == 1) {
            // Only the progress moves here, so an operation needs at least three calls: 0.5, 0.9,
            // then the switch.
            op->stage_ = 2;
            op->progress_ = 0.9f;
        } else if (op->stage_ == 2 && op->allowSceneActivation && !ready && !pending_) {
            ready = op;
        }
    }
    if (pending_) {
        const Target target = *pending_;
        // Cleared before the switch, so that a LoadScene made by the new scene's Awake is kept for
        // the next call instead of being wiped.
        pending_.reset();
        auto source = JsonSource::Load(target.file, target.display);
        if (!source)
            Log::Error(source.error().message);
        else if (Status s = Switch(target, source.value()); !s)
            Log::Error(s.error().message);
    } else if (ready) {
        // `ready` holds its own shared_ptr, so this reference survives a reallocation of loads_
        // during the switch.
        AsyncOperation& op = **ready;
        const Target target{op.scene_, op.file_, op.source_->name()};
        if (Status s = Switch(target, *op.source_); !s) {
            Log::Error(s.error().message);
            op.failed_ = true;
        } else {
            op.progress_ = 1.0f;
        }
        op.done_ = true;
        // The caller may hold the operation for long, so the parsed file is released now.
        op.source_.reset();
    }
    // Drops failed and finished operations alike; callers still see the outcome through their own
    // pointers.
    std::erase_if(loads_, [](const auto& op) { return op->done_; });
}

// Templates.

namespace {
// Builds a template's hierarchy under `parent`, not yet awake.
Result<BuiltObjects> BuildTemplate(const TemplateRef& templ, Transform* parent) {
    SceneManager& scenes = EngineContext::Current().scenes();
    auto source = scenes.GetTemplate(templ.name);
    if (!source) return source.error();
    const Json& root = source.value()->root();
    // Exactly one root is required because the callers hand back a single object.
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array() ||
        root["objects"].size() != 1)
        return LoadError{source.value()->name() + ": a template must have exactly one top-level object"};
    return SceneBuilder::Build(
        *source.value(), [&](const std::string& name) { return scenes.GetTemplate(name); }, parent,
        templ.name);
}
} // namespace

// The pose is applied between building and awakening, so Awake already sees the final position. It
// replaces the root's pose from the file.
Result<GameObject*> TryInstantiate(const TemplateRef& templ, const glm::vec3& position,
                                   const glm::quat& rotation, Transform* parent) {
    auto built = BuildTemplate(templ, parent);
    if (!built) return built.error();
    // `all` is in hierarchy order, so its first entry is the template's single root.
    GameObject* object = built.value().all.front();
    object->transform().SetPositionAndRotation(position, rotation);
    SceneBuilder::Awaken(built.value());
    return object;
}

GameObject* Instantiate(const TemplateRef& templ, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    auto object = TryInstantiate(templ, position, rotation, parent);
    if (!object) {
        Log::Error(object.error().message);
        return nullptr;
    }
    return object.value();
}

// Sets no pose, so the root keeps the one from its file, local to `parent`.
GameObject* Instantiate(const TemplateRef& templ, Transform* parent) {
    auto built = BuildTemplate(templ, parent);
    if (!built) {
        Log::Error(built.error().message);
        return nullptr;
    }
    SceneBuilder::Awaken(built.value());
    return built.value().all.front();
}

} // namespace kt
