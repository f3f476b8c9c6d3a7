// Turns an object so that its forward points away from the scene's look target (`hotTarget`), every
// frame: billboards and markers that face the camera rig's chosen point keep their back to it.
//
// The target is one static shared by every LookAt; a MakeLookTarget sets it when enabled, and nothing
// ever clears it. An object standing on the target (closer than 0.00001) has no direction to face and
// keeps the rotation it has.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class Transform;

class LookAt : public Component {
public:
    static Ref<Transform> hotTarget; // empty at start; the MakeLookTarget enabled last

    void Update() override;
};

} // namespace kt
