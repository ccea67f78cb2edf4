// A test effect that records its updates and draws, can end after a number of updates, and
// runs hooks from its update, draw and destructor; every instance is counted, so a test can
// tell that nothing leaked. Tests reset the effect runtime around each case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "effect/runtime/effect.h"
#include "effect/runtime/effect_table.h"
#include "effect/runtime/effect_test_controls.h"

class RecordingEffect : public tovrane::CEffect {
 public:
  struct UpdateCall {
    double dt;
    double clock;
  };

  explicit RecordingEffect(const std::int32_t layer = 16, const std::int32_t mode = 1, const double start_clock = 0.0,
                           const std::uint32_t group_mask = 1, const std::uint32_t draw_mask = 1)
      : CEffect(layer, group_mask, draw_mask, start_clock, mode) {
    ++live;
  }
  ~RecordingEffect() override {
    --live;
    if (on_destroy) on_destroy();
  }

  bool Update(const double dt) override {
    updates.push_back({dt, clock});
    if (on_update) on_update(*this);
    return updates.size() < updates_to_live;
  }
  bool Draw() override {
    if (on_draw) on_draw(*this);
    ++draws;
    return true;
  }

  std::vector<UpdateCall> updates;
  std::size_t updates_to_live = static_cast<std::size_t>(-1);  // Update answers false at this count
  int draws = 0;
  std::function<void(RecordingEffect&)> on_update;
  std::function<void(RecordingEffect&)> on_draw;
  std::function<void()> on_destroy;

  static inline int live = 0;
};

// Resets the table, the cool-downs and the camera motion.
inline void ResetEffectRuntime() {
  tovrane::efEffect::test::ResetEffectTable();
  tovrane::efEffect::test::ResetSoundCooldowns();
  tovrane::efEffect::test::ResetEffectMotion();
}

// The runtime reset before and after each test, and nothing leaked.
class EffectRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEffectRuntime(); }
  void TearDown() override {
    ResetEffectRuntime();
    EXPECT_EQ(RecordingEffect::live, 0);
    RecordingEffect::live = 0;
  }
  static tovrane::EffectTable& Table() { return tovrane::EffectTable::Instance(); }
};
