// The page tests' elements: a TweenHandler that enters by scaling (effect "Scale", 0.5 s, linear), and
// `HasEntered`, whether its last call was an entrance that has played (its scale has reached 1).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/ui/TweenHandler.h"

namespace kt::test {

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

} // namespace kt::test
