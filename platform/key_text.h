#pragma once
// The character a key types on a US keyboard layout, for text typed at a prompt. Key messages
// carry virtual-key numbers, which name keys, not characters: the '.' key is VK_OEM_PERIOD, and
// with Shift held it types '>'. The platform marks Shift in the key message (messages.h).
namespace platform {

// The character the key vk types with or without Shift: letters, digits, the space bar, the
// punctuation keys and the keypad's operators; 0 for a key that types nothing.
char KeyCharacter(int vk, bool shift);

}  // namespace platform
