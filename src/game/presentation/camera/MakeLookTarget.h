// Marks its object as the scene's look target: when enabled, its transform becomes `LookAt::hotTarget`,
// which every LookAt turns its back to. The MakeLookTarget enabled last wins; disabling it does not
// clear the target.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class MakeLookTarget : public Component {
public:
    void OnEnable() override;
};

} // namespace kt
