// The effect runtime installed in the core, as the story scene calls it: under the running
// mask 0x80000000 only group-bit-31 effects advance, the layer-5 pass with that mask draws
// only draw-mask-bit-31 effects, and clearing reaches the table.
#include "core/scene3d/effect_runtime.h"
#include "effect/recording_effect.h"
#include "effect/runtime/effect_runtime_service.h"
#include "tlib/sys/random.h"

namespace {

// The runtime is installed over a freshly reset table and removed before the base class resets it
// again and checks for leaks. The tests go through the tovrane::core functions, so they cover the
// way from the core to the table. The null check in TearDown makes sure that no later test still
// finds a runtime installed.
class EffectRuntimeServiceTest : public EffectRuntimeTest {
 protected:
  void SetUp() override {
    EffectRuntimeTest::SetUp();
    tovrane::efEffect::InstallEffectRuntime();
  }
  void TearDown() override {
    tovrane::efEffect::RemoveEffectRuntime();
    EXPECT_EQ(tovrane::core::effect_runtime(), nullptr);
    EffectRuntimeTest::TearDown();
  }
};

TEST_F(EffectRuntimeServiceTest, StoryMaskAdvancesOnlyTopGroupEffects) {
  auto* const story = new RecordingEffect(16, 1, 0.0, 0x80000000u);
  auto* const battle = new RecordingEffect(16, 1, 0.0, 1);
  // This first update starts both effects with a step of 0, so that the next one can give real
  // time.
  tovrane::core::update_all_effects(0.0);
  {
    // The braces end this scope object right after the one update made under its mask.
    const tovrane::core::effect_group_scope_t scope(static_cast<std::int32_t>(0x80000000u), false);
    tovrane::core::update_all_effects(0.5);
  }
  EXPECT_EQ(story->clock, 0.5);
  EXPECT_EQ(battle->clock, 0.0);
}

// Both effects are started and on layer 5, so the draw mask alone decides: 0x80000000 & 1 is 0,
// and the other effect is skipped.
TEST_F(EffectRuntimeServiceTest, StoryLayerPassDrawsOnlyTopMaskEffects) {
  auto* const story = new RecordingEffect(5, 1, 0.0, 1, 0x80000000u);
  auto* const other = new RecordingEffect(5, 1, 0.0, 1, 1);
  tovrane::core::update_all_effects(0.0);
  tovrane::core::draw_effect_layer(5, 0x80000000u);
  EXPECT_EQ(story->draws, 1);
  EXPECT_EQ(other->draws, 0);
}

TEST_F(EffectRuntimeServiceTest, ClearingThroughTheCoreEmptiesTheTable) {
  // The constructor registers the effect and the table deletes it, so no pointer is kept.
  new RecordingEffect;
  tovrane::core::clear_all_effects();
  EXPECT_TRUE(Table().entries.empty());
  EXPECT_EQ(RecordingEffect::live, 0);
}

// The bounds are given in reverse, and the result still counts up from the smaller one, 1.0.
TEST_F(EffectRuntimeServiceTest, RandomBetweenDrawsFromTheEffectsGenerator) {
  const xorshift128_t saved = global_xorshift128();
  global_xorshift128() = {1, 2, 3, 4};
  // Draws 2061 and 6175, as RandomReal over [1, 2).
  EXPECT_DOUBLE_EQ(tovrane::core::effect_random_between(2.0, 1.0),
                   1.0 + (2061.0 + 6175.0 * 4294967296.0) / 18446744073709551616.0);
  global_xorshift128() = saved;
}

// Uses no fixture, so no runtime is installed. The smaller bound comes back whichever way round
// the two are given, and the generator does not move.
TEST(EffectRuntimeAbsent, RandomBetweenIsTheLowerBoundWithoutADraw) {
  ASSERT_EQ(tovrane::core::effect_runtime(), nullptr);
  const xorshift128_t before = global_xorshift128();
  EXPECT_EQ(tovrane::core::effect_random_between(4.0, 9.0), 4.0);
  EXPECT_EQ(tovrane::core::effect_random_between(9.0, 4.0), 4.0);
  const xorshift128_t after = global_xorshift128();
  EXPECT_TRUE(before.x == after.x && before.y == after.y && before.z == after.z && before.w == after.w);
}

}  // namespace
