#include "app/game/PadScript.h"

#include "engine/platform/VirtualPad.h"
#include "engine/scene/JsonSource.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kt {

Result<PadScript> PadScript::Load(const std::string& path) {
    auto loaded = JsonSource::Load(path);
    if (!loaded) return loaded.error();
    const JsonSource& source = loaded.value();
    const Json& root = source.root();
    auto fail = [&](const std::string& pointer, const std::string& problem) {
        return LoadError{source.Where(pointer) + ": " + problem};
    };
    if (!root.is_object() || !root.contains("events") || !root["events"].is_array())
        return fail("", "expected {\"events\": [...]}");
    PadScript script;
    const Json& events = root["events"];
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string at = "/events/" + std::to_string(i);
        const Json& e = events[i];
        if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_integer() ||
            e["frame"].get<long long>() < 0)
            return fail(at, "expected an event with a \"frame\" (a whole number >= 0)");
        PadEvent event;
        event.frame = e["frame"].get<long long>();
        if (e.contains("button") && e["button"].is_string() && e.contains("down") && e["down"].is_boolean()) {
            const auto button = PadButtonFromName(e["button"].get<std::string>());
            if (!button) return fail(at + "/button", "unknown pad button");
            event.button = *button;
            event.down = e["down"].get<bool>();
        } else if (e.contains("axis") && e["axis"].is_string() && e.contains("value") &&
                   e["value"].is_number()) {
            const auto axis = PadAxisFromName(e["axis"].get<std::string>());
            if (!axis) return fail(at + "/axis", "unknown pad axis");
            event.isAxis = true;
            event.axis = *axis;
            event.value = e["value"].get<float>();
        } else {
            return fail(at, "expected {\"button\", \"down\"} or {\"axis\", \"value\"}");
        }
        script.events.push_back(event);
    }
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const PadEvent& a, const PadEvent& b) { return a.frame < b.frame; });
    return script;
}

void PadScript::Apply(long long frame, VirtualPad& pad) {
    for (; next_ < events.size() && events[next_].frame <= frame; ++next_) {
        const PadEvent& e = events[next_];
        if (e.isAxis)
            pad.SetAxis(e.axis, e.value);
        else
            pad.SetButton(e.button, e.down);
    }
}

} // namespace kt
