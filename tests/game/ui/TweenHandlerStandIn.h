// A stand-in for the interface element's TweenHandler, registered under that name, that records the
// entrance and exit calls a page makes. Remove it once the element itself is in the tree.
#pragma once

#include "engine/core/GameObject.h"

#include <string>
#include <vector>

namespace kt::test {

class TweenHandlerStandIn : public Component {
public:
    // "<object name>:in" and "<object name>:out".
    void Call_Anim() { Calls().push_back(gameObject().name() + ":in"); }
    void Reverse_Anim() { Calls().push_back(gameObject().name() + ":out"); }

    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
};

} // namespace kt::test
