// The tween core shared by the two tween front ends (engine/tween/Tweens.h, the fluent one, and
// engine/tween/HashTween.h, the hashtable-style one).
//
// A tween is a clock and what it drives. The clock runs on game time or on real time (unaffected by
// the time scale); it waits `delay`, then plays `loops` passes of `duration` seconds each (-1: for
// ever), each pass forward, or forward and backward alternately (yo-yo, "ping-pong"). The progress
// through a pass goes through the ease curve and the result drives the tween's value. A sequence is a
// tween whose value is a timeline of other tweens.
//
// `TweenSystem` owns every running tween of an engine and advances them once per frame, in its
// `Update` hook, which the engine calls after every component's Update (engine/runtime/Engine.cpp has the
// frame order): so a tween's value is in place before the late updates and the drawing of that
// frame. Tweens are stepped in the order they were made, so of two tweens of one property the later
// one has the last word. A tween made during frame N counts its time from that frame, like a delayed
// call made then: it has run d seconds in the first frame whose clock has advanced d seconds since
// frame N (so one made before the tween update of frame N shows its start in frame N, if it has no
// delay). All times are the engine's; nothing reads a wall clock.
//
// Tweens belong to one of two domains, one per front end: killing or completing all tweens (or all of
// one target) in one domain leaves the other's running. A tween names its target, the object it
// animates; once the target (or the optional linked object) is destroyed the tween stops silently,
// without callbacks. Callbacks may make, kill and complete tweens, including their own.
#pragma once

#include "engine/core/EngineContext.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kt {

enum class LoopType : uint8_t {
    Restart, // every pass plays forward from the start value
    Yoyo,    // passes alternate forward and backward ("ping-pong")
};

enum class TweenDomain : uint8_t { Table, Fluent };

class TweenNode {
public:
    TweenNode() = default;
    virtual ~TweenNode() = default;
    TweenNode(const TweenNode&) = delete;
    TweenNode& operator=(const TweenNode&) = delete;

    // Settings; change them before the tween first runs.
    double delay = 0.0;    // seconds before the first pass
    double duration = 0.0; // seconds of one pass; 0 plays the end at once
    int loops = 1;         // passes; -1 for ever (a tween inside a sequence plays once instead)
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    bool realTime = false;            // runs on real time, unaffected by the time scale
    std::function<void()> onStart;    // when the delay has passed, before the first value is applied
    std::function<void()> onUpdate;   // after each step's value is applied
    std::function<void()> onComplete; // when the last pass has ended

    // What it animates, and the object that owns it (itself when it is an object): the tween stops
    // silently once the target is gone, and is found by either in Kill or Complete by target.
    void SetTarget(const Object& target);
    ObjectId target() const { return target_; }
    ObjectId targetOwner() const { return targetOwner_; }
    // Another object the tween dies with (for example the component its callbacks talk to).
    void SetLink(const Object& link) { link_ = link.id(); }

    uint64_t id() const { return id_; }
    bool isNested() const { return nested_; }
    // Seconds into the tween, delay included.
    double elapsed() const { return time_; }
    bool hasBegun() const { return begun_; }
    bool isComplete() const { return complete_; }
    // delay + loops x duration; infinity when it loops for ever.
    double FullDuration() const;

    // Its target and link are alive (a sequence: also some child with a target, if any has one).
    virtual bool IsAlive() const;
    // It (or a tween inside it) has a target or a link to outlive.
    virtual bool HasTargets() const;
    // It or a tween inside it animates `object` (as target or target owner).
    virtual bool Targets(ObjectId object) const;
    // Calls `visit` on every tween inside it (a sequence's children, recursively).
    virtual void ForEachNested(const std::function<void(TweenNode&)>& visit) { (void)visit; }

    // Moves the clock to `time` seconds from the tween's start (clamped to 0..FullDuration) and applies
    // the value there; with `callbacks`, fires onStart, onUpdate and onComplete as they come due.
    void Goto(double time, bool callbacks);
    // Jumps to the end: of the last pass, or of the current pass when it loops for ever.
    void Finish(bool callbacks);

protected:
    // Called once, when the clock first passes the delay: capture start values here.
    virtual void Begin() {}
    // Applies the value at `eased` (the ease of the pass progress) and `passTime` (seconds into the
    // pass, running backward in a backward yo-yo pass).
    virtual void Evaluate(double eased, double passTime, bool callbacks) = 0;

private:
    friend class TweenSystem;
    friend class TweenSequenceNode;
    // The pass a time falls in and the seconds into it (before yo-yo reversal).
    void PassAt(double local, int& pass, double& passTime) const;
    void EvaluatePass(int pass, double passTime, bool callbacks);

    uint64_t id_ = 0;
    bool nested_ = false;
    bool begun_ = false;
    bool complete_ = false;
    bool ended_ = false; // killed or finished; the system drops it
    int lastPass_ = 0;
    double time_ = 0.0;
    ObjectId target_, targetOwner_, link_;
};

// A timeline of tweens: each child starts at its own time into a pass of the sequence; a pass lasts
// until the last child ends (or longer, with intervals). The children's delays and loops play inside
// the timeline (a child that loops for ever plays once). Moving forward the children are updated in
// order of their start times, moving backward (yo-yo, restart) in reverse, so that relative tweens
// of one property add up to the same value either way. A child whose target is gone is skipped; once
// every child that has a target has lost it, the sequence stops too.
class TweenSequenceNode final : public TweenNode {
public:
    TweenSequenceNode() { ease = Ease::Linear; }

    // Places `child` at `start` seconds into the pass; the pass grows to hold it.
    void Insert(double start, std::unique_ptr<TweenNode> child);
    // Moves every child `seconds` later and lengthens the pass by as much.
    void ShiftAll(double seconds);
    void Extend(double seconds) { duration += seconds; }
    // Where the last Append, Join or Insert placed its tween (Join starts there).
    double lastInsertTime = 0.0;

    bool IsAlive() const override;
    bool HasTargets() const override;
    bool Targets(ObjectId object) const override;
    void ForEachNested(const std::function<void(TweenNode&)>& visit) override;

protected:
    void Evaluate(double eased, double passTime, bool callbacks) override;

private:
    struct Child {
        double start;
        std::unique_ptr<TweenNode> node;
    };
    std::vector<Child> children_; // by start time, then insertion order
    double inner_ = 0.0;          // the timeline's time at the last step
};

// The engine service that runs every tween (see the file head).
class TweenSystem final : public EngineSystem {
public:
    explicit TweenSystem(EngineContext& engine);
    ~TweenSystem() override;

    // After the physics step's systems and before the renderer's, which draws the tweened values.
    SystemOrder order() const override { return SystemOrder::Tweens; }
    void Update() override;

    // The current engine's.
    static TweenSystem& Current();

    // Starts running `node` (its clock starts this frame); returns its id.
    uint64_t Add(std::unique_ptr<TweenNode> node, TweenDomain domain);
    // Registers a node made to live inside a sequence from the start (never run on its own).
    uint64_t AddNested(TweenNode& node);
    // A running tween or a tween inside a running sequence; nullptr once it has ended or was killed.
    TweenNode* Find(uint64_t id) const;
    // Takes a tween that has not run yet out of the running set, to place it in a sequence; nullptr
    // (with a logged error) when it has run, is already nested, is the sequence itself, or is gone.
    std::unique_ptr<TweenNode> TakeForNesting(uint64_t id, uint64_t sequence);

    // By id, ignoring tweens inside sequences (control them through their sequence).
    void Kill(uint64_t id, bool complete);
    void Complete(uint64_t id, bool callbacks);

    // By target: the tweens of `domain` that animate `object` (or have a tween inside that does).
    // `complete` first jumps them to their end (with callbacks); returns how many were touched.
    int Kill(TweenDomain domain, ObjectId object, bool complete);
    int Complete(TweenDomain domain, ObjectId object, bool callbacks);
    int KillAll(TweenDomain domain, bool complete);
    bool IsTweening(TweenDomain domain, ObjectId object) const;
    int RunningCount(TweenDomain domain) const;
    int RunningCount(TweenDomain domain, ObjectId object) const;

private:
    struct Entry {
        std::unique_ptr<TweenNode> node; // null once taken into a sequence
        TweenDomain domain;
        long long madeInFrame;
    };
    // A running tween that is not inside a sequence, or nullptr.
    TweenNode* RunningTop(uint64_t id) const;
    // Ends it (first jumping to its end when `finish`); its entry goes at the next compaction.
    void Stop(uint64_t id, bool finish, bool callbacks);
    int StopMatching(TweenDomain domain, ObjectId object, bool anyTarget, bool finish, bool callbacks);
    void End(TweenNode& node);
    void Forget(TweenNode& node);
    // Drops ended entries, unless a tween is running (its callbacks may be what ended them).
    void Compact();

    EngineContext& engine_;
    std::vector<Entry> entries_; // in order of making
    std::unordered_map<uint64_t, TweenNode*> byId_;
    int running_ = 0; // depth of calls into tweens (steps, jumps to the end)
};

} // namespace kt
