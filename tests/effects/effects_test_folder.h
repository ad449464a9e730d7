#pragma once
// A fixture whose every test gets a fresh temporary folder of its own, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

class EffectsFolderTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }

  TempFolder folder_{false};
  const std::filesystem::path dir = folder_.path();
};
