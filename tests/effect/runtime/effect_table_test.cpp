// Registration and the table's placement: free slots reused last in first out, the modes,
// inserting at the front, and the live counts.
#include <memory>
#include <vector>

#include "effect/recording_effect.h"

using tovrane::CEffect;
using tovrane::EffectRegistered;
using tovrane::EffectTable;
using tovrane::RegisterEffect;
using tovrane::UnregisterEffect;

namespace {

// The tests construct effects with a layer and a mode, and the constructor registers them; the
// slot each one got is then read from table_index and from the table itself. Effects still listed
// when a test ends are deleted by the reset in TearDown.
class EffectTableTest : public EffectRuntimeTest {
 protected:
  // n effects registered with mode 1 in slots 0 to n-1; the table deletes them at the end.
  std::vector<RecordingEffect*> Fill(const int n, const std::int32_t layer = 16) {
    std::vector<RecordingEffect*> effects;
    for (int i = 0; i < n; ++i) effects.push_back(new RecordingEffect(layer));
    return effects;
  }
};

// Slot 3 is freed first and slot 7 second, so the next two effects get 7 and then 3, and the table
// stays at 8 entries.
TEST_F(EffectTableTest, FreedSlotsAreReusedLastInFirstOut) {
  std::vector<RecordingEffect*> effects = Fill(8);
  delete effects[3];
  // The delete that follows must not free slot 7 a second time; the live count of 6 shows that
  // each effect was counted out once.
  UnregisterEffect(effects[7]);
  delete effects[7];
  EXPECT_EQ(Table().LiveCount(16), 6);

  auto* const first = new RecordingEffect;
  auto* const second = new RecordingEffect;
  EXPECT_EQ(first->table_index, 7);
  EXPECT_EQ(second->table_index, 3);
  EXPECT_EQ(Table().entries[7], first);
  EXPECT_EQ(Table().entries[3], second);
  EXPECT_EQ(Table().entries.size(), 8u);
  EXPECT_EQ(Table().LiveCount(16), 8);
}

// The effect is already registered, so the call returns without placing it again, although mode 3
// differs from the mode it was made with.
TEST_F(EffectTableTest, RegisteringTwiceChangesNothing) {
  auto* const effect = Fill(2)[1];
  const std::vector<CEffect*> before = Table().entries;
  RegisterEffect(effect, 3);
  EXPECT_EQ(Table().entries, before);
  EXPECT_EQ(effect->table_index, 1);
  EXPECT_EQ(Table().LiveCount(16), 2);
}

// Slot 1 is free. Mode 5 on layer 2 passes it over and appends at slot 3, while on layer 16 the
// same mode takes the free slot.
TEST_F(EffectTableTest, ModeFiveAppendsOnLayerTwoDespiteFreeSlots) {
  std::vector<RecordingEffect*> effects = Fill(3);
  delete effects[1];
  auto* const on_layer_2 = new RecordingEffect(2, 5);
  auto* const on_layer_16 = new RecordingEffect(16, 5);
  EXPECT_EQ(on_layer_2->table_index, 3);
  EXPECT_EQ(on_layer_16->table_index, 1);
  EXPECT_EQ(Table().LiveCount(2), 1);
}

// An effect the table never took is not deleted by it, so here a unique_ptr owns it.
TEST_F(EffectTableTest, UnknownModeLeavesTheEffectUnregistered) {
  auto effect = std::make_unique<RecordingEffect>(16, 9);
  EXPECT_EQ(effect->flags & EffectRegistered, 0u);
  EXPECT_EQ(effect->table_index, -1);
  EXPECT_TRUE(Table().entries.empty());
  EXPECT_EQ(Table().LiveCount(16), 0);
}

// The table goes from {e0, null, e2} with free slot 1 to {front, e0, null, e2} with free slot 2.
// Both the free indices and each effect's own table_index must rise with the entries, or a later
// removal would clear the wrong slot.
TEST_F(EffectTableTest, InsertFrontMovesEntriesFreeIndicesAndTableIndices) {
  std::vector<RecordingEffect*> effects = Fill(3);
  delete effects[1];
  auto* const front = new RecordingEffect(16, 2);
  EXPECT_EQ(front->table_index, 0);
  ASSERT_EQ(Table().entries.size(), 4u);
  EXPECT_EQ(Table().entries[0], front);
  EXPECT_EQ(Table().entries[1], effects[0]);
  EXPECT_EQ(Table().entries[2], nullptr);
  EXPECT_EQ(Table().entries[3], effects[2]);
  EXPECT_EQ(Table().free_indices, std::vector<std::int32_t>{2});
  for (std::size_t slot = 0; slot < Table().entries.size(); ++slot) {
    if (const CEffect* const effect = Table().entries[slot]) {
      EXPECT_EQ(effect->table_index, static_cast<int>(slot));
    }
  }
}

// The table starts as {null, e1}. The layer 1 effect goes in front, which moves the free slot from
// 0 to 1 and e1 from 1 to 2; the layer 5 effect then fills the free slot.
TEST_F(EffectTableTest, ModeFourInsertsLayersOneAndTwoAtTheFront) {
  std::vector<RecordingEffect*> effects = Fill(2);
  delete effects[0];
  auto* const on_layer_1 = new RecordingEffect(1, 4);
  auto* const on_layer_5 = new RecordingEffect(5, 4);
  EXPECT_EQ(on_layer_1->table_index, 0);
  EXPECT_EQ(on_layer_5->table_index, 1);  // the free slot, raised by the insertion
  EXPECT_EQ(effects[1]->table_index, 2);
}

// With join_group_2 set, a new effect of group 1 gets group mask 2, but a mask with every bit set
// is left as it is. The percentage is taken from the table's inherited value.
TEST_F(EffectTableTest, NewEffectsTakeTheTableSwitches) {
  Table().inherited_percentage = 40;
  tovrane::core::effect_table_state().join_group_2 = 1;
  const auto joined = std::make_unique<RecordingEffect>(16, 0, 0.0, 1);
  const auto every_group = std::make_unique<RecordingEffect>(16, 0, 0.0, 0xFFFFFFFFu);
  EXPECT_EQ(joined->group_mask, 2u);
  EXPECT_EQ(every_group->group_mask, 0xFFFFFFFFu);
  EXPECT_EQ(joined->percentage, 40);
  EXPECT_EQ(joined->position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

}  // namespace
