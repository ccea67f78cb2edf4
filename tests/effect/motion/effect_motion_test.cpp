// The effects' camera motion: a running motion places the device camera each frame until its
// progress reaches 1, and clearing the effects resets it.
#include <numbers>

#include "device/d3d_app_fixture.h"
#include "effect/motion/effect_motion.h"
#include "effect/recording_effect.h"
#include "effect/view/effect_view.h"

using tovrane::EffectMotionKey;
using tovrane::effect_motion_instance;
using tovrane::UpdateAllEffects;

namespace {

// The motion comes from effect_motion_instance(), so its state outlives a test body; the effect
// runtime is therefore reset both before and after each case.
class EffectMotionTest : public D3DAppTest {
 protected:
  void SetUp() override {
    D3DAppTest::SetUp();
    ResetEffectRuntime();
    CreateDevice(64, 32);
  }
  // Reverses the order of SetUp: the effects are reset before the base fixture's own teardown.
  void TearDown() override {
    ResetEffectRuntime();
    D3DAppTest::TearDown();
  }

  // These channels place the eye at (1 - distance * sin(yaw), 0, -distance * cos(yaw)). The
  // target's x of 1 makes a pose that ignores the target miss the expected eye. Channels not set
  // here keep the defaults of EffectMotionKey.
  static EffectMotionKey Pose(const float yaw, const float distance) {
    EffectMotionKey key;
    key.values[EffectMotionKey::kTargetX] = 1.0f;
    key.values[EffectMotionKey::kYaw] = yaw;
    key.values[EffectMotionKey::kDistance] = distance;
    return key;
  }
  static void ExpectEye(const float x, const float y, const float z) {
    EXPECT_NEAR(App().eye.x, x, 1e-4f);
    EXPECT_NEAR(App().eye.y, y, 1e-4f);
    EXPECT_NEAR(App().eye.z, z, 1e-4f);
  }
};

TEST_F(EffectMotionTest, RunningMotionMovesTheCameraAndStopsAtTheEnd) {
  tovrane::efEffect::EffectMotion& motion = effect_motion_instance();
  motion.track.keys = {Pose(0.0f, 10.0f), Pose(std::numbers::pi_v<float> / 2.0f, 20.0f)};
  // In mode 0 the track would yield the last key from the first frame on.
  motion.track.mode = 1.0;
  motion.duration = 1.0;
  motion.enabled = true;

  UpdateAllEffects(0.5);  // halfway: turned 45 degrees at distance 15
  // 15 * sqrt(2) / 2 is about 10.607, so the eye stands near (-9.607, 0, -10.607).
  ExpectEye(1.0f - 15.0f * std::numbers::sqrt2_v<float> / 2.0f, 0.0f, -15.0f * std::numbers::sqrt2_v<float> / 2.0f);
  EXPECT_EQ(App().look_at, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(tovrane::EffectView::Valid(), 1);

  UpdateAllEffects(0.5);
  // The duration drops to 0 once the progress reaches 1, yet the last key is still applied in that
  // same update.
  EXPECT_EQ(motion.duration, 0.0);
  ExpectEye(1.0f - 20.0f, 0.0f, 0.0f);

  UpdateAllEffects(0.5);  // stopped: the pose stays
  // The third update adds no time: elapsed would otherwise read 1.5.
  EXPECT_EQ(motion.elapsed, 1.0);
  ExpectEye(1.0f - 20.0f, 0.0f, 0.0f);
}

// The first update has the flag without keys, the second a key without the flag; neither may write
// the camera, so the eye is compared exactly.
TEST_F(EffectMotionTest, DisabledOrKeylessMotionLeavesTheCamera) {
  const D3DXVECTOR3 eye(0.0f, 0.0f, -5.0f), look_at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  tovrane::D3D_SetCamera(&eye, &look_at, &up);
  tovrane::efEffect::EffectMotion& motion = effect_motion_instance();
  motion.enabled = true;
  UpdateAllEffects(0.1);
  motion.track.keys = {Pose(0.0f, 10.0f)};
  motion.enabled = false;
  UpdateAllEffects(0.1);
  EXPECT_EQ(App().eye, eye);
}

TEST_F(EffectMotionTest, ClearingTheEffectsResetsTheMotion) {
  tovrane::efEffect::EffectMotion& motion = effect_motion_instance();
  motion.track.keys = {Pose(0.0f, 10.0f)};
  motion.track.key_times = {0.0};
  motion.duration = 2.0;
  motion.enabled = true;
  tovrane::ClearAllEffects();
  EXPECT_TRUE(motion.track.keys.empty());
  EXPECT_TRUE(motion.track.key_times.empty());
  EXPECT_EQ(motion.duration, 0.0);
  EXPECT_FALSE(motion.enabled);
}

}  // namespace
