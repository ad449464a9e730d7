#pragma once
// Cut-scenes: a film played full screen in the engine's window, its pictures with its sound,
// until it ends or the player presses Enter, Escape or Space (or asks to close the window).
// The window goes back to its size and place afterwards. With sound the pictures follow the
// sound's clock; a film without sound, or without an audio device to play it on, plays
// silently on its own clock. Blocks the calling thread; the window's messages are handled
// inside.
#include <cstdint>

// Result codes, with the values the engine's callers know from the system it was written for.
constexpr int32_t kCutsceneOk = 0;                                           // played to its end or skipped
constexpr int32_t kCutsceneNullName = static_cast<int32_t>(0x80004003u);     // no file name
constexpr int32_t kCutsceneNoWindow = static_cast<int32_t>(0x80004005u);     // no window to play in
constexpr int32_t kCutsceneNoInterface = static_cast<int32_t>(0x80004002u);  // the file has no video
constexpr int32_t kCutsceneFileNotFound = static_cast<int32_t>(0x80070002u);
constexpr int32_t kCutsceneUnsupported = static_cast<int32_t>(0x80040265u);  // not a file we can decode

extern int gCutscenePlaying;  // the playback loop runs while non-zero

int32_t PlayCutscene(const char* fileName, const void* instance);

// Shows a formatted error in a box titled "PlayCutscene Error" (at most 1023 characters).
void ShowCutsceneError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Called after each frame is drawn and before it is shown, with the film's frame number from 0
// (a frame left out to keep up with the sound is neither drawn nor reported). For tests and
// tools that want to look at the frame; null by default.
using CutsceneFrameHook = void (*)(int frameIndex);
void SetCutsceneFrameHook(CutsceneFrameHook hook);
