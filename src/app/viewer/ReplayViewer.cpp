/*
 * Plays a ride script through a RideLoop that is thrown away and rebuilt on each seek. Open
 * settles the scene and must come before SeekTo, which makes the ride, fills the frame times the
 * first time and steps to the target. Advance then runs frames as the clock allows, StepOne one at
 * a time. Failures go through Fail, which keeps the first non-zero exit code and returns false for
 * the caller to hand on.
 */
#include "app/viewer/ReplayViewer.h"

#include "engine/runtime/Engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace kt {

Result<std::string> ReplaySceneOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return LoadError{file + ": cannot read the replay"};
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) return LoadError{file + ": not a JSON object"};
    const auto replay = root.find("replay");
    if (replay == root.end() || !replay->is_object())
        return LoadError{file + ": no \"replay\" object naming its scene (give --scene for a plain script)"};
    const auto scene = replay->find("scene");
    if (scene == replay->end() || !scene->is_string() || scene->get<std::string>().empty())
        return LoadError{file + ": \"replay\".scene: expected the scene's name"};
    return scene->get<std::string>();
}

ReplayViewer::ReplayViewer(ViewerOptions options) : options_(std::move(options)) {}

ReplayViewer::~ReplayViewer() { Close(); }

void ReplayViewer::Close() { ride_.reset(); }

bool ReplayViewer::Fail(int exitCode) {
    if (exitCode_ == 0) exitCode_ = exitCode;
    return false;
}

bool ReplayViewer::Open() {
    // A scene given in the options wins and the file is then not read here, so a plain script
    // without a "replay" object can be used.
    scene_ = options_.scene;
    if (scene_.empty()) {
        Result<std::string> scene = ReplaySceneOf(options_.file);
        if (!scene) {
            std::fprintf(stderr, "%s\n", scene.error().message.c_str());
            return Fail(2);
        }
        scene_ = scene.value();
    }
    return true;
}

bool ReplayViewer::SeekTo(long long target) {
    // The old ride goes first: its engine (and whatever it drew with) before the new one is made.
    ride_.reset();
    RideOptions options;
    options.scene = scene_;
    options.script = options_.file;
    options.dataDir = options_.dataDir;
    options.watching = true;
    ride_ = std::make_unique<RideLoop>(options);
    if (!ride_->CheckOutputs() || !ride_->Start()) return Fail(ride_->Finish());
    // Filled from the first ride and kept for later ones. Until then totalFrames() is 0, so the
    // target can only be clamped after this. Three ticks of 0.5 s give the starts 0, 0.5, 1 and
    // 1.5.
    if (frameTimes_.empty()) {
        for (const SimSegment& segment : ride_->script()->segments)
            frameTimes_.insert(frameTimes_.end(), static_cast<size_t>(std::max(0, segment.ticks)),
                               segment.dt);
        startOf_.assign(1, 0.0);
        for (double dt : frameTimes_)
            startOf_.push_back(startOf_.back() + dt);
    }
    if (starting) starting(ride_->engine());
    if (!ride_->Load()) return Fail(ride_->Finish());
    if (loaded) loaded(ride_->engine());
    target = std::clamp(target, 0LL, totalFrames());
    while (ride_->frame() < target && ride_->Continues())
        if (!ride_->Step(0.0)) return Fail(ride_->Finish());
    clock_.Reset();
    if (ready) ready(ride_->engine());
    return true;
}

bool ReplayViewer::SkipSeconds(double seconds) {
    const double wanted = this->seconds() + seconds;
    // The tolerance absorbs rounding in the summed times: with frames of 1/60 s, 5 s on from frame
    // 60 is frame 360, not 361. Past the end the search gives totalFrames() + 1, which the min
    // brings back.
    const auto at = std::lower_bound(startOf_.begin(), startOf_.end(), wanted - 1e-9);
    return SeekTo(std::min<long long>(at - startOf_.begin(), totalFrames()));
}

bool ReplayViewer::StepOne() {
    // Having nothing to run is not a failure, so a loop over StepOne must test Continues() itself
    // to end.
    if (!ride_ || !ride_->Continues()) return true;
    if (!ride_->Step(0.0)) return Fail(ride_->Finish());
    return true;
}

bool ReplayViewer::Advance(double realSeconds) {
    clock_.Pass(realSeconds);
    // TakeFrame comes last because it pays for the frame, and the test before it keeps the index
    // in range. At 2x, 1/60 s of real time runs two frames of 1/60 s.
    while (ride_ && ride_->Continues() && frame() < totalFrames() &&
           clock_.TakeFrame(frameTimes_[static_cast<size_t>(frame())]))
        if (!StepOne()) return false;
    // At the end the ride holds its last frame, paused.
    if (atEnd() && !clock_.paused()) clock_.SetPaused(true);
    return true;
}

long long ReplayViewer::frame() const { return ride_ ? ride_->frame() : 0; }

double ReplayViewer::seconds() const {
    const long long f = std::clamp(frame(), 0LL, totalFrames());
    return startOf_.empty() ? 0.0 : startOf_[static_cast<size_t>(f)];
}

double ReplayViewer::totalSeconds() const { return startOf_.empty() ? 0.0 : startOf_.back(); }

} // namespace kt
