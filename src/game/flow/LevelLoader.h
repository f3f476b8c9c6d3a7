// Loads a scene by build index in the background, for an interface control.
//
// `LoadScene` starts the load and returns; the engine switches scenes when it is ready. The routine
// that owns the start waits at most one frame for it and then ends: nothing follows the load here.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <memory>

namespace kt {

class AsyncOperation;

class LevelLoader : public Component {
public:
    void LoadScene(int index);

private:
    Routine LoadInBackground(std::shared_ptr<AsyncOperation> load);
};

} // namespace kt
