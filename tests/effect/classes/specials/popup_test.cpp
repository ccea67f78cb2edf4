// The pop-up numbers and labels: digits taken least significant first, their places along the
// camera's right axis, their size by view distance and emphasis, the sheet's cells, the labels
// with their echoes, and the kinds that show nothing.
#include "effect/classes/specials/popup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effect/particles/particle_fixture.h"

namespace {
using tovrane::CBillboard;
using tovrane::efEffect::CPopup;

// Builds pop-ups, runs their single update by hand and checks the particles this leaves in layer
// 8: place, size, texture cell, movement and delay. The digits are split in the constructor, so
// they can be checked without an update. Size depends on the view distance held in the shared
// EffectView, so a test that checks sizes must call SetDistance before the update. Particles stay
// in the layer after their pop-up is gone, so a second pop-up in one test needs ResetEffectTable
// first, unless nothing was shown.
class PopupTest : public ParticleTest {
 protected:
  // Runs the pop-up's one update (it ends there) and answers the particles of layer 8.
  static std::vector<CBillboard*> Spawned(CPopup* popup) {
    // False means the pop-up is finished. Update is called directly here, not by the table's loop,
    // so the helper deletes the pop-up itself and the caller must not use the pointer again.
    EXPECT_FALSE(popup->Update(0.0));
    delete popup;
    std::vector<CBillboard*> particles;
    // A missing manager counts as no particles, which is also a valid outcome for the kinds that
    // show nothing.
    if (tovrane::CVertexMgr* manager = tovrane::CVertexMgr::ForLayer(8)) {
      for (CBillboard* particle : manager->Particles()) {
        // The manager's list can hold empty slots.
        if (particle != nullptr) particles.push_back(particle);
      }
    }
    return particles;
  }
  static void SetDistance(const float distance) { tovrane::EffectView::Instance().distance = distance; }

  const D3DXVECTOR3 at_{1.0f, 2.0f, 3.0f};
};

TEST_F(PopupTest, DigitsAreTakenLeastSignificantFirst) {
  // The sign is dropped, so -56 gives 6, 5, and zero still gives one digit. The smallest int is
  // the hard case: its magnitude 2147483648 does not fit in an int, so a plain negation would
  // overflow.
  const struct {
    int number;
    std::vector<int> digits;
  } cases[] = {{0, {0}},
               {1234, {4, 3, 2, 1}},
               {-56, {6, 5}},
               {2147483647, {7, 4, 6, 3, 8, 4, 7, 4, 1, 2}},
               {std::numeric_limits<int>::min(), {8, 4, 6, 3, 8, 4, 7, 4, 1, 2}}};
  for (const auto& c : cases) {
    CPopup popup(&at_, c.number, 0, false);
    ASSERT_EQ(popup.digit_count, c.digits.size()) << c.number;
    for (std::size_t i = 0; i < c.digits.size(); ++i) EXPECT_EQ(popup.digits[i], c.digits[i]) << c.number;
    // Slots past the last digit hold -1, which cannot be mistaken for the digit 0.
    for (std::size_t i = c.digits.size(); i < popup.digits.size(); ++i) EXPECT_EQ(popup.digits[i], -1);
    EXPECT_EQ(popup.layer, 16);
    EXPECT_NE(popup.flags & tovrane::EffectRegistered, 0u);
  }
}

TEST_F(PopupTest, ANumberIsCentredOnItsPositionAlongTheCameraRightInRowCells) {
  SetDistance(40.0f);
  const auto digits = Spawned(new CPopup(&at_, 1234, 0, false));
  ASSERT_EQ(digits.size(), 4u);
  float sum = 0.0f;
  for (CBillboard* digit : digits) {
    EXPECT_EQ(digit->layer, 8);
    EXPECT_EQ(digit->depth_test, 0);
    EXPECT_DOUBLE_EQ(digit->life, 0.7);
    EXPECT_FLOAT_EQ(digit->start.position.y, 2.0f);
    EXPECT_FLOAT_EQ(digit->start.position.z, 3.0f);
    EXPECT_FLOAT_EQ(digit->start.half_size.x, 0.84f * 0.93f);  // scale 1 at distance 40
    EXPECT_FLOAT_EQ(digit->start.half_size.y, 1.05f * 0.93f);
    // The first row is 40 pixels high on a sheet of 192, and the cell is taken one pixel in from
    // each edge: 1 to 39.
    EXPECT_FLOAT_EQ(digit->start.uv[1], 1.0f / 192.0f);
    EXPECT_FLOAT_EQ(digit->start.uv[3], 39.0f / 192.0f);
    EXPECT_EQ(digit->position_channel.function, tovrane::efEffect::ChannelRate3);
    EXPECT_FLOAT_EQ(digit->position_channel.x1[1], 1.5f);
    sum += digit->start.position.x;
  }
  // The mean x equals the given position, so the number is centred whatever its digit count.
  // Neighbours are 1.12 apart at scale 1, which puts the four digits at +1.68, +0.56, -0.56 and
  // -1.68.
  EXPECT_FLOAT_EQ(sum / 4.0f, 1.0f);
  // Read left to right: the most significant digit (1) leftmost, in its cell.
  EXPECT_FLOAT_EQ(digits[0]->start.position.x, 1.0f + 1.5f * 1.12f);
  // Columns are 32 pixels wide on a sheet of 320, again one pixel in: digit 4 starts at pixel 129,
  // and digit 1 ends at pixel 63.
  EXPECT_FLOAT_EQ(digits[0]->start.uv[0], (32.0f * 4 + 1.0f) / 320.0f);
  EXPECT_FLOAT_EQ(digits[3]->start.uv[2], (32.0f * 1 + 31.0f) / 320.0f);
}

TEST_F(PopupTest, ScaleGrowsBeyondDistanceFortyAndWithEmphasis) {
  SetDistance(80.0f);
  auto digits = Spawned(new CPopup(&at_, 0, 0, false));
  ASSERT_EQ(digits.size(), 1u);
  // Beyond 40 the scale is distance / 40, so 80 doubles the size and offsets the greater distance.
  EXPECT_FLOAT_EQ(digits[0]->start.half_size.x, 2.0f * 0.84f * 0.93f);
  tovrane::efEffect::test::ResetEffectTable();

  // Nearer than 40 the scale stays at 1 and does not shrink to 0.5, so the factor 1.5 below comes
  // from the emphasis alone.
  SetDistance(20.0f);
  digits = Spawned(new CPopup(&at_, 56, 1, true));
  ASSERT_EQ(digits.size(), 2u);
  const float w = 1.5f * 0.84f * 0.93f;
  // An emphasised digit starts at three times its size and shrinks to w, about 3.52 down to 1.17.
  // It is lifted by 0.75 x 1.5 = 1.125 and then stays in place.
  EXPECT_FLOAT_EQ(digits[0]->start.half_size.x, 3.0f * w);
  EXPECT_FLOAT_EQ(digits[0]->half_size_channel.x1[0], w);
  EXPECT_EQ(digits[0]->half_size_channel.param.easing, tovrane::efEffect::EaseSquareRamp20);
  EXPECT_FLOAT_EQ(digits[0]->start.position.y, 2.0f + 0.75f * 1.5f);
  EXPECT_EQ(digits[0]->position_channel.function, tovrane::efEffect::ChannelNone);
  EXPECT_FLOAT_EQ(digits[0]->alpha_channel.x1[0], 0.2f);
  EXPECT_FLOAT_EQ(digits[0]->start.uv[1], 41.0f / 192.0f);
}

TEST_F(PopupTest, TheFifthRowsCellsAreThirtyTwoPixelsHigh) {
  const auto digits = Spawned(new CPopup(&at_, 9, 4, false));
  ASSERT_EQ(digits.size(), 1u);
  // Four rows of 40 pixels end at 160, which leaves 32 for the fifth. Its cell starts one pixel in
  // but runs to the sheet's lower edge at 192.
  EXPECT_FLOAT_EQ(digits[0]->start.uv[1], 161.0f / 192.0f);
  EXPECT_FLOAT_EQ(digits[0]->start.uv[3], 1.0f);
}

TEST_F(PopupTest, LabelsBounceWithOneOrTwoEchoes) {
  SetDistance(40.0f);
  auto miss = Spawned(new CPopup(&at_, tovrane::efEffect::PopupMissLabel));
  ASSERT_EQ(miss.size(), 2u);
  EXPECT_DOUBLE_EQ(miss[0]->life, 1.2);
  EXPECT_FLOAT_EQ(miss[0]->start.half_size.x, 1.75f);  // H = 3.5
  EXPECT_FLOAT_EQ(miss[0]->start.half_size.y, 0.875f);
  // The label opens at half its final size: 1.75 grows to H = 3.5.
  EXPECT_FLOAT_EQ(miss[0]->half_size_channel.x1[0], 3.5f);
  EXPECT_FLOAT_EQ(miss[0]->position_channel.x1[1], 3.0f);
  EXPECT_EQ(miss[0]->position_channel.param.easing, tovrane::efEffect::EasePopupBounce);
  EXPECT_DOUBLE_EQ(miss[1]->clock, -0.36);
  // The echo is white with alpha 0x28, 40 of 255, and waits 0.36 s before it appears.
  EXPECT_EQ(miss[1]->start.color, 0x28FFFFFFu);
  // The echo sits 1.5 above the position, half of the label's travel of 3.0. That is the share
  // EasePopupBounce gives late in its run.
  EXPECT_FLOAT_EQ(miss[1]->start.position.y, 2.0f + 1.5f);
  tovrane::efEffect::test::ResetEffectTable();

  SetDistance(80.0f);
  auto level_up = Spawned(new CPopup(&at_, tovrane::efEffect::PopupLevelUpLabel));
  // The second echo follows the first by 0.1 s.
  ASSERT_EQ(level_up.size(), 3u);
  EXPECT_FLOAT_EQ(level_up[0]->start.half_size.x, 5.25f / 2.0f);  // H = 80 / 40 x 2.625
  EXPECT_DOUBLE_EQ(level_up[1]->clock, -0.36);
  EXPECT_DOUBLE_EQ(level_up[2]->clock, -0.46);
  EXPECT_FLOAT_EQ(level_up[0]->position_channel.x1[1], 6.0f);  // S = 3 x 2
}

TEST_F(PopupTest, OtherKindsShowNothing) {
  for (const int kind : {5, 7, 9, 12, -1}) {
    // A shown 12 would leave two digits. No reset is needed between the rounds as long as each
    // leaves the layer empty.
    EXPECT_TRUE(Spawned(new CPopup(&at_, 12, kind, false)).empty()) << kind;
  }
  // The label constructor is a separate path, so an unknown kind is tried there too.
  EXPECT_TRUE(Spawned(new CPopup(&at_, 7)).empty());
}

TEST_F(PopupTest, TheRightAxisFollowsTheViewAndIsFixedForAVerticalView) {
  const auto near = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
  };
  using tovrane::efEffect::PopupRightAxis;
  // The axis is the cross product of world up and the view direction: (0, 1, 0) x (0, 0, 1) = (1,
  // 0, 0).
  EXPECT_TRUE(near(PopupRightAxis({0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(near(PopupRightAxis({1.0f, 0.0f, 0.0f}), {0.0f, 0.0f, -1.0f}));
  EXPECT_TRUE(near(PopupRightAxis({0.0f, 0.0f, -1.0f}), {-1.0f, 0.0f, 0.0f}));
  // Looking straight up or down makes that product zero, with no direction to normalise, so +x is
  // used in its place.
  EXPECT_TRUE(near(PopupRightAxis({0.0f, -1.0f, 0.0f}), {1.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(near(PopupRightAxis({0.0f, 1.0f, 0.0f}), {1.0f, 0.0f, 0.0f}));
}

TEST(PopupEasing, BounceRampAndSquareRamp) {
  using namespace tovrane::efEffect;
  EXPECT_FLOAT_EQ(EasePopupBounce(0.0), 0.0f);
  EXPECT_NEAR(EasePopupBounce(0.15), 1.0f, 1e-6);
  // Sampled just short of 0.3 with a wider tolerance, where the curve has fallen from its peak of
  // 1 back to 0.5.
  EXPECT_NEAR(EasePopupBounce(0.2999), 0.5f, 1e-3);
  EXPECT_NEAR(EasePopupBounce(0.4), 0.75f, 1e-6);
  EXPECT_FLOAT_EQ(EasePopupBounce(0.7), 0.5f);
  EXPECT_FLOAT_EQ(EaseRamp30(0.15), 0.5f);
  EXPECT_FLOAT_EQ(EaseRamp30(0.9), 1.0f);
  // The square of time / 0.2: (0.1 / 0.2) squared = 0.25. Past its end the ramp holds at 1, so a
  // late sample does not overshoot the target.
  EXPECT_FLOAT_EQ(EaseSquareRamp20(0.1), 0.25f);
  EXPECT_FLOAT_EQ(EaseSquareRamp20(0.5), 1.0f);
}

}  // namespace
