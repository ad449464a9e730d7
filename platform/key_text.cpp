/*
 * Maps a virtual-key number and the Shift state to the character a US layout types, or 0 for a key
 * that types nothing.
 */
#include "platform/key_text.h"

#include "platform/key_numbers.h"

namespace platform {

char KeyCharacter(int vk, bool shift) {
  // Letter keys have virtual-key numbers equal to their upper-case ASCII codes, so without Shift
  // they are moved down to lower case.
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
  // Shifted digits index a string of the symbols above 0 through 9 on a US keyboard, so '0' gives
  // ')' and '1' gives '!'.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
  switch (vk) {
    case VK_SPACE: return ' ';
    // The keypad's operators type the same with Shift or without.
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
  }
}

}  // namespace platform
