/*
 * Turns device changes into action readings once per frame. Inject calls only queue events;
 * BeginFrame clears the old edges, drains the queue through Apply, lays scripted input over the
 * result, smooths the axes and commits the edges that fixed steps will later take. Apply changes
 * the stored device state, and Evaluate derives the actions from that state, the claims and the
 * script, so it must run after any of these change. The per-action arrays share the map's action
 * index, which is why SetActionMap rebuilds them together.
 */
#include "engine/input/InputSystem.h"

#include "engine/input/SdlDevices.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <cmath>

namespace kt {

namespace {

// Moves `value` towards `target` at `rate` units per second for `dt` seconds, stopping at the target; a
// rate of 0 reaches it at once (a frame of no time moves nothing at any other rate).
float Approach(float value, float target, float rate, float dt) {
    const float step = rate * dt;
    // Testing the remaining distance against the step prevents overshoot: from 0.9 towards 1 with
    // a step of 0.3 the result is 1, not 1.2.
    if (rate <= 0.0f || std::abs(target - value) <= step) return target;
    return value + (target > value ? step : -step);
}

// The smoothing rule documented in InputSystem.h.
float Smooth(float smoothed, float raw, const AxisTuning& tuning, float dt) {
    if (raw == 0.0f) return Approach(smoothed, 0.0f, tuning.gravity, dt);
    // The value has to pass through 0 when raw changes sign. With smoothed 0.5, raw -1, both rates
    // 3 and dt 0.1, snap restarts from 0 and gives -0.3 in this same call, while without snap the
    // value only falls to 0.2. Approach stops exactly on 0, so a later call gets past this test
    // and moves out the other way.
    if (smoothed != 0.0f && (raw > 0.0f) != (smoothed > 0.0f)) {
        if (!tuning.snap) return Approach(smoothed, 0.0f, tuning.gravity, dt);
        smoothed = 0.0f;
    }
    // Here smoothed is 0 or has raw's sign, so comparing magnitudes tells moving out from falling
    // back: 0.2 towards 0.9 uses sensitivity, 0.9 towards 0.2 uses gravity.
    const float rate = std::abs(raw) > std::abs(smoothed) ? tuning.sensitivity : tuning.gravity;
    return Approach(smoothed, raw, rate, dt);
}

// Rescaling makes the reading start from 0 at the edge of the dead zone instead of jumping. With a
// dead zone of 0.2, a value of 0.6 gives 0.4 / 0.8 = 0.5 and -0.6 gives -0.5. The dead zone must
// stay below 1 for the division.
float ApplyDeadZone(float value, float deadZone) {
    const float magnitude = std::abs(value);
    if (magnitude <= deadZone) return 0.0f;
    const float scaled = std::min(1.0f, (magnitude - deadZone) / (1.0f - deadZone));
    return value < 0.0f ? -scaled : scaled;
}

// The larger in magnitude; `a` on a tie.
float Stronger(float a, float b) { return std::abs(b) > std::abs(a) ? b : a; }

} // namespace

// The status can be dropped because LoadActionMap logs every error and keeps the first in
// mapStatus_; a map with mistakes does not stop construction. The empty player, with id -1, is
// what lookups of unknown players return.
InputSystem::InputSystem(EngineContext& engine)
    : engine_(engine), player_(*this, "Default", 0), empty_(*this, "", -1) {
    (void)LoadActionMap(engine.ContentPath("input/actions.json"),
                        engine.ContentDisplayPath("input/actions.json"));
}

InputSystem::~InputSystem() = default;

// ---- The action map ----------------------------------------------------------------------------------

Status InputSystem::LoadActionMap(const std::string& path, std::string displayName) {
    ActionMap::Partial loaded = ActionMap::LoadPartial(path, std::move(displayName));
    for (const LoadError& error : loaded.errors)
        Log::Error(error.message);
    // The map is installed even when there are errors, so a failed status means that some entries
    // are missing, not that the previous map is still in use.
    SetActionMap(std::move(loaded.map));
    mapStatus_ = loaded.errors.empty() ? Success() : Status(loaded.errors.front());
    return mapStatus_;
}

// Action states start afresh while the device state is kept, so a key still held across a change
// of map counts as a new press of its action at the next Evaluate.
void InputSystem::SetActionMap(ActionMap map) {
    map_ = std::move(map);
    const size_t count = map_.actions().size();
    bindingsOf_.assign(count, {});
    // Grouping the bindings by action spares Evaluate a search through the whole list. Each
    // binding's action must be a valid index into actions(), as it is not checked here.
    for (const Binding& binding : map_.bindings())
        bindingsOf_[static_cast<size_t>(binding.action)].push_back(binding);
    player_.actions_.assign(count, Player::ActionState{});
    scriptHeld_.assign(count, false);
    scriptAxis_.assign(count, 0.0f);
    // Names already reported were judged against the old map, so they may be reported again.
    reported_.clear();
}

// ---- Players and devices -----------------------------------------------------------------------------

Player& InputSystem::GetPlayer(std::string_view name) {
    if (name == player_.name()) return player_;
    ReportOnce("player:" + std::string(name), "no input player named '" + std::string(name) + "'");
    return empty_;
}

Player& InputSystem::GetPlayer(int id) {
    if (id == player_.id()) return player_;
    // The "player#" prefix differs from "player:" above, so the id 3 and a player name "3" are
    // reported separately.
    ReportOnce("player#" + std::to_string(id), "no input player with id " + std::to_string(id));
    return empty_;
}

CustomController& InputSystem::GetCustomController(int id) {
    auto& slot = custom_[id];
    // The constructor is private and open to this class as a friend, hence the plain new. A slot
    // is filled once, so later calls with the same id return the same controller.
    if (!slot) slot.reset(new CustomController(*this, id));
    return *slot;
}

bool InputSystem::GetKey(Key key) const { return keys_[static_cast<size_t>(key)].held; }
// inFixedStep() picks which edge is read, the step's or the frame's. These direct key reads ignore
// claims, which only affect elements bound to actions.
bool InputSystem::GetKeyDown(Key key) const { return keys_[static_cast<size_t>(key)].Pressed(inFixedStep()); }
bool InputSystem::GetKeyUp(Key key) const { return keys_[static_cast<size_t>(key)].Released(inFixedStep()); }

std::vector<Key> InputSystem::HeldKeys() const {
    std::vector<Key> held;
    // Code 0 is not a key; Apply rejects it too.
    for (size_t code = 1; code < keys_.size(); ++code)
        if (keys_[code].held) held.push_back(static_cast<Key>(code));
    return held;
}

std::vector<Controller> InputSystem::joysticks() const {
    std::vector<Controller> out;
    for (const Pad& pad : pads_)
        out.push_back(Controller{ControllerType::Joystick, pad.id, pad.name});
    return out;
}

void InputSystem::ReportOnce(const std::string& key, const std::string& message) {
    if (reported_.insert(key).second) Log::Error(message);
}

// ---- Feeding devices ---------------------------------------------------------------------------------

void InputSystem::InjectKey(Key key, bool down) {
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::Key;
    e.code = static_cast<int>(key);
    // x carries the level, which Apply reads back as down when it is not 0. GetKey keeps giving
    // the old level until BeginFrame applies the event.
    e.x = down ? 1.0f : 0.0f;
    Queue(std::move(e));
}

void InputSystem::InjectMouseButton(MouseButton button, bool down) {
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::MouseButton;
    e.code = static_cast<int>(button);
    e.x = down ? 1.0f : 0.0f;
    Queue(std::move(e));
}

// This must be queued before the pad's button and axis events, because Apply drops events for an
// id that is not connected.
void InputSystem::InjectPadConnected(int padId, std::string name) {
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::PadConnected;
    e.device = padId;
    e.name = std::move(name);
    Queue(std::move(e));
}

void InputSystem::InjectPadDisconnected(int padId) {
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::PadDisconnected;
    e.device = padId;
    Queue(std::move(e));
}

void InputSystem::InjectPadButton(int padId, PadButton button, bool down) {
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::PadButton;
    e.device = padId;
    e.code = static_cast<int>(button);
    e.x = down ? 1.0f : 0.0f;
    Queue(std::move(e));
}

void InputSystem::InjectPadAxis(int padId, PadAxis axis, float value) {
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::PadAxis;
    e.device = padId;
    e.code = static_cast<int>(axis);
    e.x = std::clamp(value, -1.0f, 1.0f);
    Queue(std::move(e));
}

Status InputSystem::StartSdlDevices(bool pumpEvents) {
    // Once devices are running, a further call succeeds without effect and its pumpEvents is
    // ignored. After a failure sdl_ stays empty, so starting can be tried again.
    if (sdl_) return Success();
    auto started = SdlDevices::Start(*this, pumpEvents);
    if (!started) {
        Log::Error(started.error().message);
        return started.error();
    }
    sdl_ = std::move(started).value();
    return Success();
}

// ---- Presses taken by the interface -----------------------------------------------------------------

void InputSystem::ClaimPress(PressSource source) {
    // From the next Evaluate a claimed source reads as up, so an action already held by that press
    // is released then, unless another binding or the script holds it.
    if (source.kind == PressSource::Kind::None || IsClaimed(source)) return;
    claims_.push_back(source);
}

bool InputSystem::IsClaimed(PressSource source) const {
    return !claims_.empty() && std::find(claims_.begin(), claims_.end(), source) != claims_.end();
}

// Catches claims whose source is up without a release event having ended them, such as a button of
// a pad that was disconnected. It runs after the whole queue, because a claim's press may itself
// still be in there.
void InputSystem::EndReleasedClaims() {
    if (claims_.empty()) return;
    const size_t before = claims_.size();
    std::erase_if(claims_, [&](const PressSource& claim) {
        // The range tests come first because a claim's code is not checked when it is made; a
        // claim outside the range is simply dropped.
        if (claim.kind == PressSource::Kind::Key)
            return claim.code <= 0 || claim.code >= kScancodeCount ||
                   !keys_[static_cast<size_t>(claim.code)].held;
        if (claim.code < 0 || claim.code >= kPadButtonCount) return true;
        // A claim names a button but no pad, so it lasts while any pad holds that button. With no
        // pads left none_of is true and the claim ends.
        return std::none_of(pads_.begin(), pads_.end(),
                            [&](const Pad& pad) { return pad.buttons[static_cast<size_t>(claim.code)]; });
    });
    if (claims_.size() != before) Evaluate();
}

// ---- The frame ---------------------------------------------------------------------------------------

void InputSystem::BeginFrame() {
    // Edges are cleared before any event is applied, since clearing later would wipe out this
    // frame's presses.
    for (EdgeState& key : keys_)
        key.BeginFrame();
    for (Player::ActionState& action : player_.actions_)
        action.button.BeginFrame();

    // Polling comes before the swap, so whatever it queues is applied in this frame.
    if (sdl_) sdl_->Poll();
    // Changes queued while applying (a listener of a connection notice injecting more) wait a frame.
    std::vector<DeviceEvent> events;
    events.swap(queue_);
    // Evaluating after each event keeps short taps: for a key that goes down and up in one batch,
    // a single evaluation at the end would find the action up as before and see no edge.
    for (const DeviceEvent& e : events) {
        Apply(e);
        Evaluate();
    }
    EndReleasedClaims();
    ApplyScript();
    // Needed even when nothing was queued and no script frame came, as claims or the map may have
    // changed since the last frame.
    Evaluate();

    // Unscaled time keeps the smoothing at its normal pace when game time is slowed or stopped.
    const float dt = static_cast<float>(engine_.time().unscaledDeltaTime);
    for (size_t i = 0; i < player_.actions_.size(); ++i) {
        Player::ActionState& state = player_.actions_[i];
        const ActionDefinition& action = map_.actions()[i];
        state.smoothed = action.kind == ActionKind::Axis
                             ? Smooth(state.smoothed, state.raw, action.tuning, dt)
                             : state.raw;
        // Committing comes after the last Evaluate and the script's taps, so the pending edges
        // include all of this frame's.
        state.button.CommitFrame();
    }
    for (EdgeState& key : keys_)
        key.CommitFrame();
    UpdateVibration(false);
}

void InputSystem::BeginFixedStep() {
    for (EdgeState& key : keys_)
        key.BeginFixedStep();
    for (Player::ActionState& action : player_.actions_)
        action.button.BeginFixedStep();
}

void InputSystem::NoteActivity(ControllerType type, int id, const std::string& name) {
    player_.lastActive_ = Controller{type, id, name};
}

void InputSystem::Apply(const DeviceEvent& e) {
    const bool down = e.x != 0.0f;
    // The pointer leads into pads_, so it must not be used once a pad has been added or erased.
    const auto findPad = [&]() -> Pad* {
        for (Pad& pad : pads_)
            if (pad.id == e.device) return &pad;
        return nullptr;
    };
    switch (e.kind) {
    case DeviceEvent::Kind::Key:
        if (e.code <= 0 || e.code >= kScancodeCount) return;
        keys_[static_cast<size_t>(e.code)].Set(down);
        if (down) NoteActivity(ControllerType::Keyboard, 0, "Keyboard");
        // Its release ends a claim on it (others wait: their presses may come later in this frame).
        if (!down) std::erase(claims_, PressSource::OfKey(static_cast<Key>(e.code)));
        return;
    case DeviceEvent::Kind::MouseButton:
        if (e.code <= 0 || e.code >= kMouseButtonCount) return;
        mouse_[static_cast<size_t>(e.code)] = down;
        if (down) NoteActivity(ControllerType::Mouse, 0, "Mouse");
        return;
    case DeviceEvent::Kind::PadConnected: {
        // A repeated connection of the same id is ignored, so listeners get no second notice and
        // the held buttons are not reset.
        if (findPad()) return;
        pads_.push_back(Pad{e.device, e.name, {}, {}});
        const Controller pad{ControllerType::Joystick, e.device, e.name};
        Log::Info("input: game controller ", e.device, " connected: ", e.name);
        OnControllerConnected.Invoke(pad);
        return;
    }
    case DeviceEvent::Kind::PadDisconnected: {
        Pad* pad = findPad();
        if (!pad) return;
        // Copied before the erase below, because pad points at the entry that is removed while the
        // log and the listeners still need its id and name.
        const Controller gone{ControllerType::Joystick, pad->id, pad->name};
        // Its held buttons are released before it goes, so that actions see the release.
        pad->buttons.fill(false);
        pad->axes.fill(0.0f);
        Evaluate();
        std::erase_if(pads_, [&](const Pad& p) { return p.id == gone.id; });
        Log::Info("input: game controller ", gone.id, " disconnected: ", gone.name);
        OnControllerDisconnected.Invoke(gone);
        return;
    }
    case DeviceEvent::Kind::PadButton:
        if (Pad* pad = findPad(); pad && e.code >= 0 && e.code < kPadButtonCount) {
            pad->buttons[static_cast<size_t>(e.code)] = down;
            if (down) NoteActivity(ControllerType::Joystick, pad->id, pad->name);
            // Another pad may still hold the same button, and the claim covers it on all pads, so
            // only the last release ends it.
            if (!down && std::none_of(pads_.begin(), pads_.end(),
                                      [&](const Pad& p) { return p.buttons[static_cast<size_t>(e.code)]; }))
                std::erase(claims_, PressSource::OfPadButton(static_cast<PadButton>(e.code)));
        }
        return;
    case DeviceEvent::Kind::PadAxis:
        if (Pad* pad = findPad(); pad && e.code >= 0 && e.code < kPadAxisCount) {
            pad->axes[static_cast<size_t>(e.code)] = e.x;
            // The value is stored in any case, but a small one, such as a resting stick's drift,
            // does not make this pad the last active controller.
            if (std::abs(e.x) >= kAnalogActivityThreshold)
                NoteActivity(ControllerType::Joystick, pad->id, pad->name);
        }
        return;
    case DeviceEvent::Kind::CustomButton:
    case DeviceEvent::Kind::CustomAxis:
    case DeviceEvent::Kind::CustomStick: {
        // Creates the controller if the id is new. Buttons, axes and sticks have separate maps, so
        // one name can be used in all three without a clash.
        CustomController& custom = GetCustomController(e.device);
        float magnitude = 0.0f;
        if (e.kind == DeviceEvent::Kind::CustomButton) {
            custom.buttons_[e.name] = down;
            magnitude = down ? 1.0f : 0.0f;
        } else if (e.kind == DeviceEvent::Kind::CustomAxis) {
            custom.axes_[e.name] = e.x;
            magnitude = std::abs(e.x);
        } else {
            custom.sticks_[e.name] = glm::vec2(e.x, e.y);
            // The length of the stick's vector counts, not either component: (0.3, 0.4) has
            // magnitude 0.5.
            magnitude = std::hypot(e.x, e.y);
        }
        if (magnitude >= kAnalogActivityThreshold)
            NoteActivity(ControllerType::Custom, e.device, "Custom Controller " + std::to_string(e.device));
        return;
    }
    }
}

void InputSystem::ApplyScript() {
    // Without a new frame the levels of the last one stay in scriptHeld_ and scriptAxis_, so a
    // scripted hold goes on until a later frame leaves it out.
    if (!scripted_.next_) return;
    FrameInput frame = std::move(*scripted_.next_);
    // Moving out of an optional leaves it engaged, so without the reset the same frame would be
    // applied again next time.
    scripted_.next_.reset();

    // Resolves names, logging each unknown or misused one once; -1 for those.
    const auto resolve = [&](const std::string& name, const char* list, std::optional<ActionKind> kind) {
        const int index = map_.IndexOf(name);
        if (index < 0) {
            ReportOnce("action:" + name, "unknown input action '" + name + "'");
            return -1;
        }
        // An empty kind accepts both sorts of action, which the edge lists below use.
        if (kind && map_.actions()[static_cast<size_t>(index)].kind != *kind) {
            // The key includes the list, so a name misused in both lists is reported for each. The
            // message names the kind the action really has, the opposite of the one wanted.
            ReportOnce(std::string("script:") + list + ":" + name,
                       std::string("scripted input: '") + name + "' in '" + list + "' is " +
                           (*kind == ActionKind::Axis ? "a button" : "an axis"));
            return -1;
        }
        return index;
    };

    bool active = false;
    // Built from nothing each time: an action missing from frame.held is thereby released by the
    // script.
    std::vector<bool> held(map_.actions().size(), false);
    for (const std::string& name : frame.held)
        if (const int i = resolve(name, "held", ActionKind::Button); i >= 0) {
            held[static_cast<size_t>(i)] = true;
            // Only a new hold counts as activity, so a long scripted hold does not keep taking
            // lastActive_ back from a real device.
            active = active || !scriptHeld_[static_cast<size_t>(i)];
        }
    std::vector<float> axes(map_.actions().size(), 0.0f);
    for (const auto& [name, value] : frame.axes)
        if (const int i = resolve(name, "axes", ActionKind::Axis); i >= 0) {
            const float v = std::clamp(value, -1.0f, 1.0f);
            axes[static_cast<size_t>(i)] = v;
            // The value must both differ from the last one and be large enough, so neither a
            // steady axis nor a return to 0 counts.
            active = active ||
                     (v != scriptAxis_[static_cast<size_t>(i)] && std::abs(v) >= kAnalogActivityThreshold);
        }
    scriptHeld_ = std::move(held);
    scriptAxis_ = std::move(axes);
    Evaluate();

    // Edges the held sets cannot show, after the levels they end at.
    for (const auto* list : {&frame.pressedAndReleased, &frame.releasedAndPressed})
        for (const std::string& name : *list)
            if (const int i = resolve(
                    name, list == &frame.pressedAndReleased ? "pressedAndReleased" : "releasedAndPressed",
                    std::nullopt);
                i >= 0) {
                // Tap sets both edges and leaves the level alone, so the two lists act alike here.
                // An action in held and in releasedAndPressed stays down and shows a release and a
                // press in this frame.
                player_.actions_[static_cast<size_t>(i)].button.Tap();
                active = true;
            }
    if (active) player_.lastActive_ = scripted_.controller_;
    scripted_.current_ = std::move(frame);
}

float InputSystem::ElementValue(const Element& element) const {
    // Codes are used as array indexes unchecked, so a binding must carry one that is valid for its
    // kind. Custom elements go by name and ignore it.
    const size_t code = static_cast<size_t>(element.code);
    switch (element.kind) {
    case ElementKind::Key:
        return keys_[code].held && !IsClaimed(PressSource::OfKey(static_cast<Key>(code))) ? 1.0f : 0.0f;
    case ElementKind::MouseButton: return mouse_[code] ? 1.0f : 0.0f;
    case ElementKind::PadButton:
        // A claim silences the button on every pad, not only the one that was pressed.
        if (IsClaimed(PressSource::OfPadButton(static_cast<PadButton>(code)))) return 0.0f;
        for (const Pad& pad : pads_)
            if (pad.buttons[code]) return 1.0f;
        return 0.0f;
    case ElementKind::PadAxis: {
        float value = 0.0f;
        // Pads are not added up; the strongest wins. Readings of 0.4 and -0.9 give -0.9.
        for (const Pad& pad : pads_)
            value = Stronger(value, pad.axes[code]);
        return value;
    }
    case ElementKind::CustomButton:
        // The button is down if any custom controller holds it; one that never set this element
        // reads as up.
        for (const auto& [id, custom] : custom_)
            if (custom->GetButton(element.name)) return 1.0f;
        return 0.0f;
    case ElementKind::CustomAxis: {
        float value = 0.0f;
        for (const auto& [id, custom] : custom_)
            value = Stronger(value, custom->GetAxis(element.name));
        return value;
    }
    case ElementKind::CustomStickX:
    case ElementKind::CustomStickY: {
        float value = 0.0f;
        for (const auto& [id, custom] : custom_) {
            const glm::vec2 v = custom->GetAxis2D(element.name);
            value = Stronger(value, element.kind == ElementKind::CustomStickX ? v.x : v.y);
        }
        return value;
    }
    }
    return 0.0f;
}

// Can be run repeatedly without harm, because EdgeState::Set records an edge only when the level
// changes.
void InputSystem::Evaluate() {
    for (size_t i = 0; i < player_.actions_.size(); ++i) {
        Player::ActionState& state = player_.actions_[i];
        if (map_.actions()[i].kind == ActionKind::Button) {
            // The scripted hold and the bindings are joined by "or", so releasing one source does
            // not release the action while another holds it.
            bool held = scriptHeld_[i];
            for (const Binding& b : bindingsOf_[i]) {
                if (held) break;
                const float v = ElementValue(b.element);
                // Multiplying by direction turns the wanted way positive. With direction -1 and
                // threshold 0.5, a reading of -0.8 gives 0.8 and holds, while 0.8 gives -0.8 and
                // does not. Exactly 0.5 is not enough.
                held = b.direction != 0.0f ? v * b.direction > b.threshold : v != 0.0f;
            }
            state.raw = held ? 1.0f : 0.0f;
            state.button.Set(held);
        } else {
            const AxisTuning& tuning = map_.actions()[i].tuning;
            float raw = scriptAxis_[i];
            for (const Binding& b : bindingsOf_[i]) {
                // A pair gives 1 - 0, 0 - 1, or 0 when both are down, and needs no dead zone;
                // analog elements pass through it before they compete.
                const float v = b.negative ? ElementValue(b.element) - ElementValue(*b.negative)
                                           : ApplyDeadZone(ElementValue(b.element), tuning.deadZone);
                // A tie keeps the earlier value, so the script wins over the bindings and an
                // earlier binding over a later one.
                raw = Stronger(raw, v);
            }
            state.raw = raw;
            // An axis also has button edges, for leaving and returning to 0. A direct change from
            // 1 to -1 makes no edge, as the axis stays held.
            state.button.Set(raw != 0.0f);
        }
    }
}

void InputSystem::UpdateVibration(bool changed) {
    const double now = realTime();
    double longest = 0.0; // seconds left of the longest timed motor; 0 if one runs untimed or none runs
    bool untimed = false;
    for (Player::Motor& motor : player_.motors_) {
        // A negative until marks a motor with no end time. The small tolerance lets a motor stop
        // in this frame when rounding leaves now just short of its end.
        if (motor.level > 0.0f && motor.until >= 0.0 && now >= motor.until - 1e-9) {
            motor.level = 0.0f;
            changed = true;
        }
        if (motor.level > 0.0f) {
            if (motor.until < 0.0)
                untimed = true;
            else
                longest = std::max(longest, motor.until - now);
        }
    }
    // Pads are only sent new levels when something changed, either at the caller's word or because
    // a motor ran out above.
    if (!changed || !sdl_) return;
    for (const Pad& pad : pads_)
        sdl_->Rumble(pad.id, player_.motors_[0].level, player_.motors_[1].level, untimed ? 0.0 : longest);
}

} // namespace kt
