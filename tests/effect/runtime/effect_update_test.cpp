// Advancing the table: start delays, groups, what an update creates, effects owned elsewhere,
// clearing, and the sound cool-downs.
#include <memory>
#include <string>

#include "effect/recording_effect.h"
#include "effect/runtime/sound_cooldown.h"

using tovrane::ClearAllEffects;
using tovrane::EffectOwnedElsewhere;
using tovrane::EffectRegistered;
using tovrane::EffectStarted;
using tovrane::UpdateAllEffects;
using tovrane::UpdateEffect;
using tovrane::core::effect_table_state;

namespace {

using EffectUpdateTest = EffectRuntimeTest;

// The clock goes -0.5, -0.25, 0, 0.25. Update is not called during the delay, and the call at
// clock 0 gets a step of 0, so an effect sees its starting moment before any time passes. These
// values are exact in binary, so they can be compared for equality.
TEST_F(EffectUpdateTest, StartDelayWaitsThenFirstUpdateHasZeroStep) {
  auto* const effect = new RecordingEffect(16, 1, -0.5);
  UpdateAllEffects(0.25);
  EXPECT_TRUE(effect->updates.empty());
  EXPECT_EQ(effect->clock, -0.25);
  UpdateAllEffects(0.25);
  ASSERT_EQ(effect->updates.size(), 1u);
  EXPECT_EQ(effect->updates[0].dt, 0.0);
  EXPECT_EQ(effect->updates[0].clock, 0.0);
  EXPECT_TRUE(effect->flags & EffectStarted);
  UpdateAllEffects(0.25);
  ASSERT_EQ(effect->updates.size(), 2u);
  EXPECT_EQ(effect->updates[1].dt, 0.25);
  EXPECT_EQ(effect->updates[1].clock, 0.25);
}

// The mask 0xFFFFFFFD lacks only the bit of value 2. The waiting effect's delay does not run down,
// while the started one is still updated each frame with a step of 0: once at the start and three
// times after it, 4 in all. The effect in group 1 gets 3 x 0.25 = 0.75.
TEST_F(EffectUpdateTest, GroupOutsideTheRunningMaskGetsNoTime) {
  auto* const waiting = new RecordingEffect(16, 1, -0.5, 2);
  auto* const started = new RecordingEffect(16, 1, 0.0, 2);
  auto* const other_group = new RecordingEffect(16, 1, 0.0, 1);
  UpdateAllEffects(0.0);
  effect_table_state().running_group_mask = static_cast<std::int32_t>(0xFFFFFFFDu);
  for (int frame = 0; frame < 3; ++frame) UpdateAllEffects(0.25);
  EXPECT_EQ(waiting->clock, -0.5);
  EXPECT_TRUE(waiting->updates.empty());
  ASSERT_EQ(started->updates.size(), 4u);
  EXPECT_EQ(started->updates.back().dt, 0.0);
  EXPECT_EQ(started->clock, 0.0);
  EXPECT_EQ(other_group->clock, 0.75);
}

// While the parent updates, new effects take its percentage of 40, and group 2 in place of their
// own group 1. The child is registered during the loop but gets its first update in the next
// frame. After the loop both switches are back at 0 and 100, so effects made elsewhere inherit
// nothing.
TEST_F(EffectUpdateTest, EffectMadeInAnUpdateInheritsAndWaitsForTheNextFrame) {
  auto* const parent = new RecordingEffect(16, 1, 0.0, 2);
  parent->percentage = 40;
  RecordingEffect* child = nullptr;
  parent->on_update = [&child](RecordingEffect&) {
    // The hook runs on every update, and the check keeps the second frame from making another
    // child.
    if (!child) child = new RecordingEffect(16, 1, 0.0, 1);
  };
  UpdateAllEffects(0.25);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->percentage, 40);
  EXPECT_EQ(child->group_mask, 2u);
  EXPECT_TRUE(child->updates.empty());
  EXPECT_EQ(effect_table_state().join_group_2, 0);
  EXPECT_EQ(Table().inherited_percentage, 100);
  UpdateAllEffects(0.25);
  EXPECT_EQ(child->updates.size(), 1u);
}

// Update answers 1 < 2, true, and then 2 < 2, false, at which point the table deletes the effect.
// The hook sets a local flag because the effect itself can no longer be read.
TEST_F(EffectUpdateTest, FinishedEffectIsDeletedAndItsSlotFreed) {
  auto* const effect = new RecordingEffect;
  effect->updates_to_live = 2;
  bool destroyed = false;
  effect->on_destroy = [&destroyed] { destroyed = true; };
  UpdateAllEffects(0.1);
  EXPECT_FALSE(destroyed);
  UpdateAllEffects(0.1);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Table().entries[0], nullptr);
  EXPECT_EQ(Table().LiveCount(16), 0);
  EXPECT_FALSE(UpdateEffect(nullptr));
}

// The table's time step is 0 outside its loop, so a direct UpdateEffect passes 0. It clears
// join_group_2 but leaves the inherited percentage at 70.
TEST_F(EffectUpdateTest, UpdateOutsideTheLoopHasNoTimeAndClearsTheSwitch) {
  auto* const effect = new RecordingEffect;
  // Set by hand, since no table update has started this effect.
  effect->flags |= EffectStarted;
  Table().inherited_percentage = 70;
  effect_table_state().join_group_2 = 1;
  EXPECT_TRUE(UpdateEffect(effect));
  ASSERT_EQ(effect->updates.size(), 1u);
  EXPECT_EQ(effect->updates[0].dt, 0.0);
  EXPECT_EQ(effect_table_state().join_group_2, 0);
  EXPECT_EQ(Table().inherited_percentage, 70);
}

// The ended effect only loses its slot and its registered flag; the memory stays with the
// unique_ptr.
TEST_F(EffectUpdateTest, OwnedElsewhereEffectIsOnlyUnregisteredWhenItEnds) {
  auto owned = std::make_unique<RecordingEffect>();
  owned->flags |= EffectOwnedElsewhere;
  owned->updates_to_live = 1;
  auto* const neighbour = new RecordingEffect;
  UpdateAllEffects(0.1);
  EXPECT_EQ(owned->flags & EffectRegistered, 0u);
  EXPECT_TRUE(owned->flags & EffectStarted);
  EXPECT_EQ(Table().entries[0], nullptr);
  auto* const reuser = new RecordingEffect;  // takes the freed slot 0
  // The destructor must leave slot 0 alone, because that slot now belongs to another effect.
  owned.reset();
  EXPECT_EQ(Table().entries[0], reuser);
  EXPECT_EQ(Table().entries[1], neighbour);
  EXPECT_EQ(Table().LiveCount(16), 2);
}

// Clearing deletes an effect whose destructor registers a new one. The clear must go on until that
// one is gone too, and afterwards put back the percentage and drop the cool-downs.
TEST_F(EffectUpdateTest, ClearAllUnlistsOwnedEffectsAndClearsWhatDestructorsRegister) {
  auto owned = std::make_unique<RecordingEffect>();
  owned->flags |= EffectOwnedElsewhere;
  auto* const dying = new RecordingEffect;
  RecordingEffect* made_by_destructor = nullptr;
  dying->on_destroy = [&made_by_destructor] { made_by_destructor = new RecordingEffect(16, 3); };
  Table().inherited_percentage = 30;
  tovrane::efEffect::SoundCooldowns()[u"ef051"] = 0.05;

  ClearAllEffects();
  // Shows only that the destructor hook ran; the effect behind this pointer has already been
  // deleted and must not be read.
  EXPECT_NE(made_by_destructor, nullptr);
  EXPECT_TRUE(Table().entries.empty());
  EXPECT_TRUE(Table().free_indices.empty());
  EXPECT_EQ(Table().LiveCount(16), 0);
  EXPECT_EQ(Table().inherited_percentage, 100);
  EXPECT_TRUE(tovrane::efEffect::SoundCooldowns().empty());
  EXPECT_EQ(owned->flags & EffectRegistered, 0u);
  EXPECT_EQ(RecordingEffect::live, 1);  // the owned effect alone
}

// A step of 0 changes nothing. The step of 0.05 brings the first entry to 0, which removes it, and
// the second from 0.5 to 0.45.
TEST_F(EffectUpdateTest, SoundCooldownsCountDownAndExpire) {
  auto& cooldowns = tovrane::efEffect::SoundCooldowns();
  cooldowns[u"ef071"] = 0.05;
  cooldowns[u"ef805"] = 0.5;
  UpdateAllEffects(0.0);
  EXPECT_EQ(cooldowns.size(), 2u);
  UpdateAllEffects(0.05);
  EXPECT_EQ(cooldowns.count(u"ef071"), 0u);
  // Checked before the lookup below, because operator[] on a map would add a missing key.
  ASSERT_EQ(cooldowns.count(u"ef805"), 1u);
  EXPECT_DOUBLE_EQ(cooldowns[u"ef805"], 0.45);
  // The step is back to 0 after the loop, which is what gives updates made outside it no time.
  EXPECT_EQ(Table().time_step, 0.0);
}

}  // namespace
