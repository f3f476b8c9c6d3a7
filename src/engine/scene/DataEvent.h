// An event whose listeners can be set in data, like an interface button's click.
//
// A scene file lists the calls of such a field: the target component, the name of one of its
// registered operations and an optional int, float, string or bool argument:
//     "onClick": [{"target": "Menu/Panel", "component": "PageSwitcher", "operation": "Show", "arg": 2}]
// Invoking the event makes those calls in order, skipping targets that are gone, and then calls the
// listeners added in code.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <vector>

namespace kt {

class DataEvent {
public:
    struct Call {
        Ref<Component> target;
        std::string operation;
        OperationArg arg;
    };

    template <class... A> ListenerId AddListener(A&&... args) {
        return runtime_.AddListener(std::forward<A>(args)...);
    }
    void RemoveListener(ListenerId id) { runtime_.RemoveListener(id); }
    void RemoveAllListeners() { runtime_.RemoveAllListeners(); }

    void Invoke();

    std::vector<Call>& calls() { return calls_; }
    const std::vector<Call>& calls() const { return calls_; }

private:
    std::vector<Call> calls_;
    Event<> runtime_;
};

} // namespace kt
