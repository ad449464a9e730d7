// Keyboard and mouse state come with the input layer; until then events only become messages.
#include "platform/input_events.h"

namespace platform {

void OnInputEvent(const SDL_Event&) {}
void OnFocusChanged(bool) {}

}  // namespace platform
