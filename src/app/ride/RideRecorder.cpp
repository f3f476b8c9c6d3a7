#include "app/ride/RideRecorder.h"

#include "engine/services/SettingsStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace kt {

using Json = nlohmann::ordered_json;

void RideRecorder::ReadSettings(const SettingsStore& settings) {
    for (std::string_view key : kRideSettings) {
        if (!settings.HasKey(key)) continue;
        // The store does not say a value's type; a read of the wrong type gives the default, so two
        // reads with different defaults that agree have found the type.
        const std::string name(key);
        if (settings.GetInt(key, 0) == settings.GetInt(key, 1))
            settings_[name] = settings.GetInt(key);
        else if (settings.GetFloat(key, 0.0f) == settings.GetFloat(key, 1.0f))
            settings_[name] = settings.GetFloat(key);
        else
            settings_[name] = settings.GetString(key);
    }
}

void RideRecorder::AddFrame(double dt, const FrameInput& frame, const std::vector<UiSystem::Step>& steps,
                            const std::vector<Key>& keys) {
    ++frames_;
    const bool edges = !frame.pressedAndReleased.empty() || !frame.releasedAndPressed.empty();
    if (!segments_.empty() && !edges && steps.empty()) {
        Segment& last = segments_.back();
        if (last.dt == dt && last.input.held == frame.held && last.input.axes == frame.axes &&
            last.keys == keys) {
            ++last.ticks;
            return;
        }
    }
    segments_.push_back(Segment{1, dt, frame, steps, keys});
}

namespace {

// The window's steps always have a direction.
const char* DirectionName(int dx, int dy) {
    if (dx < 0) return "left";
    if (dx > 0) return "right";
    return dy > 0 ? "up" : "down";
}

// The interface steps as the script's fields: single fields where the steps are at most one of each in
// their order of play (click, navigate, submit, cancel), else a "ui" list.
void WriteSteps(const std::vector<UiSystem::Step>& steps, Json& j) {
    using Kind = UiSystem::Step::Kind;
    bool single = true;
    int last = -1;
    for (const UiSystem::Step& step : steps) {
        const int order = static_cast<int>(step.kind);
        single = single && order > last;
        last = order;
    }
    Json list = Json::array();
    for (const UiSystem::Step& step : steps) {
        Json one;
        switch (step.kind) {
        case Kind::Click: one["click"] = step.path; break;
        case Kind::Navigate: one["navigate"] = DirectionName(step.dx, step.dy); break;
        case Kind::Submit: one["submit"] = true; break;
        case Kind::Cancel: one["cancel"] = true; break;
        }
        if (single)
            j.update(one);
        else
            list.push_back(one);
    }
    if (!single) j["ui"] = list;
}

} // namespace

std::string RideRecorder::ToText() const {
    std::string text = "{\"settings\": " + settings_.dump() + ",\n \"segments\": [";
    for (size_t i = 0; i < segments_.size(); ++i) {
        const Segment& s = segments_[i];
        Json j;
        j["ticks"] = s.ticks;
        j["dt"] = s.dt;
        if (!s.input.held.empty()) j["hold"] = s.input.held;
        if (!s.input.axes.empty()) {
            Json axes = Json::object();
            for (const auto& [name, value] : s.input.axes)
                axes[name] = value;
            j["axes"] = axes;
        }
        // Both kinds of double edge are a press and a release within the frame; the held sets of this
        // frame and the one before tell the replay which came first.
        std::set<std::string> both(s.input.pressedAndReleased.begin(), s.input.pressedAndReleased.end());
        both.insert(s.input.releasedAndPressed.begin(), s.input.releasedAndPressed.end());
        if (!both.empty()) {
            j["pressed"] = both;
            j["released"] = both;
        }
        if (!s.keys.empty()) {
            Json keys = Json::array();
            for (Key key : s.keys)
                keys.push_back(std::string(KeyName(key)));
            j["keys"] = keys;
        }
        WriteSteps(s.steps, j);
        text += (i ? ",\n  " : "\n  ") + j.dump();
    }
    text += "\n ]}\n";
    return text;
}

Status RideRecorder::Save(const std::string& path) const {
    const std::string text = ToText();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    int error = file ? 0 : errno;
    // A full disk fails the write or the flush, not the open: each is checked, the first failure named.
    if (file && std::fwrite(text.data(), 1, text.size(), file) != text.size()) error = errno;
    if (file && std::fflush(file) != 0 && error == 0) error = errno;
    if (file && std::fclose(file) != 0 && error == 0) error = errno;
    if (error != 0) return LoadError{path + ": cannot write the recording (" + std::strerror(error) + ")"};
    return Success();
}

} // namespace kt
