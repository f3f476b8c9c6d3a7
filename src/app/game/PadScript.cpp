/*
 * Turns a JSON list of pad events into a queue ordered by frame and plays it into a virtual pad.
 * Load reads the file and hands it to Parse, which stops at the first problem and returns that
 * error instead of a partial script. Apply then walks the sorted list with a cursor that only
 * moves forward, so a script plays through once.
 */
#include "app/game/PadScript.h"

#include "engine/platform/VirtualPad.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/JsonSource.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kt {

Result<PadScript> PadScript::Load(const std::string& path) {
    auto source = JsonSource::Load(path);
    if (!source) return source.error();
    return Parse(source.value());
}

Result<PadScript> PadScript::Parse(const JsonSource& source) {
    static const FieldRange kFrames{0.0, 1e9, ""};
    static const FieldRange kAxis{-1.0, 1.0, ""};
    FieldReader r(source);
    const Json& root = source.root();
    const Json* events = nullptr;
    if (!r.Object(root, {"events"}) || !(events = r.Required(root, "events"))) return r.Error();
    FieldReader::Scope inEvents(r, "events", "");
    if (FieldReader::Subject field(r, "field 'events'"); !r.List(*events)) return r.Error();
    PadScript script;
    for (size_t i = 0; i < events->size(); ++i) {
        FieldReader::Scope at(r, std::to_string(i), "");
        FieldReader::Subject subject(r, "event " + std::to_string(i));
        const Json& e = (*events)[i];
        if (!r.Object(e, {"frame", "button", "down", "axis", "value"})) return r.Error();
        PadEvent event;
        const Json* frame = r.Required(e, "frame");
        const bool isButton = e.contains("button");
        if (!frame) return r.Error();
        // Both sides are equal when the event has both keys or neither: {"frame": 3} gives false
        // == false and is refused. Past this point exactly one of the two exists, which the lookup
        // e[nameKey] below relies on.
        if (isButton == e.contains("axis")) {
            r.Fail("expected a \"button\" with \"down\" or an \"axis\" with \"value\"");
            return r.Error();
        }
        const char* nameKey = isButton ? "button" : "axis";
        const Json* setting = r.Required(e, isButton ? "down" : "value");
        if (!setting) return r.Error();
        int frameNumber = 0;
        std::string name;
        {
            // The block ends this scope and subject before the name's begin, so the next field's
            // subject is built on "event 2" again and not on "event 2 field 'frame'".
            FieldReader::Scope frameAt(r, "frame", "");
            FieldReader::Subject field(r, r.subject() + " field 'frame'");
            // The range's upper end of 1e9 fits the int that is filled here; the event's own frame
            // is wider.
            if (!r.Int(*frame, frameNumber, &kFrames)) return r.Error();
        }
        {
            FieldReader::Scope nameAt(r, nameKey, "");
            FieldReader::Subject field(r, r.subject() + " field '" + nameKey + "'");
            if (!r.Name(e[nameKey], name)) return r.Error();
            if (isButton) {
                const auto button = PadButtonFromName(name);
                if (!button) return (r.Fail("unknown pad button '" + name + "'"), r.Error());
                event.button = *button;
            } else {
                const auto axis = PadAxisFromName(name);
                if (!axis) return (r.Fail("unknown pad axis '" + name + "'"), r.Error());
                event.axis = *axis;
            }
        }
        FieldReader::Scope settingAt(r, isButton ? "down" : "value", "");
        FieldReader::Subject field(r, r.subject() + (isButton ? " field 'down'" : " field 'value'"));
        // Only the setting that belongs to the event's kind is filled; the other keeps its default
        // and Apply does not read it.
        if (isButton ? !r.Bool(*setting, event.down) : !r.Float(*setting, event.value, &kAxis))
            return r.Error();
        event.frame = frameNumber;
        event.isAxis = !isButton;
        script.events.push_back(event);
    }
    // Events may be listed in any frame order. Those of one frame keep their order in the file, so
    // a press and a release of one button both at frame 30 end as the file's later one says.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const PadEvent& a, const PadEvent& b) { return a.frame < b.frame; });
    return script;
}

// Takes everything due up to `frame`, not just that frame's events: with events at 30 and 34, a
// first call for 40 applies both in order. A later call for a lower frame does nothing.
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
