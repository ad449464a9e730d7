#pragma once
// Window messages with the numbers that the engine's window procedure was written against.
// The platform's event pump turns the window system's events into them. Key messages carry
// virtual-key numbers (VK_*, platform/key_numbers.h), which come with this header.
#include <cstdint>

#include "platform/key_numbers.h"

// Messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;

// WM_SIZE's wParam.
constexpr uintptr_t SIZE_RESTORED = 0;
constexpr uintptr_t SIZE_MINIMIZED = 1;

// A key message's lParam has a bit the keyboard leaves unused (Windows reserves bits 25-28)
// set when Shift was held as the key went down: the character the key types depends on it
// (platform/key_text.h). The repeat count (bits 0-15) and the repeat and release bits (30, 31)
// are where the keyboard puts them.
constexpr intptr_t kKeyShiftFlag = intptr_t(1) << 25;
constexpr bool IsShiftHeld(intptr_t lParam) { return (lParam & kKeyShiftFlag) != 0; }

// The two 16-bit halves of a message parameter (sizes and client coordinates).
constexpr intptr_t MakeLParam(int low, int high) {
  return static_cast<intptr_t>((static_cast<uint32_t>(high & 0xFFFF) << 16) | static_cast<uint32_t>(low & 0xFFFF));
}
constexpr int LowWord(intptr_t value) { return static_cast<int>(static_cast<uint32_t>(value) & 0xFFFFu); }
constexpr int HighWord(intptr_t value) { return static_cast<int>((static_cast<uint32_t>(value) >> 16) & 0xFFFFu); }
