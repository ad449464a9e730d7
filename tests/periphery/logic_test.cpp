// The edit box's click area, flags and typed-slot index, and the growing sphere's random
// steps: everything that needs no GL context.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/timer.h"
#include "engine/shell.h"
#include "engine/ui/input.h"
#include "game/edit_box.h"
#include "game/growing_sphere.h"
#include "platform/keyboard_mouse.h"
#include "platform/random.h"

namespace {

class EditBoxInput : public ::testing::Test {
protected:
  void SetUp() override {
    platform::ResetInputState();
    platform::SetInputFocus(true);
    input_.InitInput(nullptr, nullptr, 0);
    gInput = &input_;
    gEditKeyGate = 0;
    box_.x = 100;
    box_.y = 200;
    box_.width = 270;
    box_.text = "abc";
  }
  void TearDown() override {
    gInput = nullptr;
    gEditKeyGate = 0;
    platform::ResetInputState();
  }
  // The pointer at (x, y) and the left button let go; with down, pressed there again.
  void Mouse(int x, int y, bool down) {
    gMouseX = x;
    gMouseY = y;
    platform::SetMouseButtonState(0, false);
    if (down) platform::SetMouseButtonState(0, true);
    input_.UpdateInput();
  }
  void Keys(std::initializer_list<int> codes) {
    for (int code = 0; code < platform::kKeyCount; ++code) platform::SetKeyState(code, false);
    for (int code : codes) platform::SetKeyState(code, true);
    input_.UpdateInput();
  }

  InputManager input_;
  EditBox box_;
};

}  // namespace

TEST_F(EditBoxInput, ClicksToggleOnlyStrictlyInsideTheTallClickArea) {
  const struct {
    int x, y;
    bool down;
    bool toggles;
  } cases[] = {
      {101, 201, true, true},    // just inside the top-left corner
      {100, 230, true, false},   // on the left edge
      {101, 200, true, false},   // on the top edge
      {369, 201, true, true},    // just inside the right edge
      {370, 201, true, false},   // on the right edge
      {150, 230, true, true},    // 30 below the top: below the 22-high image, still in the area
      {150, 247, true, true},    // the last row of the 48-high area
      {150, 248, true, false},   // its bottom edge
      {150, 230, false, false},  // inside, button up
      {50, 50, true, false},     // far outside
  };
  for (const auto& c : cases) {
    box_.active = 0;
    Mouse(c.x, c.y, c.down);
    EXPECT_EQ(box_.ClickEditBox(), c.toggles) << c.x << "," << c.y;
    EXPECT_EQ(box_.active, c.toggles ? 1 : 0) << c.x << "," << c.y;
  }
}

TEST_F(EditBoxInput, ASecondClickTogglesTheCursorOff) {
  Mouse(200, 210, true);
  EXPECT_TRUE(box_.ClickEditBox());
  EXPECT_EQ(box_.active, 1);
  // Held on over the next polls: the one click toggled it once.
  for (int poll = 0; poll < 5; ++poll) {
    input_.UpdateInput();
    EXPECT_FALSE(box_.ClickEditBox());
    EXPECT_EQ(box_.active, 1);
  }
  Mouse(200, 210, true);
  EXPECT_TRUE(box_.ClickEditBox());
  EXPECT_EQ(box_.active, 0);
}

TEST_F(EditBoxInput, TheFieldIsFullOnceItsTextIsWiderThanTheBoxLessFifteen) {
  const struct {
    int length, width;
    bool full;
  } cases[] = {{26, 270, true}, {25, 270, false}, {25, 265, false}, {25, 264, true}, {0, 10, true}, {0, 15, false}};
  for (const auto& c : cases) {
    EditBox box;
    box.text = std::string(static_cast<size_t>(c.length), 'x');
    box.width = c.width;
    box.UpdateEditBox();
    EXPECT_EQ(box.full, c.full ? 1 : 0) << c.length << " in " << c.width;
  }
  // Never cleared, even when the box would fit the text again.
  EditBox box;
  box.text = std::string(26, 'x');
  box.width = 270;
  box.UpdateEditBox();
  box.width = 1000;
  box.UpdateEditBox();
  EXPECT_EQ(box.full, 1);
}

TEST_F(EditBoxInput, KeysActOnlyThroughTheGate) {
  box_.active = 1;
  Keys({DIK_RETURN});
  box_.UpdateEditBox();
  EXPECT_EQ(box_.active, 1) << "Enter without the gate";
  EXPECT_EQ(box_.index, 0) << "no key moves the index without the gate";

  gEditKeyGate = 1;
  Keys({});
  for (int i = 0; i < 3; ++i) box_.UpdateEditBox();
  EXPECT_EQ(box_.index, 3);
  Keys({DIK_LSHIFT});  // nothing
  box_.UpdateEditBox();
  EXPECT_EQ(box_.index, 3);
  Keys({DIK_BACK});  // one slot back, both slots cleared
  box_.typed[3] = 'q';
  box_.typed[2] = 'p';
  box_.UpdateEditBox();
  EXPECT_EQ(box_.index, 2);
  EXPECT_EQ(box_.typed[3], 0);
  EXPECT_EQ(box_.typed[2], 0);
  Keys({DIK_RETURN});  // the field loses the focus and stops counting
  box_.UpdateEditBox();
  EXPECT_EQ(box_.active, 0);
  EXPECT_EQ(box_.index, 2);
}

TEST_F(EditBoxInput, TheIndexStaysWithinTheTypedSlots) {
  gEditKeyGate = 1;
  box_.active = 1;
  Keys({});
  for (int i = 0; i < 3 * EditBox::kTypedSlots; ++i) box_.UpdateEditBox();
  EXPECT_EQ(box_.index, EditBox::kTypedSlots - 1);
  Keys({DIK_BACK});
  for (int i = 0; i < 3 * EditBox::kTypedSlots; ++i) box_.UpdateEditBox();
  EXPECT_EQ(box_.index, 0) << "backspace stops at the first slot";
  // A full field takes no keys at all.
  box_.text = std::string(40, 'x');
  Keys({});
  box_.UpdateEditBox();
  EXPECT_EQ(box_.full, 1);
  EXPECT_EQ(box_.index, 0);
}

TEST(GrowingSphereSteps, AboutTwoInFiveStepsAddNothing) {
  platform::SeedRandom(12345);
  int counts[3] = {0, 0, 0};
  constexpr int kDraws = 50000;
  for (int i = 0; i < kDraws; ++i) {
    const int k = GrowthStep();
    ASSERT_GE(k, 0);
    ASSERT_LE(k, 2);
    ++counts[k];
  }
  // 100 of every 250 residues give 0 and 1, 50 give 2.
  EXPECT_NEAR(counts[0] / double(kDraws), 0.4, 0.015);
  EXPECT_NEAR(counts[1] / double(kDraws), 0.4, 0.015);
  EXPECT_NEAR(counts[2] / double(kDraws), 0.2, 0.015);
}

TEST(GrowingSphereSteps, EachGrowthIsTheStepTimesTheFrameFactorTimesOneTenThousandth) {
  const float savedFrame = gFrameTime, savedFactor = gTimeFactor;
  gTimeFactor = 1000.0f;
  gFrameTime = 10000.0f;  // frame-time factor 10000: a step of k adds exactly k
  platform::SeedRandom(77);
  int expected[64];
  for (int& k : expected) k = (platform::Random() % 250) / 100;
  platform::SeedRandom(77);
  GrowingSphere sphere;
  for (int k : expected) {
    sphere.radius = 0.0f;
    sphere.GrowSphere();
    EXPECT_FLOAT_EQ(sphere.radius, static_cast<float>(k));
  }
  gFrameTime = savedFrame;
  gTimeFactor = savedFactor;
}

TEST(GrowingSphereSteps, InitialisationSetsTheStartAndCounts) {
  const int before = gGrowingSphereCount;
  GrowingSphere sphere;
  EXPECT_EQ(gGrowingSphereCount, before + 1);
  EXPECT_FLOAT_EQ(sphere.radius, 0.01f);
  EXPECT_EQ(sphere.position.x, 0.0f);
  sphere.radius = 5.0f;
  sphere.flag = 3;
  sphere.InitGrowingSphere(1, 2, 3);
  EXPECT_EQ(gGrowingSphereCount, before + 2);
  EXPECT_FLOAT_EQ(sphere.radius, 0.01f);
  EXPECT_EQ(sphere.flag, 0);
  EXPECT_EQ(sphere.position.y, 2.0f);
}
