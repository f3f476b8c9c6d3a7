/*
 * Starts an asynchronous scene load from a build index and hands it to a short coroutine.
 */
#include "game/flow/LevelLoader.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"

namespace kt {

void LevelLoader::LoadScene(int index) {
    StartRoutine(LoadInBackground(SceneManager::LoadSceneAsync(index)));
}

// Taken by value, so the coroutine keeps its share of the operation while suspended.
Routine LevelLoader::LoadInBackground(std::shared_ptr<AsyncOperation> load) {
    if (!load->isDone()) co_await NextFrame();
}

KT_COMPONENT(LevelLoader) { t.Operation("LoadScene", &LevelLoader::LoadScene); }

} // namespace kt
