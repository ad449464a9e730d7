#pragma once
// A fixture for a suite of GL tests that share one real GL context (width x height, hidden),
// made before the suite's first test and ended after its last. A suite that also ends state
// of its own calls GlSuiteTest::TearDownTestSuite() last from its own.
#include <gtest/gtest.h>

#include "tests/support/gl_test_context.h"

template <int Width = 1024, int Height = 768>
class GlSuiteTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gl_ = new GlTestContext(Width, Height); }
  static void TearDownTestSuite() {
    delete gl_;
    gl_ = nullptr;
  }

  static inline GlTestContext* gl_ = nullptr;
};
