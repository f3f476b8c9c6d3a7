/*
 * Instantiates the replay_viewer template and takes the controls and the camera from its root
 * object; without a root both references stay empty.
 */
#include "app/viewer/ViewerObjects.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Template.h"
#include "game/replay/ReplayCamera.h"
#include "game/replay/ReplayViewerControls.h"

namespace kt {

ViewerObjects ViewerObjects::Add() {
    ViewerObjects objects;
    if (GameObject* root = Instantiate(TemplateRef{"replay_viewer"})) {
        objects.controls = root->GetComponent<ReplayViewerControls>();
        objects.camera = root->GetComponent<ReplayCamera>();
    }
    return objects;
}

} // namespace kt
