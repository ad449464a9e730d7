// Placeholder until the text entry lands: keys are taken and nothing is typed.
#include "engine/text_entry.h"

TextEntry gTextEntry;

bool TextEntry::BeginTextEntry(int) { return false; }
void TextEntry::TickTextEntry() {}
bool TextEntry::HandleTextEntryKey(int) { return true; }
const char* TextEntry::GetTextEntryText() const { return ""; }
void TextEntry::StopTextEntry() {}
void TextEntry::ClearTextEntryText() {}
