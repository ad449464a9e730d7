/*
 * Checks BoxRegistry's slot handling and point tests, and that BuildShadowMatrix flattens points
 * onto a plane. AddBox hands back a slot, and the box counts only once CommitBox succeeds; SetBox
 * writes a given slot directly. The point cases expect each box's bounds to be its position plus
 * its corner offsets, shifted by 2 on every axis, with points on a face counted outside.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/draw/gl_utils.h"
#include "engine/level/box_registry.h"

namespace {

TEST(BoxRegistry, PointInBoxTable) {
  auto reg = std::make_unique<BoxRegistry>();
  const int i = reg->AddBox(0, 0, 0, -16, -16, -16, 16, 16, 16);
  ASSERT_EQ(i, 0);
  ASSERT_TRUE(reg->CommitBox());
  const int j = reg->AddBox(100, 50, -20, 0, 0, 0, 10, 20, 30);
  ASSERT_EQ(j, 1);
  reg->CommitBox();
  struct Case {
    float x, y, z;
    int index;
    bool inside;
    const char* what;
  };
  // For box 0 the shifted bounds run from -14 to 18 on each axis, and both ends are excluded, so
  // -14 and 18 miss while 17.99 hits.
  const Case cases[] = {
      {17, 17, 17, 0, true, "the box is moved by +2"},
      {-15, -15, -15, 0, false, "below the moved lower corner"},
      {-14, 0, 0, 0, false, "exactly on lo + 2 in x"},
      {0, 18, 0, 0, false, "exactly on hi + 2 in y"},
      {0, 0, 17.99f, 0, true, "just inside hi + 2 in z"},
      {0, 0, 18, 0, false, "exactly on hi + 2 in z"},
      {105, 60, 0, 1, true, "second box"},
      {105, 60, 0, 0, false, "not in the first box"},
      {101, 51, -18, 1, false, "on the second box's lower face"},
      {0, 0, 0, -1, false, "negative index"},
      {0, 0, 0, 1000, false, "index past the table"},
      {0, 0, 0, 5, false, "unused slot"},
  };
  for (const Case& c : cases) EXPECT_EQ(reg->IsPointInBox(c.x, c.y, c.z, c.index), c.inside) << c.what;
}

TEST(BoxRegistry, AddWithoutCommitReusesTheSlot) {
  auto reg = std::make_unique<BoxRegistry>();
  EXPECT_EQ(reg->AddBox(1, 1, 1, 0, 0, 0, 1, 1, 1), 0);
  EXPECT_EQ(reg->AddBox(2, 2, 2, 0, 0, 0, 1, 1, 1), 0);
  EXPECT_EQ(reg->GetBoxCount(), 0);
  EXPECT_EQ(reg->position[0].x, 2.0f);
  // Bounds become 5 - 1 + 2 = 6 to 5 + 1 + 2 = 8, so (7, 7, 7) is inside even though the slot was
  // never committed.
  reg->SetBox(5, 5, 5, -1, -1, -1, 1, 1, 1, 0);
  EXPECT_TRUE(reg->IsPointInBox(7, 7, 7, 0));
  reg->SetBox(5, 5, 5, -1, -1, -1, 1, 1, 1, 1000);  // ignored
  reg->SetBox(5, 5, 5, -1, -1, -1, 1, 1, 1, -3);    // ignored
  EXPECT_FALSE(reg->IsPointInBox(7, 7, 7, 1000));
}

TEST(BoxRegistry, FullRegistryRefusesCleanly) {
  auto reg = std::make_unique<BoxRegistry>();
  for (int k = 0; k < BoxRegistry::kCapacity; ++k) {
    ASSERT_EQ(reg->AddBox(float(k), 0, 0, -1, -1, -1, 1, 1, 1), k);
    ASSERT_TRUE(reg->CommitBox());
  }
  EXPECT_EQ(reg->GetBoxCount(), 1000);
  EXPECT_EQ(reg->AddBox(0, 0, 0, -1, -1, -1, 1, 1, 1), -1);
  EXPECT_FALSE(reg->CommitBox());
  EXPECT_EQ(reg->GetBoxCount(), 1000);
  // Box 999 sits at x = 999, so its shifted x bounds are 1000 to 1002, and y and z run from 1 to
  // 3.
  EXPECT_TRUE(reg->IsPointInBox(999 + 2, 2, 2, 999));
  EXPECT_FALSE(reg->IsPointInBox(0, 0, 0, -1));
}

TEST(ShadowMatrix, GroundPlaneFlattensEveryPoint) {
  const float light[4] = {0, 10, 0, 1};
  const float plane[4] = {0, 1, 0, 0};
  float m[16];
  BuildShadowMatrix(m, light, plane);
  const float points[][3] = {{0, 5, 0}, {3, 1, -2}, {-7, 9, 4}, {1, 0, 1}};
  for (const auto& p : points) {
    float out[4];
    // Column-major as in OpenGL: out[r] sums m[4c + r] times coordinate c, with w taken as 1. The
    // point (0, 5, 0) lies straight under the light and lands at the origin.
    for (int r = 0; r < 4; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    ASSERT_NE(out[3], 0.0f);
    EXPECT_NEAR(out[1] / out[3], 0.0f, 1e-6) << p[0] << "," << p[1] << "," << p[2];
  }
  // A point on the ground stays where it is.
  float out[4];
  for (int r = 0; r < 4; ++r) out[r] = m[r] * 1 + m[4 + r] * 0 + m[8 + r] * 1 + m[12 + r];
  EXPECT_NEAR(out[0] / out[3], 1.0f, 1e-6);
  EXPECT_NEAR(out[2] / out[3], 1.0f, 1e-6);
}

}  // namespace
