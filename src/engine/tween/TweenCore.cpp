/*
 * Drives tweens from a clock: a node turns elapsed time into a pass and a time within it, eases
 * that and evaluates the result. A sequence is a node whose evaluation moves the clocks of its
 * children, so nesting works to any depth. The system owns the top-level nodes in a list that
 * Update steps, and finds nodes by id through a map of plain pointers. Ending a tween marks it and
 * removes its ids at once, but its entry is erased only when no pass over the entries is in
 * progress, because callbacks may add or stop tweens in the middle of one.
 */
#include "engine/tween/TweenCore.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kt {

namespace {

// Clocks are sums of frame times; this much rounding still counts as having reached an end, so that
// fifty frames of 0.02 s finish a tween of 1 s in the fiftieth.
constexpr double kTimeEpsilon = 1e-9;

// Process-wide, so that a handle kept from an engine that is gone never finds a tween of a later one.
uint64_t g_lastTweenId = 0;

} // namespace

// ---- TweenNode ------------------------------------------------------------------------------------

void TweenNode::SetTarget(const Object& target) {
    // A component's tween also remembers the owning game object, so that a search by either id
    // finds it.
    target_ = target.id();
    const auto* component = dynamic_cast<const Component*>(&target);
    targetOwner_ = component ? component->gameObject().id() : target.id();
}

// The delay counts once, before the first pass: delay 0.5, duration 2 and 3 loops give 6.5. Zero
// loops count as one pass, and so does an endless loop of zero length, which would otherwise never
// finish.
double TweenNode::FullDuration() const {
    const double pass = std::max(0.0, duration);
    if (loops < 0 && pass > 0.0) return std::numeric_limits<double>::infinity();
    return std::max(0.0, delay) + pass * std::max(1, loops);
}

// An empty id counts as alive, so a tween without a target or link is not ended for lacking one.
bool TweenNode::IsAlive() const {
    return (target_.IsEmpty() || ObjectRegistry::IsAlive(target_)) &&
           (link_.IsEmpty() || ObjectRegistry::IsAlive(link_));
}

bool TweenNode::HasTargets() const { return !target_.IsEmpty() || !link_.IsEmpty(); }

// The empty id matches nothing; otherwise it would match every tween that has no target.
bool TweenNode::Targets(ObjectId object) const {
    return !object.IsEmpty() && (target_ == object || targetOwner_ == object);
}

// With duration 2 and 3 loops, local 4.5 is pass 2 at 0.5. Local 6 is pass 2 at 2, not pass 3 at
// 0, so a finished tween rests on its end value. An inner boundary such as local 2 belongs to the
// later pass, at 0.
void TweenNode::PassAt(double local, int& pass, double& passTime) const {
    const double length = std::max(0.0, duration);
    const int passes = loops < 0 && length > 0.0 ? -1 : std::max(1, loops);
    if (length <= 0.0) {
        pass = passes - 1;
        passTime = 0.0;
        return;
    }
    if (passes > 0 && local >= length * passes - kTimeEpsilon) {
        pass = passes - 1;
        passTime = length;
        return;
    }
    const double whole = std::floor(local / length);
    // Converting a double beyond the range of int is undefined, so a very long endless loop holds
    // at the largest pass number.
    pass = whole < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(whole)
                                                                        : std::numeric_limits<int>::max();
    passTime = std::clamp(local - whole * length, 0.0, length);
}

void TweenNode::EvaluatePass(int pass, double passTime, bool callbacks) {
    const double length = std::max(0.0, duration);
    // Odd yoyo passes run backwards along the same curve: with duration 2, 0.5 into pass 1
    // evaluates at 1.5, progress 0.75. The mirrored time is handed on as well, so a sequence plays
    // its children backwards.
    if (loopType == LoopType::Yoyo && pass % 2 == 1) passTime = length - passTime;
    // A pass of no length goes straight to the end value and avoids dividing by zero.
    const double progress = length > 0.0 ? passTime / length : 1.0;
    Evaluate(ApplyEase(ease, progress), passTime, callbacks);
}

// Moves the clock to an absolute time, delay included, in either direction. The callback order is
// onStart, then those raised by the evaluation, onUpdate and onComplete.
void TweenNode::Goto(double time, bool callbacks) {
    const double full = FullDuration();
    time = std::clamp(time, 0.0, full);
    const bool forward = time >= time_;
    // Stored before any callback runs, so that the comparisons of time_ with time below can tell
    // when a callback has moved the clock.
    time_ = time;
    if (!begun_) {
        // During the delay only the clock advances. Begin waits until the delay has passed.
        if (time < delay - kTimeEpsilon) return;
        begun_ = true;
        lastPass_ = 0;
        Begin();
        if (callbacks && onStart) onStart();
        // A callback that moved this tween's clock (Complete from inside) has done the rest.
        if (time_ != time) return;
    }
    int pass = 0;
    double passTime = 0.0;
    PassAt(std::max(0.0, time - delay), pass, passTime);
    // Stepping into a later pass applies the end of the pass left behind first, so that what happens
    // at a pass's end (a sequence's last children and callbacks) is never stepped over.
    if (forward && pass > lastPass_) EvaluatePass(lastPass_, std::max(0.0, duration), callbacks);
    lastPass_ = pass;
    EvaluatePass(pass, passTime, callbacks);
    if (callbacks && onUpdate) onUpdate();
    if (time_ != time) return;
    // If a callback has already completed the tween at this same time, the flag is set by now and
    // onComplete is not called a second time. Going back before the end clears it, so a child
    // replayed by a looping sequence reports completion again.
    const bool wasComplete = complete_;
    complete_ = std::isfinite(full) && time >= full - kTimeEpsilon;
    if (complete_ && !wasComplete && callbacks && onComplete) onComplete();
}

// An endless tween gets a finite count that makes the current pass its last: duration 2 with no
// delay at time 5 is in pass 2, so loops becomes 3 and the clock goes to 6. A yoyo caught in an
// odd pass therefore finishes on its start value.
void TweenNode::Finish(bool callbacks) {
    if (loops < 0 && duration > 0.0) {
        int pass = 0;
        double passTime = 0.0;
        PassAt(std::max(0.0, time_ - delay), pass, passTime);
        loops = pass + 1;
    }
    Goto(FullDuration(), callbacks);
}

// ---- TweenSequenceNode ----------------------------------------------------------------------------

void TweenSequenceNode::Insert(double start, std::unique_ptr<TweenNode> child) {
    start = std::max(0.0, start);
    child->nested_ = true;
    // An endless child would make the sequence's duration infinite, so it plays one pass instead.
    if (child->loops < 0) child->loops = 1;
    duration = std::max(duration, start + child->FullDuration());
    // Children stay sorted by start, and upper_bound puts a new one after those with an equal
    // start, so equal starts step forward in insertion order.
    const auto at = std::upper_bound(children_.begin(), children_.end(), start,
                                     [](double s, const Child& c) { return s < c.start; });
    children_.insert(at, Child{start, std::move(child)});
    lastInsertTime = start;
}

// Makes room at the front: children at 0 and 2 shifted by 1.5 start at 1.5 and 3.5. The equal
// shift keeps them sorted.
void TweenSequenceNode::ShiftAll(double seconds) {
    if (seconds <= 0.0) return;
    for (Child& c : children_)
        c.start += seconds;
    duration += seconds;
    lastInsertTime += seconds;
}

bool TweenSequenceNode::HasTargets() const {
    return TweenNode::HasTargets() || std::any_of(children_.begin(), children_.end(),
                                                  [](const Child& c) { return c.node->HasTargets(); });
}

// One living child with a target is enough to keep the sequence going, provided its own target and
// link are alive.
bool TweenSequenceNode::IsAlive() const {
    if (!TweenNode::IsAlive()) return false;
    // Callbacks and intervals alone keep a sequence going; tweens of vanished targets do not.
    bool anyTargets = false;
    for (const Child& c : children_) {
        if (!c.node->HasTargets()) continue;
        if (c.node->IsAlive()) return true;
        anyTargets = true;
    }
    return !anyTargets;
}

// A match on any child selects the whole sequence, so stopping by object stops its other children
// too.
bool TweenSequenceNode::Targets(ObjectId object) const {
    if (TweenNode::Targets(object)) return true;
    return std::any_of(children_.begin(), children_.end(),
                       [&](const Child& c) { return c.node->Targets(object); });
}

void TweenSequenceNode::ForEachNested(const std::function<void(TweenNode&)>& visit) {
    for (Child& c : children_) {
        visit(*c.node);
        c.node->ForEachNested(visit);
    }
}

void TweenSequenceNode::Evaluate(double eased, double passTime, bool callbacks) {
    // A curve other than linear warps the sequence's own time: OutQuad halfway through 4 seconds
    // gives 0.75, so the children are placed at 3 seconds. Linear takes the time directly, without
    // rounding from dividing and multiplying.
    const double inner = ease == Ease::Linear ? passTime : eased * duration;
    const bool forward = inner >= inner_;
    inner_ = inner;
    const auto step = [&](Child& c) {
        TweenNode& node = *c.node;
        if (!node.IsAlive()) return;
        const double local = inner - c.start;
        if (local < -kTimeEpsilon && !node.begun_) return; // not reached yet
        // Clamping drives a child that a long step jumped over to its exact end, and holds
        // children at their ends when an overshooting ease leaves the sequence's range.
        const double t = std::clamp(local, 0.0, node.FullDuration());
        if (node.begun_ && t == node.time_) return; // a child resting at its start or end is left alone
        node.Goto(t, callbacks);
    };
    // Backwards, the later children step first, so where two children write the same value the
    // earlier one has the last word, as it does at the start of the time line.
    if (forward)
        for (Child& c : children_)
            step(c);
    else
        for (auto it = children_.rbegin(); it != children_.rend(); ++it)
            step(*it);
}

// ---- TweenSystem ----------------------------------------------------------------------------------

TweenSystem::TweenSystem(EngineContext& engine) : engine_(engine) {}

TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::Current() { return EngineContext::Current().Service<TweenSystem>(); }

// The map's pointer stays valid when entries_ grows, since only the owning pointers move, not the
// nodes.
uint64_t TweenSystem::Add(std::unique_ptr<TweenNode> node, TweenDomain domain) {
    node->id_ = ++g_lastTweenId;
    byId_[node->id_] = node.get();
    const uint64_t id = node->id_;
    entries_.push_back(Entry{std::move(node), domain, engine_.time().frameCount});
    return id;
}

// Makes a child findable by id without giving it an entry; its sequence steps it, not Update.
uint64_t TweenSystem::AddNested(TweenNode& node) {
    node.id_ = ++g_lastTweenId;
    node.nested_ = true;
    byId_[node.id_] = &node;
    return node.id_;
}

TweenNode* TweenSystem::Find(uint64_t id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// Nested tweens are refused here, so stopping one by its own id does nothing.
TweenNode* TweenSystem::RunningTop(uint64_t id) const {
    TweenNode* node = Find(id);
    return node && !node->nested_ && !node->ended_ ? node : nullptr;
}

std::unique_ptr<TweenNode> TweenSystem::TakeForNesting(uint64_t id, uint64_t sequence) {
    TweenNode* node = id == sequence ? nullptr : RunningTop(id);
    if (!node) {
        Log::Error(id == sequence ? "a sequence cannot contain itself"
                   : Find(id)     ? "a tween can be in one sequence only"
                                  : "the tween to add to a sequence has already ended");
        return nullptr;
    }
    // The clock is tested as well, because a tween still in its delay has moved its clock without
    // having begun.
    if (node->begun_ || node->time_ > 0.0) {
        Log::Error("a tween that has started running cannot be added to a sequence");
        return nullptr;
    }
    for (Entry& e : entries_)
        if (e.node.get() == node) {
            node->nested_ = true;
            return std::move(e.node); // the empty entry is dropped at the next compaction
        }
    return nullptr;
}

// Nested ids must go too: their nodes are destroyed along with the sequence, and the map would
// keep dangling pointers.
void TweenSystem::Forget(TweenNode& node) {
    byId_.erase(node.id_);
    node.ForEachNested([this](TweenNode& nested) { byId_.erase(nested.id_); });
}

// Does nothing the second time, so a caller need not know whether a callback has already ended the
// node.
void TweenSystem::End(TweenNode& node) {
    if (node.ended_) return;
    node.ended_ = true;
    Forget(node);
}

// Erasing shifts entries and destroys nodes, which would break an index loop or a node whose
// callback is still running. The count is above zero during those, and the outermost caller
// compacts.
void TweenSystem::Compact() {
    if (running_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.node || e.node->ended_; });
}

void TweenSystem::Stop(uint64_t id, bool finish, bool callbacks) {
    TweenNode* node = RunningTop(id);
    if (!node) return;
    if (finish) {
        // Entries are not dropped while it runs, so the node outlives its callbacks, whatever they do.
        ++running_;
        node->Finish(callbacks);
        --running_;
    }
    End(*node);
}

void TweenSystem::Kill(uint64_t id, bool complete) {
    Stop(id, complete, true);
    Compact();
}

void TweenSystem::Complete(uint64_t id, bool callbacks) {
    Stop(id, true, callbacks);
    Compact();
}

int TweenSystem::StopMatching(TweenDomain domain, ObjectId object, bool anyTarget, bool finish,
                              bool callbacks) {
    // Ids are gathered first because callbacks may append to entries_ or end other matches. Stop
    // looks each one up again and skips those already ended, which still count in the result.
    std::vector<uint64_t> ids;
    for (const Entry& e : entries_)
        if (e.node && !e.node->ended_ && e.domain == domain && (anyTarget || e.node->Targets(object)))
            ids.push_back(e.node->id_);
    ++running_;
    for (uint64_t id : ids)
        Stop(id, finish, callbacks);
    --running_;
    Compact();
    return static_cast<int>(ids.size());
}

int TweenSystem::Kill(TweenDomain domain, ObjectId object, bool complete) {
    return StopMatching(domain, object, false, complete, true);
}

int TweenSystem::Complete(TweenDomain domain, ObjectId object, bool callbacks) {
    return StopMatching(domain, object, false, true, callbacks);
}

int TweenSystem::KillAll(TweenDomain domain, bool complete) {
    return StopMatching(domain, {}, true, complete, true);
}

bool TweenSystem::IsTweening(TweenDomain domain, ObjectId object) const {
    return RunningCount(domain, object) > 0;
}

int TweenSystem::RunningCount(TweenDomain domain) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.node && !e.node->ended_ && e.domain == domain;
    }));
}

int TweenSystem::RunningCount(TweenDomain domain, ObjectId object) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.node && !e.node->ended_ && e.domain == domain && e.node->Targets(object);
    }));
}

void TweenSystem::Update() {
    const TimeState& clock = engine_.time();
    // Tweens made by callbacks during this pass are appended; they take their first step next frame.
    ++running_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        // Fetched by index each time, since a callback that adds a tween may reallocate entries_.
        TweenNode* node = entries_[i].node.get();
        if (!node || node->ended_) continue;
        // A tween whose target has vanished ends without onComplete.
        if (!node->IsAlive()) {
            End(*node);
            continue;
        }
        // The frame a tween is made in steps it by zero, which shows its start value if it has no
        // delay; time counts from the next frame.
        const double step = entries_[i].madeInFrame == clock.frameCount ? 0.0
                            : node->realTime                            ? clock.unscaledDeltaTime
                                                                        : clock.deltaTime;
        node->Goto(node->elapsed() + step, true);
        if (node->isComplete()) End(*node);
    }
    --running_;
    Compact();
}

} // namespace kt
