/*
 * Checks how a holder creates, updates and removes the effect attached to a puppet, driven by the
 * alpha passed on each placement. A recording effect is registered for one id, and its maker notes
 * the request and the group switch as they stand during creation. The tests then call the
 * placement helper repeatedly and compare those notes, the holder's pending request and the count
 * of live effects. The notes are shared by the whole file, so the fixture clears them before each
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "effect/effect_device_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_id_table.h"
#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect_table.h"
#include "puppet/holders/effect_holder.h"

namespace effect_holder_test {

using namespace tovrane;
using namespace tovrane::puppet;

namespace {

// An effect that notes what the holder tells it.
class PlacedEffect : public RecordingEffect {
 public:
  PlacedEffect() : RecordingEffect(16, 0) {}
  // Stores one item per call, so the list sizes show how often the holder sent an update as well
  // as what it sent.
  void SetPosition(const D3DXVECTOR3* position) override { positions.push_back(*position); }
  void SetFloat(float value) override { scales.push_back(value); }
  std::vector<D3DXVECTOR3> positions;
  std::vector<float> scales;
};

// `effect` is not owned here and dangles once the holder deletes the effect, while the copied
// request stays readable.
struct made_t {
  EffectRequest request;
  bool in_group_2;
  PlacedEffect* effect;
};
std::vector<made_t> made;

bool Make(const EffectRequest& request, CEffect** returned) {
  auto* const effect = new PlacedEffect();
  // The group switch has to be sampled inside the maker, because the holder restores it once
  // creation is over.
  made.push_back({request, core::effect_table_state().join_group_2 != 0, effect});
  *returned = effect;
  return true;
}

// An id whose effect the factory hands back to its caller.
std::int32_t ReturnedId() {
  // Takes the first suitable id from the table. 0 means none was found, and the fixture stops on
  // it.
  for (std::int32_t id = 1; id <= 733; ++id) {
    const efEffect::EffectIdRow* const row = efEffect::EffectIdRowOf(id);
    if (row && row->returned) return id;
  }
  return 0;
}

class EffectHolder : public EffectDeviceTest {
 protected:
  void SetUp() override {
    EffectDeviceTest::SetUp();
    // Makers are reset before and after each test so that the registration below cannot reach
    // another test.
    efEffect::test::ResetEffectMakers();
    made.clear();
    id_ = ReturnedId();
    ASSERT_NE(id_, 0);
    efEffect::RegisterEffectComposition(id_, Make);
  }
  void TearDown() override {
    efEffect::test::ResetEffectMakers();
    EffectDeviceTest::TearDown();
  }
  static void Place(effect_t& holder, const D3DXVECTOR3& at, float scale, std::uint32_t alpha) {
    // The scale travels in the second component of the vector, and the alpha in the top byte of
    // the colour: 16 gives 0x10FFFFFF.
    holder.place(nullptr, at, D3DXVECTOR2(1.0f, scale), 0.0f, 0.0f, 0.0f, (alpha << 24) | 0xFFFFFFu);
  }
  std::int32_t id_ = 0;
};

// Visibility turns on between alpha 16, which creates nothing, and 17, which creates the effect.
TEST_F(EffectHolder, ShowingCreatesTheEffectAtThePuppetsPlace) {
  effect_t holder(id_, false, 3, 7u, 0.5f);
  holder.facing = 1.25f;
  Place(holder, D3DXVECTOR3(1, 2, 3), 2.0f, 16);
  EXPECT_TRUE(made.empty()) << "hidden";
  Place(holder, D3DXVECTOR3(1, 2, 3), 2.0f, 17);
  ASSERT_EQ(made.size(), 1u);
  const made_t& first = made.front();
  EXPECT_EQ(first.request.id, id_);
  EXPECT_EQ(first.request.position, D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(first.request.scale, 2.0f);
  EXPECT_EQ(first.request.param.x, 1.25f);
  EXPECT_EQ(first.request.variant, 3);
  EXPECT_EQ(first.request.value, 7u);
  EXPECT_EQ(first.request.extra, 0.5f);
  EXPECT_TRUE(first.in_group_2);
  EXPECT_EQ(core::effect_table_state().join_group_2, 0) << "the switch is put back";
  PlacedEffect* const effect = first.effect;
  ASSERT_EQ(holder.effect(), effect);
  EXPECT_TRUE(effect->flags & EffectRegistered);
  EXPECT_TRUE(effect->flags & EffectOwnedElsewhere);
  EXPECT_EQ(holder.request().id, 0) << "nothing pending";

  // Forgets what was sent up to now, so the counts below cover later updates alone. A change of
  // alpha sends nothing, a move sends just a position and a new scale just a scale.
  effect->positions.clear();
  effect->scales.clear();
  Place(holder, D3DXVECTOR3(1, 2, 3), 2.0f, 255);
  EXPECT_TRUE(effect->positions.empty());
  EXPECT_TRUE(effect->scales.empty());
  Place(holder, D3DXVECTOR3(4, 2, 3), 2.0f, 255);
  EXPECT_EQ(effect->positions.size(), 1u);
  EXPECT_TRUE(effect->scales.empty());
  Place(holder, D3DXVECTOR3(4, 2, 3), 3.0f, 255);
  ASSERT_EQ(effect->scales.size(), 1u);
  EXPECT_EQ(effect->scales[0], 3.0f);
  EXPECT_EQ(made.size(), 1u);
}

TEST_F(EffectHolder, HidingRemovesTheEffectAndShowingMakesItAgain) {
  effect_t holder(id_, true, 0, 0u, 0.0f);
  Place(holder, D3DXVECTOR3(0, 0, 0), 1.0f, 200);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FALSE(made[0].in_group_2) << "keeps its own group";
  // Counted after creation, so the drop by one below is the removal of this effect.
  const int live = RecordingEffect::live;
  Place(holder, D3DXVECTOR3(0, 0, 0), 1.0f, 16);
  EXPECT_EQ(RecordingEffect::live, live - 1) << "deleted by the holder";
  EXPECT_EQ(holder.effect(), nullptr);
  // Hiding puts the id back into the request, which lets the next visible placement create a new
  // effect.
  EXPECT_EQ(holder.request().id, id_);
  Place(holder, D3DXVECTOR3(0, 0, 0), 1.0f, 17);
  EXPECT_EQ(made.size(), 2u);
  EXPECT_NE(holder.effect(), nullptr);
}

// The failed attempt uses up the request, so its id is 0 until the holder is hidden, which
// restores it.
TEST_F(EffectHolder, AnUnknownIdTriesAgainAfterHiding) {
  effect_t holder(100000, false, 0, 0u, 0.0f);
  Place(holder, D3DXVECTOR3(0, 0, 0), 1.0f, 255);
  EXPECT_EQ(holder.effect(), nullptr);
  EXPECT_EQ(holder.request().id, 0);
  Place(holder, D3DXVECTOR3(0, 0, 0), 1.0f, 0);
  EXPECT_EQ(holder.request().id, 100000);
}

TEST_F(EffectHolder, EndingTheHolderDeletesItsEffect) {
  const int live = RecordingEffect::live;
  {
    effect_t holder(id_, false, 0, 0u, 0.0f);
    Place(holder, D3DXVECTOR3(0, 0, 0), 1.0f, 255);
    EXPECT_EQ(RecordingEffect::live, live + 1);
  }
  EXPECT_EQ(RecordingEffect::live, live);
  // Removed effects may leave null slots in the table, so the entries are counted without them.
  EXPECT_EQ(EffectTable::Instance().entries.size() - std::count(EffectTable::Instance().entries.begin(),
                                                                 EffectTable::Instance().entries.end(), nullptr),
            0u);
}

}  // namespace

}  // namespace effect_holder_test
