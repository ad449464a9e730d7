/*
 * Clears a GL test context to opaque red and checks that one pixel reads back as pure red.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "tests/support/gl_test_context.h"

TEST(GlContext, ClearsAndReadsBack) {
  GlTestContext gl;
  ASSERT_TRUE(gl.ok()) << gl.error();
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char rgb[3];
  gl.ReadPixel(10, 10, rgb);
  // A channel cleared to 1.0 reads back as 255 in an unsigned byte.
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 0);
}
