/*
 * Passes the active scene's name to the replay requests service when the button is clicked, and
 * does nothing while that service reports itself unavailable.
 */
#include "game/replay/ReplayButton.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/ReplayRequests.h"

namespace kt {

void ReplayButton::Execute() {
    ReplayRequests& requests = Engine::Current().Service<ReplayRequests>();
    if (requests.available()) requests.OpenCurrentAttempt(SceneManager::GetActiveSceneName());
}

KT_COMPONENT(ReplayButton) { t.Operation("Execute", &ReplayButton::Execute); }

} // namespace kt
