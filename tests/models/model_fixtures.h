#pragma once
// Shared helpers of the model tests: the message boxes shown, and a fixture with a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/support/temp_folder.h"

namespace models_test {

// Every message box line shown since the last Clear (headless boxes reach the log hook).
inline std::vector<std::string>& Messages() {
  static std::vector<std::string> lines;
  return lines;
}

inline void CaptureMessage(const char* line) { Messages().push_back(line); }

// A test fixture with a temporary folder and captured message boxes.
class ModelFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("BRIVAN_HEADLESS", "1", 1);  // boxes become lines, never a window to wait on
    ASSERT_FALSE(folder_.path().empty());
    Messages().clear();
    platform::SetMessageBoxLogHook(CaptureMessage);
  }
  void TearDown() override { platform::SetMessageBoxLogHook(nullptr); }

  // The one "Error" box expected since SetUp, as its text.
  std::string OnlyErrorText() const {
    if (Messages().size() != 1) return "<" + std::to_string(Messages().size()) + " boxes>";
    const std::string prefix = "MessageBox [Error]: ";
    const std::string& line = Messages()[0];
    if (line.compare(0, prefix.size(), prefix) != 0) return "<not an Error box: " + line + ">";
    return line.substr(prefix.size());
  }

  TempFolder folder_{false};
};

}  // namespace models_test
