// Placeholder until the input layer lands: no key is ever held.
#include "engine/input.h"

InputManager* gInput = nullptr;

bool InputManager::InitInput(const void*, const void*, int) { return true; }
bool InputManager::UpdateInput() { return true; }
bool InputManager::IsKeyDown(int) const { return false; }
bool InputManager::ShutdownInput() { return true; }
