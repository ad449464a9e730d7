// The engine's view record: one instance, written by the game, read by the engine.
#include "engine/gl/engine_view.h"

EngineView gEngineView;
