#pragma once
// Seam between the event pump (platform/window.cpp) and the keyboard and mouse state.
// Platform-internal: only platform/ sources include this header.
#include <SDL.h>

namespace platform {

// Called by the event pump for every window-system event, before it becomes a message.
void OnInputEvent(const SDL_Event& event);
// Called when the engine window gains or loses the keyboard focus.
void OnFocusChanged(bool focused);

}  // namespace platform
