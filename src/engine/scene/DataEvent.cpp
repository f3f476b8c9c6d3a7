#include "engine/scene/DataEvent.h"

namespace kt {

void DataEvent::Invoke() {
    const std::vector<Call> calls = calls_; // a call may edit the list
    for (const Call& call : calls)
        if (Component* target = call.target.Get()) CallOperation(*target, call.operation, call.arg);
    runtime_.Invoke();
}

} // namespace kt
