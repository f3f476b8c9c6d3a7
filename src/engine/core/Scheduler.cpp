/*
 * Runs delayed calls, delayed destructions and routines once per frame. New work goes into two
 * vectors, and cancelling or stopping only marks entries there, because operations and routines
 * can call back into the scheduler during a pass; RunFrame erases marked entries at fixed points.
 * Targets and owners are held as ids and resolved at use. Each Running entry owns its coroutine
 * frame, which Finish destroys.
 */
#include "engine/core/Scheduler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/services/Log.h"

#include <algorithm>

namespace kt {

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Schedule(Timed timed) {
    timed.sequence = ++nextSequence_;
    timed.startFrame = Time::frameCount();
    timed.startTime = Time::frameTime();
    timed_.push_back(std::move(timed));
}

void Scheduler::Invoke(Component& component, std::string_view operation, double delaySeconds) {
    // Schedule overwrites the three zeros with the sequence, frame and time.
    Schedule(Timed{0, component.id(), std::string(operation), false, delaySeconds, 0, 0.0});
}

void Scheduler::DestroyLater(ObjectId target, double delaySeconds) {
    Schedule(Timed{0, target, {}, true, delaySeconds, 0, 0.0});
}

void Scheduler::CancelInvokes(ObjectId component, std::optional<std::string_view> operation) {
    for (Timed& t : timed_)
        if (!t.isDestroy && t.target == component && (!operation || t.operation == *operation))
            t.cancelled = true;
}

bool Scheduler::IsInvoking(ObjectId component, std::optional<std::string_view> operation) const {
    return std::any_of(timed_.begin(), timed_.end(), [&](const Timed& t) {
        return !t.cancelled && !t.isDestroy && t.target == component &&
               (!operation || t.operation == *operation);
    });
}

RoutineHandle Scheduler::StartRoutine(Component& owner, Routine routine) {
    if (routine.IsDone()) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        Log::Warning("routine not started: object '", owner.gameObject().name(), "' is inactive");
        // Release was not called, so the refused routine's frame is destroyed along with the
        // parameter.
        return {};
    }
    const uint64_t id = ++nextRoutine_;
    routines_.push_back(Running{id, owner.id(), routine.Release()});
    // Run up to the first wait. Look the entry up again afterwards: the routine may start others.
    {
        Running& r = routines_.back();
        r.running = true;
        r.handle.resume();
    }
    auto it = std::find_if(routines_.begin(), routines_.end(), [&](const Running& r) { return r.id == id; });
    it->running = false;
    // The routine may have ended or stopped itself during this first run; the caller then gets an
    // empty handle.
    const bool finished = it->handle.done() || it->stopped;
    if (finished) Finish(*it);
    return finished ? RoutineHandle{} : RoutineHandle{id};
}

// An executing coroutine must not be destroyed, so it is only marked, and the code that resumed it
// calls Finish again once running is false. Destroying the outermost frame also destroys awaited
// children, as each child's Routine lives in its parent's frame.
void Scheduler::Finish(Running& r) {
    r.stopped = true;
    if (!r.running && r.handle) {
        r.handle.destroy();
        r.handle = {};
    }
}

void Scheduler::StopRoutine(ObjectId owner, RoutineHandle routine) {
    for (Running& r : routines_)
        if (r.id == routine.value && r.owner == owner) Finish(r);
}

void Scheduler::StopRoutines(ObjectId owner) {
    for (Running& r : routines_)
        if (r.owner == owner) Finish(r);
}

size_t Scheduler::RunningRoutineCount(ObjectId owner) const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [&](const Running& r) {
        return r.owner == owner && !r.stopped;
    }));
}

void Scheduler::RunFrame() {
    RunDueCalls();
    RunRoutines();
}

void Scheduler::RunDueCalls() {
    const long long frame = Time::frameCount();
    const double now = Time::frameTime();
    // Due entries are copied out before any runs, since an operation may schedule more and
    // reallocate timed_.
    std::vector<Timed> due;
    for (Timed& t : timed_)
        if (!t.cancelled && frame > t.startFrame && now - t.startTime >= t.delay - kWaitEpsilon) {
            due.push_back(t);
            t.cancelled = true;
        }
    std::erase_if(timed_, [](const Timed& t) { return t.cancelled; });
    std::stable_sort(due.begin(), due.end(), [](const Timed& a, const Timed& b) {
        // A 0.5 s delay set at time 2.0 falls due at 2.5, after a 0.1 s delay set at 2.3, which
        // falls due at 2.4.
        const double da = a.startTime + a.delay, db = b.startTime + b.delay;
        return da != db ? da < db : a.sequence < b.sequence;
    });
    for (const Timed& t : due) {
        // Looked up at its turn, so a target gone since scheduling is skipped.
        Object* target = ObjectRegistry::Resolve(t.target);
        if (!target) continue;
        if (t.isDestroy) {
            if (auto* object = dynamic_cast<GameObject*>(target))
                Destroy(object);
            else if (auto* component = dynamic_cast<Component*>(target))
                Destroy(component);
        } else if (auto* component = dynamic_cast<Component*>(target)) {
            CallOperation(*component, t.operation);
        }
    }
}

void Scheduler::RunRoutines() {
    const long long frame = Time::frameCount();
    const double now = Time::frameTime();
    const double real = Time::realtimeSinceStartup();
    // Routines started during this pass wait for the next frame.
    const size_t count = routines_.size();
    // Indexed access, because a resumed routine may start another and reallocate routines_;
    // entries are erased only after the loop, so indices hold.
    for (size_t i = 0; i < count; ++i) {
        if (routines_[i].stopped) continue;
        if (!ObjectRegistry::IsAlive(routines_[i].owner)) {
            Finish(routines_[i]);
            continue;
        }
        // Resume the innermost child; if it ends, its parent continues within the same resume()
        // call.
        Routine::Handle leaf = LeafOf(routines_[i].handle);
        if (!IsWaitOver(leaf.promise().wait, frame, now, real)) continue;
        routines_[i].running = true;
        leaf.resume();
        routines_[i].running = false;
        if (routines_[i].handle.done() || routines_[i].stopped) Finish(routines_[i]);
    }
    std::erase_if(routines_, [](const Running& r) { return r.stopped && !r.handle; });
}

void Scheduler::Clear() {
    timed_.clear();
    for (Running& r : routines_) {
        // With the flag cleared, Finish destroys the frame instead of only marking it; a Running
        // holds a bare handle, so clearing the vector alone would leak it.
        r.running = false;
        Finish(r);
    }
    routines_.clear();
}

} // namespace kt
