#pragma once
// The fixtures of the end-to-end tests that drive the real Brivan: a fresh folder holding the
// demo base/ tree (not entered: the program runs in it, the test does not) and the program
// to start there; and the same on an X server of the test's own, with the program started
// and its window focused, keys pressed and commands run on that display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/brivan_process.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

namespace e2e {

class DemoFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    ASSERT_TRUE(MakeDemoTree(folder_.path())) << ReadText(folder_.path() + "/content.txt");
  }

  std::string Base(const std::string& path) const { return folder_.path() + "/base/" + path; }
  std::string Log() const { return ReadText(Base("engine.log")); }

  TempFolder folder_{false};
  BrivanProcess brivan_;
};

// The private X server of a DemoTreeTest, a base of its own so that the server starts before
// the program and ends after it.
struct PrivateDisplayHolder {
  PrivateDisplay display_;
};

class DemoTreeTest : protected PrivateDisplayHolder, public DemoFolderTest {
protected:
  void SetUp() override {
    ASSERT_FALSE(display_.name().empty()) << "no Xvfb";
    DemoFolderTest::SetUp();
  }

  // Starts Brivan on the display (with the extra "NAME=value" environment entries), waits
  // until it renders and gives its window the focus.
  void Start(const std::vector<std::string>& environment = {}) {
    ASSERT_TRUE(brivan_.Start(folder_.path(), display_.name(), environment));
    ASSERT_TRUE(brivan_.WaitUntilRendering(30)) << "Brivan ended early, or did not render\n" << Log() << brivan_.Err();
    window_ = brivan_.FocusWindow();
    ASSERT_FALSE(window_.empty()) << "no window";
    Sleep(300);
  }

  std::string Run(const std::string& command) const { return Shell(command, display_.name()); }
  void Press(const std::string& key, int holdMs = 150) const { PressKey(key, holdMs, display_.name()); }

  std::string window_;
};

}  // namespace e2e
