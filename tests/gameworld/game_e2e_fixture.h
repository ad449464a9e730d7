#pragma once
// The fixture of the game-world end-to-end tests: the real Brivan on the display the runner
// gives them, in a fresh demo tree whose settings go straight into the mission "test".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/gameworld/gameworld_support.h"
#include "tests/support/brivan_process.h"
#include "tools/lib/engine_cfg.h"

class DemoMissionTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "the runner gives end-to-end tests a display";
    ASSERT_TRUE(folder_.ok());
    ASSERT_TRUE(e2e::MakeDemoTree(folder_.path())) << ReadText(folder_.path() + "/content.txt");
    EngineCfgValues values;
    values.menuRun = false;  // straight into the mission "test"
    ASSERT_TRUE(WriteEngineCfg(Base("settings/engine.cfg"), values));
  }

  std::string Base(const std::string& path) const { return folder_.path() + "/base/" + path; }
  std::string Log() const { return ReadText(Base("engine.log")); }

  GameWorldFolder folder_;
  e2e::BrivanProcess brivan_;
};
