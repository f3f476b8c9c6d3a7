/*
 * Records each attempt at a level as a replay and hands it to a store. A scene load prepares next_
 * and sets switched_, and the frame hook makes it current_ once the switching frame is recorded.
 * The calls are expected in the order BeforeLoad, Loaded, Frame after each frame, and Finished. An
 * attempt ends at the next scene load or at the end of the ride, whether or not the level was
 * completed.
 */
#include "app/replay/AttemptReplays.h"

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Random.h"
#include "game/flow/CheckLC.h"
#include "game/replay/ReplayLibrary.h"
#include "game/skater/PlayerMainController.h"
#include "game/ui/PageAnimHandler.h"

#include <cstdio>
#include <filesystem>

namespace kt {

namespace {

// A missing counter or page counts as not shown.
bool PageShown(const Ref<CheckLC>& counter) {
    const CheckLC* lc = counter.Get();
    const PageAnimHandler* page = lc ? lc->LC.Get() : nullptr;
    return page && page->gameObject().activeInHierarchy();
}

// Sixteen hex digits and the terminator fill the 17 characters: 255 becomes "00000000000000ff". As
// text, all 64 bits survive JSON readers that keep numbers as doubles.
std::string Word(uint64_t word) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(word));
    return text;
}

} // namespace

// The listener holds a pointer to this object, so it must be gone before the object is.
AttemptReplays::~AttemptReplays() { StopListening(); }

void AttemptReplays::StopListening() {
    if (listening_) SceneManager::sceneLoaded().RemoveListener(*listening_);
    listening_.reset();
}

// Listens before the first load, so that the first scene's event is not missed.
void AttemptReplays::BeforeLoad(RideLoop& ride) {
    ride_ = &ride;
    store_ = std::make_unique<ReplayStore>((std::filesystem::path(ride.dataDir()) / kReplaysFolder).string());
    listening_ = SceneManager::sceneLoaded().AddListener(
        [this](std::string name, int buildIndex) { OnSceneLoaded(name, buildIndex); });
}

void AttemptReplays::OnSceneLoaded(const std::string& name, int buildIndex) {
    // The event is every engine's: only this ride's scenes count.
    if (!ride_ || !EngineContext::HasCurrent() || &EngineContext::Current() != &ride_->engine()) return;
    // Set for menus too, so that leaving a level ends its attempt. If two scenes load within one
    // frame, the later one replaces what the earlier prepared.
    switched_ = true;
    next_.reset();
    // A level: a scene of the build list with a rider (the tutorial and the levels, not the menus).
    if (buildIndex < 0 || !FindObjectOfType<PlayerMainController>(true)) return;
    Attempt& attempt = next_.emplace();
    attempt.scene = name;
    attempt.counter = Ref<CheckLC>(FindObjectOfType<CheckLC>(true));
    // A page already visible at the load must not count as a completion; Frame checks this flag.
    attempt.pageShown = PageShown(attempt.counter);
    attempt.kept.scene = name;
    std::string content = ride_->engine().ContentPath("");
    if (!content.empty() && content.back() == '/') content.pop_back();
    attempt.kept.contentDir = std::move(content);
    attempt.kept.input.ReadSettings(ride_->engine().settings());
    StampStart(attempt);
}

void AttemptReplays::StampStart(Attempt& attempt) const {
    const TimeState& t = Time::state();
    attempt.startTime = t.time;
    nlohmann::ordered_json clocks;
    clocks["time"] = t.time;
    clocks["unscaledTime"] = t.unscaledTime;
    clocks["realtime"] = t.realtimeSinceStartup;
    clocks["fixedTime"] = t.fixedTime;
    clocks["accumulator"] = t.accumulator;
    clocks["timeScale"] = t.timeScale;
    clocks["fixedDeltaTime"] = t.fixedDeltaTime;
    clocks["maximumDeltaTime"] = t.maximumDeltaTime;
    clocks["frameCount"] = t.frameCount;
    clocks["fixedStepCount"] = t.fixedStepCount;
    nlohmann::ordered_json random = nlohmann::ordered_json::array();
    for (uint64_t word : Random::GetState())
        random.push_back(Word(word));
    attempt.kept.start = {{"clocks", clocks}, {"random", random}};
}

void AttemptReplays::Loaded(RideLoop&) {
    // The first scene's attempt starts with the ride, from the clocks and stream the ride starts with
    // (a replayed attempt restores its own after the load).
    if (next_) StampStart(*next_);
    // Moving from an optional leaves it engaged with a moved-from value, hence the reset after it.
    // Clearing switched_ keeps the first frame from ending the attempt just begun.
    current_ = std::move(next_);
    next_.reset();
    switched_ = false;
}

void AttemptReplays::Frame(RideLoop&, double dt, const FrameInput& input,
                           const std::vector<UiSystem::Step>& steps, const std::vector<Key>& keys) {
    // The frame that switched scenes ran in the scene before: it ends that attempt.
    if (current_) {
        Attempt& a = *current_;
        a.kept.input.AddFrame(dt, input, steps, keys);
        ++a.kept.frames;
        // Only the first appearance of the page counts. An attempt started at 2.0 whose page
        // appears at 47.5 is kept with 45.5 seconds, however long the page then stays open.
        if (!a.kept.completed && !a.pageShown && PageShown(a.counter)) {
            a.kept.completed = true;
            a.kept.seconds = Time::state().time - a.startTime;
        }
    }
    if (switched_) {
        EndAttempt();
        current_ = std::move(next_);
        next_.reset();
        switched_ = false;
    }
}

void AttemptReplays::EndAttempt() {
    if (!current_) return;
    Attempt& a = *current_;
    // An attempt left unfinished gets the time up to its end instead.
    if (!a.kept.completed) a.kept.seconds = Time::state().time - a.startTime;
    store_->Keep(std::move(a.kept));
    current_.reset();
}

void AttemptReplays::Finished(RideLoop&) {
    // No load may prepare a new attempt once the last is closed, and the flush follows so that it
    // covers that last one. Without a BeforeLoad there is no store to flush.
    StopListening();
    EndAttempt();
    if (store_) store_->Flush();
}

} // namespace kt
