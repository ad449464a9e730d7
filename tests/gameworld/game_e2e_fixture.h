#pragma once
// The fixture of the game-world end-to-end tests: the real Brivan on the display the runner
// gives them, in a fresh demo tree whose settings go straight into the mission "test".
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/e2e_fixture.h"
#include "tools/lib/engine_cfg.h"

class DemoMissionTest : public e2e::DemoFolderTest {
protected:
  void SetUp() override {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "the runner gives end-to-end tests a display";
    DemoFolderTest::SetUp();
    if (HasFatalFailure()) return;
    EngineCfgValues values;
    values.menuRun = false;  // straight into the mission "test"
    ASSERT_TRUE(WriteEngineCfg(Base("settings/engine.cfg"), values));
  }
};
