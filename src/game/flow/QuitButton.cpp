/*
 * Exposes the engine's quit request as an operation that scene data can bind.
 */
#include "game/flow/QuitButton.h"

#include "engine/core/EngineContext.h"
#include "engine/scene/Reflect.h"

namespace kt {

void QuitButton::Quit() { EngineContext::Current().Quit(); }

KT_COMPONENT(QuitButton) { t.Operation("Quit", &QuitButton::Quit); }

} // namespace kt
