#include "engine/ui/text_entry.h"

#include <climits>
#include <cstring>

#include "platform/key_numbers.h"
#include "platform/key_text.h"

TextEntry gTextEntry;

namespace {

constexpr int kMaxTextLength = TextEntry::kTextSize - 1;

bool IsStringCode(int code) {
  return (code >= '0' && code <= 'Z') || code == VK_SPACE || (code >= VK_MULTIPLY && code <= VK_DIVIDE) ||
         (code >= VK_OEM_1 && code <= VK_OEM_3) || (code >= VK_OEM_4 && code <= VK_OEM_7);
}

}  // namespace

TextEntry::TextEntry() {
  memset(keyDown_, 0, sizeof keyDown_);
  memset(keyTaken_, 0, sizeof keyTaken_);
  memset(text_, 0, sizeof text_);
}

bool TextEntry::BeginTextEntry(int mode) {
  if (mode >= 4 || mode < 0) {
    mode_ = kTextEntryNone;
    return false;
  }
  // Not within the pass of an Enter or the next one: the Enter that ended the last entry
  // must not start and end the next one at once.
  if (passCounter_ <= 1) return false;
  ticking_ = 0;
  done_ = 0;
  mode_ = mode;
  if (mode == kTextEntryNumber) {
    number_ = 0;
    lengthOrSign_ = 1;
  } else if (mode == kTextEntryString || mode == kTextEntryKey) {
    lengthOrSign_ = 0;
  }
  return true;
}

void TextEntry::TickTextEntry() {
  if (ticking_ && passCounter_ < INT_MAX) ++passCounter_;
}

// Every key-down message of a key is one press: auto-repeat included.
bool TextEntry::TakeKeyPress(int code) {
  bool taken = false;
  if (keyDown_[code] && !keyTaken_[code]) {
    keyTaken_[code] = 1;
    keyDown_[code] = 0;
    taken = true;
  }
  if (!keyDown_[code]) keyTaken_[code] = 0;
  return taken;
}

bool TextEntry::HandleTextEntryKey(int code, bool shift) {
  if (code < 0 || code > 255) return true;  // not a virtual-key code: no table holds it
  keyDown_[code] = 1;
  if (done_) return true;

  if (code == VK_RETURN) {
    if (mode_ == kTextEntryString && lengthOrSign_ >= 0 && lengthOrSign_ < kTextSize) {
      text_[lengthOrSign_] = 0;
      ++lengthOrSign_;
    }
    ticking_ = 1;
    passCounter_ = 0;
    done_ = 1;
  }

  switch (mode_) {
    case kTextEntryString:
      if (code == VK_BACK) {
        if (lengthOrSign_ > 0) text_[--lengthOrSign_] = 0;
      } else if (IsStringCode(code) && TakeKeyPress(code)) {
        // The character, not the key code: the codes of the punctuation keys and the keypad
        // are no characters of their own ('.' is 0xBE), and a name typed with them could not
        // be read.
        const char character = platform::KeyCharacter(code, shift);
        if (character != 0 && lengthOrSign_ < kMaxTextLength) text_[lengthOrSign_++] = character;
      }
      break;
    case kTextEntryNumber:
      if (code == VK_BACK) {
        number_ /= 10;
      } else if (code >= '0' && code <= '9' && TakeKeyPress(code)) {
        const int digit = code - '0';
        if (number_ <= (INT_MAX - digit) / 10) number_ = number_ * 10 + digit;  // more digits would overflow
      } else if (code == VK_OEM_MINUS && number_ == 0) {
        lengthOrSign_ = -1;
      }
      break;
    case kTextEntryKey:
      if (code >= '0' && code <= 'Z') text_[0] = static_cast<char>(code);
      break;
    default: break;
  }
  return true;
}

const char* TextEntry::GetTextEntryText() const { return text_; }

void TextEntry::StopTextEntry() { mode_ = kTextEntryNone; }

void TextEntry::ClearTextEntryText() { memset(text_, 0, sizeof text_); }

bool TextEntry::IsTextEntryDone() const { return done_ != 0; }

bool TextEntry::TakeTextEntryString(char* destination, int destinationSize) {
  if (!done_ || mode_ != kTextEntryString || !destination || destinationSize <= 0) return false;
  const size_t length = strnlen(text_, sizeof text_ - 1);
  const size_t copied =
      length < static_cast<size_t>(destinationSize) ? length : static_cast<size_t>(destinationSize) - 1;
  memcpy(destination, text_, copied);
  destination[copied] = 0;
  mode_ = kTextEntryNone;
  memset(text_, 0, sizeof text_);
  return true;
}

bool TextEntry::TakeTextEntryLine(char* destination, int destinationSize) {
  if (!TakeTextEntryString(destination, destinationSize)) return false;
  // The Enter that finished this line has been dealt with, so the pass counter's wait for a
  // new start does not apply. It keeps running, as after any Enter, for a later start.
  mode_ = kTextEntryString;
  done_ = 0;
  lengthOrSign_ = 0;
  return true;
}

bool TextEntry::TakeTextEntryNumber(int* destination) {
  const bool ready = done_ && mode_ == kTextEntryNumber;
  if (destination) *destination = ready ? number_ * lengthOrSign_ : 0;
  if (ready) mode_ = kTextEntryNone;
  return ready;
}

bool TextEntry::TakeTextEntryKey(uint8_t* destination) {
  const bool ready = done_ && mode_ == kTextEntryKey;
  if (destination) *destination = ready ? static_cast<uint8_t>(text_[0]) : 0;
  if (ready) mode_ = kTextEntryNone;
  return ready;
}

int TextEntry::GetTextEntryLength() const { return mode_ == kTextEntryString ? lengthOrSign_ : -1; }

int TextEntry::GetTextEntryNumber() {
  if (!done_ || mode_ != kTextEntryNumber) return 0;
  mode_ = kTextEntryNone;
  return number_ * lengthOrSign_;
}

uint8_t TextEntry::GetTextEntryKey() {
  if (!done_ || mode_ != kTextEntryKey) return 0;
  mode_ = kTextEntryNone;
  return static_cast<uint8_t>(text_[0]);
}

int TextEntry::GetTextEntryMode() const { return mode_; }
