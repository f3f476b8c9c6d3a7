// The page tests' elements: the interface element's TweenHandler when it is in the tree, else a
// stand-in registered under its name that records the entrance and exit calls a page makes.
//
// Either way an element is made to enter by scaling (effect "Scale", 0.5 s, linear), and
// `HasEntered` tells whether its last call was an entrance that has played (the real element: its
// scale has reached 1).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <string>
#include <vector>

#if __has_include("game/ui/TweenHandler.h")
#include "game/ui/TweenHandler.h"
#define KT_REAL_TWEEN_HANDLER 1
#endif

namespace kt::test {

#ifdef KT_REAL_TWEEN_HANDLER

using PageElement = TweenHandler;

inline PageElement* AddPageElement(GameObject& object) {
    const bool active = object.activeSelf();
    object.SetActive(false); // so that enabling it puts the element into the scale's start pose
    auto* element = object.AddComponent<TweenHandler>();
    element->m_EffectType = TweenHandler::e_EffectType::Scale;
    element->mf_Time = 0.5f;
    element->effectType = 21;
    object.SetActive(active);
    return element;
}

inline bool HasEntered(const GameObject& object) { return object.transform().localScale().x > 0.99f; }

#else

class TweenHandlerStandIn : public Component {
public:
    // The fields the scene data of the tests sets; nothing reads them.
    std::string m_EffectType;
    float mf_Time = 0.5f;
    int effectType = 0;

    void Call_Anim() { Calls().push_back(gameObject().name() + ":in"); }
    void Reverse_Anim() { Calls().push_back(gameObject().name() + ":out"); }

    // "<object name>:in" and "<object name>:out", in call order.
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
};

using PageElement = TweenHandlerStandIn;

inline PageElement* AddPageElement(GameObject& object) { return object.AddComponent<TweenHandlerStandIn>(); }

inline bool HasEntered(const GameObject& object) {
    const auto& calls = TweenHandlerStandIn::Calls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->rfind(object.name() + ":", 0) == 0) return it->substr(object.name().size() + 1) == "in";
    return false;
}

#endif

} // namespace kt::test
