#pragma once
// The reader's timed debug log. Off unless a path was set (SetRarDebugLogPath in urarlib.h).

// Opens the log on first use after a path was set; does nothing when logging is off.
void OpenRarDebugLog();
void RarDebugLog(const char* message, const char* sourceFile, unsigned sourceLine);
void RarDebugLogFormat(const char* sourceFile, unsigned sourceLine, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#define RAR_LOG(message) RarDebugLog((message), kRarSourceName, __LINE__)
#define RAR_LOGF(...) RarDebugLogFormat(kRarSourceName, __LINE__, __VA_ARGS__)
