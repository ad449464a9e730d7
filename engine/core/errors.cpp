/*
 * Shows errors in the platform message box with the error icon and writes lines to the engine log.
 * RaiseFatalError also closes the log and keeps the status of its first call, which
 * FatalErrorRaised later hands back.
 */
#include "engine/core/errors.h"

#include <cstring>

#include "engine/core/engine_log.h"
#include "platform/message_box.h"

namespace {

bool gFatalRaised = false;
int gFatalStatus = 0;

}  // namespace

void ShowErrorBox(const char* text, const char* caption) {
  platform::ShowMessageBox(text, caption, platform::MB_OK | platform::MB_ICONERROR);
}

void RaiseFatalError(int status, const char* boxText, const char* boxCaption, const char* logLine) {
  ShowErrorBox(boxText, boxCaption);
  gEngineLog.WriteEngineLog("%s", logLine);
  gEngineLog.CloseEngineLog();
  // The first error raised decides the status; whatever follows in its pass cannot change it.
  if (gFatalRaised) return;
  gFatalRaised = true;
  gFatalStatus = status;
}

bool FatalErrorRaised(int& status) {
  // With nothing raised, status is left as the caller had it.
  if (gFatalRaised) status = gFatalStatus;
  return gFatalRaised;
}

void LogAndPrint(const char* colour, const char* line) {
  gEngineLog.WriteEngineLog("%s", line);
  const size_t length = strlen(line);
  // An empty line has length 0, so it too gets the added line break.
  LogPrint("%s%s%s", colour, line, length > 0 && line[length - 1] == '\n' ? "" : "\n");
}
