#include "game/presentation/crash/Reloader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/tween/Tweens.h"
#include "game/skater/PlayerMainController.h"

namespace kt {

void Reloader::Start() {
    input = &Input::GetPlayer("Default");
    if (GameObject* rider = currentPlayer.Get()) {
        spawnPostion = rider->transform().position();
        spawnRotation = rider->transform().rotation();
    } else {
        Log::Warning("Reloader on '", gameObject().name(),
                     "': no current player; spawning at the pose set in data");
    }
    player = PlayerMainController::LatestInstance;
    // Start runs once, so the static event gets this listener once; it goes with this component.
    if (!subscribed_) {
        PlayerMainController::OnNewController().AddListener(this, &Reloader::SetNewPlayer);
        subscribed_ = true;
    }
}

void Reloader::SetNewPlayer(PlayerMainController* controller) {
    player = Ref<PlayerMainController>(controller);
}

void Reloader::Update() {
    if (!input) return;
    if (input->GetButtonDown("Reset")) {
        const GameObject* overlay = tutorial.Get();
        if (!overlay || !overlay->activeInHierarchy()) Reset();
    }
    if (input->GetButtonDown("Pump")) {
        // The rider may be gone (destroyed with no successor yet): nothing to respawn from then.
        const PlayerMainController* rider = player.Get();
        if (rider && rider->State() == PlayerMainController::PlayerState::Crashed &&
            rider->TimeSinceCrash() > kPumpRespawnDelay)
            Reset();
    }
    if (input->GetButtonDown("Back To Menu")) SceneManager::LoadScene(0);
}

void Reloader::Reset() {
    Log::Developer(LogLevel::Error, "--- Reaload");
    // Only the fluent library's tweens: the interface's hashtable tweens are another domain.
    Tweens::KillAll(false);
    // Destruction waits for the end of the frame, so spawning first changes nothing that anyone sees,
    // except that a template that does not load (logged by Instantiate) leaves the old rider in place.
    GameObject* spawned =
        playerPrefab.IsEmpty() ? nullptr : Instantiate(playerPrefab, spawnPostion, spawnRotation);
    if (!spawned) {
        if (playerPrefab.IsEmpty())
            Log::Error("Reloader on '", gameObject().name(), "': no player template to spawn");
        return;
    }
    if (GameObject* old = currentPlayer.Get()) Destroy(old);
    currentPlayer = Ref<GameObject>(spawned);
}

KT_COMPONENT(Reloader) {
    t.Field("tutorial", &Reloader::tutorial);
    t.Field("playerPrefab", &Reloader::playerPrefab);
    t.Field("currentPlayer", &Reloader::currentPlayer);
    t.Field("spawnPostion", &Reloader::spawnPostion);
    t.Field("spawnRotation", &Reloader::spawnRotation);
    t.Operation("Reset", &Reloader::Reset);
}

} // namespace kt
