// The stat-up columns: a tube per 0.05 s and a mote per 0.005 s (a 0.1 s frame makes two and
// twenty), the end on the 60th mote at any frame rate, the seven cycling colours of a black
// column on layer 5 (tubes and motes counting apart) and none on layer 2, the tube's alpha at
// four fifths, a height factor of 0 taken as 1, the recipes' batches and sounds, and the factory's
// rows with their colours, layers and sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/classes/hits/stat_up_columns.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/models/effect_model.h"
#include "effect/particles/particle_kinds.h"

namespace stat_up_columns_test {

using tovrane::CBillboard;
using tovrane::CEffect;
using tovrane::CEffectModel;
using tovrane::EffectRequest;
namespace ef = tovrane::efEffect;

const D3DXVECTOR3 kFoot(2.0f, 0.5f, -1.0f);

bool Registered(const CEffect& effect) { return (effect.flags & tovrane::EffectRegistered) != 0; }

// The fixture owns one column through column_, so Started may be called once per test. It also
// resets the colour counters on both sides of a test, because they outlive the columns.
class StatUpColumnsTest : public UpperHitTest {
 protected:
  void SetUp() override {
    UpperHitTest::SetUp();
    // Without the reset, a black column would begin its cycle wherever an earlier test stopped,
    // and the expected colours would shift.
    ef::test::ResetUpperColourCounters();
  }
  void TearDown() override {
    delete column_;
    UpperHitTest::TearDown();
    ef::test::ResetUpperColourCounters();
  }

  // A column the test keeps (owned elsewhere), after its first update.
  ef::CUpper* Started(const D3DCOLOR colour, const std::int32_t layer, const float height = 1.0f,
                      const float size = 2.0f) {
    // The fourth argument is the sound switch. It is 0 here, so these columns are silent.
    column_ = new ef::CUpper(&kFoot, colour, height, 0, layer, size);
    // A column leaves the table when it ends, and the flag keeps it allocated so that tests can
    // still read its motes and clock.
    column_->flags |= tovrane::EffectOwnedElsewhere;
    tovrane::UpdateAllEffects(0.0);
    return column_;
  }

  // The tubes in the table, in table order.
  static std::vector<CEffectModel*> Tubes() { return Live<CEffectModel>(); }

  // Returns one layer's motes, picked out by texture and kept in order, so an index in the list is
  // also the order of creation.
  static std::vector<CBillboard*> Motes(const std::int32_t layer) {
    std::vector<CBillboard*> motes;
    for (CBillboard* particle : Particles(layer)) {
      if (TextureOf(particle) == "ball_02") motes.push_back(particle);
    }
    return motes;
  }

 private:
  ef::CUpper* column_ = nullptr;
};

TEST_F(StatUpColumnsTest, ATenthOfASecondMakesTwoTubesAndTwentyMotes) {
  constexpr float kSize = 2.0f;
  Started(0xC8C85032u, 5, 1.0f, kSize);
  // At 0.05 s a tube and 0.005 s a mote, 0.1 s holds 2 and 20 ticks.
  tovrane::UpdateAllEffects(0.1);
  const std::vector<CEffectModel*> tubes = Tubes();
  ASSERT_EQ(tubes.size(), 2u);
  for (const CEffectModel* tube : tubes) {
    EXPECT_EQ(tube->layer, 5);
    EXPECT_DOUBLE_EQ(tube->life, 0.3);
    EXPECT_EQ(tube->start.position, kFoot);
    EXPECT_FLOAT_EQ(tube->start.scale.x, 0.7f * kSize);
    EXPECT_FLOAT_EQ(tube->start.scale.y, 4.0f * kSize);
    EXPECT_EQ(tube->start.top_color, 0x00C85032u);  // faded toward the top rim
    // Four fifths of the alpha 0xC8, or 200, is 160, or 0xA0. The top rim has the same colour with
    // alpha 0.
    EXPECT_EQ(tube->start.bottom_color, 0xA0C85032u);
    EXPECT_FLOAT_EQ(tube->scale_channel.x1[0], kSize);
    EXPECT_FLOAT_EQ(tube->scale_channel.x1[1], 0.0f);
    // The start angle may differ from tube to tube, so the turn is checked relative to it. It is
    // pi / 20, or 9 degrees.
    EXPECT_FLOAT_EQ(tube->angle_channel.x1[0], tube->start.angle + 0.15707964f);
    EXPECT_EQ(tube->start.uv[2], 3.0f);
    EXPECT_EQ(tube->model.columns, 12);
    EXPECT_EQ(tube->cull_back_faces, 0);
  }
  const std::vector<CBillboard*> motes = Motes(5);
  ASSERT_EQ(motes.size(), 20u);
  for (const CBillboard* mote : motes) {
    const auto* const streak = dynamic_cast<const tovrane::CPrimitive*>(mote);
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(streak->align, 1);
    EXPECT_EQ(streak->face_camera, 1);
    EXPECT_EQ(mote->start.color, 0xC8C85032u);
    EXPECT_DOUBLE_EQ(mote->life, 0.3);
    // Only the height of the start is checked here: a mote leaves from the level of the foot.
    EXPECT_FLOAT_EQ(mote->start.position.y, kFoot.y);
    EXPECT_FLOAT_EQ(mote->start.half_size.y, mote->start.half_size.x / 0.6f * 2.0f);
  }
}

class StatUpFrameRateTest : public StatUpColumnsTest, public ::testing::WithParamInterface<double> {};

// Sixty motes at 0.005 s each take 0.3 s. A slow frame must stop at 60 as well: a step of 0.5 s
// holds 100 mote ticks, and the last 40 must make nothing.
TEST_P(StatUpFrameRateTest, TheColumnEndsOnItsSixtiethMote) {
  ef::CUpper* const column = Started(0xC8C85032u, 5);
  int frames = 0;
  // The cap on frames turns a column that never ends into a failed check instead of a hang.
  while (Registered(*column) && frames < 1000) {
    tovrane::UpdateAllEffects(GetParam());
    ++frames;
  }
  EXPECT_FALSE(Registered(*column));
  EXPECT_EQ(column->motes, 60);
  EXPECT_EQ(Motes(5).size(), 60u);
  EXPECT_LE(column->clock, 0.3 + GetParam() + 1e-9);  // the frame that passes 0.3 s at the latest
}

// The rates run from many small steps to one frame longer than the column's whole life.
INSTANTIATE_TEST_SUITE_P(FrameTimes, StatUpFrameRateTest, ::testing::Values(1.0 / 144.0, 1.0 / 60.0, 0.1, 0.5));

TEST_F(StatUpColumnsTest, ABlackColumnOnLayer5CyclesSevenColoursForTubesAndMotesApart) {
  Started(0xC8000000u, 5);
  // The frame holds 80 mote ticks, but the column stops at 60. The tubes are not cut short by that
  // end and get all eight ticks of the 0.4 s.
  tovrane::UpdateAllEffects(0.4);  // eight tubes; the sixtieth mote ends the column
  const D3DCOLOR cycle[] = {0xC83232u, 0xC86432u, 0x969632u, 0x32C832u, 0x5FBEFFu, 0x3232C8u, 0x643296u};
  const std::vector<CEffectModel*> tubes = Tubes();
  ASSERT_EQ(tubes.size(), 8u);
  // The cycle supplies red, green and blue, and the alpha still comes from the column at four
  // fifths. The eighth tube, index 7, wraps to the first colour.
  for (std::size_t i = 0; i < tubes.size(); ++i) EXPECT_EQ(tubes[i]->start.bottom_color, 0xA0000000u | cycle[i % 7]) << i;
  const std::vector<CBillboard*> motes = Motes(5);
  ASSERT_EQ(motes.size(), 60u);
  // The first mote takes the first colour although eight tubes were made in the same frame. A
  // counter shared by the two kinds would shift the sequence.
  for (std::size_t i = 0; i < motes.size(); ++i) EXPECT_EQ(motes[i]->start.color, 0xC8000000u | cycle[i % 7]) << i;
}

TEST_F(StatUpColumnsTest, TheCountersAreSharedByEveryColumn) {
  Started(0xC8000000u, 5);
  tovrane::UpdateAllEffects(0.05);  // one tube and ten motes
  // The second column is black on layer 5 too, but has alpha 0x64, which tells its motes from
  // those of the first.
  new ef::CUpper(&kFoot, 0x64000000u, 1.0f, 0, 5, 1.0f);  // the table's
  // This empty frame is the new column's first update. Without it the next step would not count
  // for that column.
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.005);  // one mote each, no tube
  EXPECT_EQ(Tubes().size(), 1u);
  const std::vector<CBillboard*> motes = Motes(5);
  ASSERT_EQ(motes.size(), 12u);
  // Ten motes came before, so this one has index 10, and 10 % 7 = 3 selects the fourth colour. The
  // other column continues with index 11, which gives 4, the fifth colour, under its own alpha.
  EXPECT_EQ(motes[10]->start.color, 0xC832C832u);  // the eleventh mote takes the fourth colour
  EXPECT_EQ(motes[11]->start.color, 0x645FBEFFu);  // and the other column's first the fifth
}

// Black asks for the cycle only on layer 5. On layer 2 it is an ordinary colour, and the tubes
// still take four fifths of its alpha.
TEST_F(StatUpColumnsTest, ABlackColumnOnLayer2StaysBlack) {
  Started(0xC8000000u, 2);
  tovrane::UpdateAllEffects(0.1);
  for (const CEffectModel* tube : Tubes()) {
    EXPECT_EQ(tube->layer, 2);
    EXPECT_EQ(tube->start.bottom_color, 0xA0000000u);
  }
  const std::vector<CBillboard*> motes = Motes(2);
  ASSERT_EQ(motes.size(), 20u);
  for (const CBillboard* mote : motes) EXPECT_EQ(mote->start.color, 0xC8000000u);
  EXPECT_TRUE(Motes(5).empty());
}

TEST_F(StatUpColumnsTest, AHeightFactorOf0IsTakenAs1) {
  constexpr float kSize = 1.5f;
  ef::CUpper* const column = Started(0xC8C83232u, 5, 0.0f, kSize);
  // The constructor replaces the 0, so the field already reads 1 before any tube is made. A factor
  // left at 0 would give tubes without height.
  EXPECT_FLOAT_EQ(column->height, 1.0f);
  tovrane::UpdateAllEffects(0.1);
  for (const CEffectModel* tube : Tubes()) EXPECT_FLOAT_EQ(tube->start.scale.y, 4.0f * kSize);
  for (const CBillboard* mote : Motes(5)) {
    // With size 1.5 the rise must lie between 1.5 and 2.25 units above the foot.
    const float rise = (mote->position_channel.x1[1] - kFoot.y) / 3.0f;  // the end is three mid rises up
    EXPECT_GE(rise, 1.0f * kSize - 1e-4f);
    EXPECT_LE(rise, 1.5f * kSize + 1e-4f);
  }
}

TEST_F(StatUpColumnsTest, AMovedColumnSendsItsLaterTubesAndMotesFromTheNewPoint) {
  ef::CUpper* const column = Started(0xC8C83232u, 5);
  const D3DXVECTOR3 moved(-4.0f, 1.0f, 0.0f);
  column->SetPosition(&moved);
  // One tube and ten motes come from this step. They start at the new point because the column
  // reads its position whenever it makes a piece.
  tovrane::UpdateAllEffects(0.05);
  ASSERT_EQ(Tubes().size(), 1u);
  EXPECT_EQ(Tubes()[0]->start.position, moved);
  for (const CBillboard* mote : Motes(5)) EXPECT_FLOAT_EQ(mote->start.position.y, moved.y);
}

TEST_F(StatUpColumnsTest, TheSoundSwitchPlaysThreeSounds) {
  // The column is left to the table. Its sounds play in the constructor, in this order and without
  // any update.
  new ef::CUpper(&kFoot, 0xC8C83232u, 1.0f, 1, 5, 1.0f);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef064", "ef109", "ef802"}));
}

// colours and clocks run in parallel, one entry per column in order of creation. They must have
// the same length, because the test indexes both with the same counter.
struct RecipeCase {
  std::int32_t id;
  std::vector<D3DCOLOR> colours;
  std::int32_t layer;
  float height;
  std::vector<double> clocks;
  std::vector<std::string> sounds;
};

class StatUpRecipeTest : public StatUpColumnsTest, public ::testing::WithParamInterface<RecipeCase> {};

TEST_P(StatUpRecipeTest, BuildsItsColumnsAndPlaysItsSounds) {
  const RecipeCase& recipe = GetParam();
  EffectRequest request;
  request.id = recipe.id;
  request.position = kFoot;
  request.scale = 3.0f;
  // These ids return null even though they build columns, so the test finds the columns among the
  // live effects.
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const std::vector<ef::CUpper*> columns = Live<ef::CUpper>();
  ASSERT_EQ(columns.size(), recipe.colours.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i]->colour, recipe.colours[i]) << i;
    EXPECT_EQ(columns[i]->particle_layer, recipe.layer);
    EXPECT_FLOAT_EQ(columns[i]->height, recipe.height);
    EXPECT_FLOAT_EQ(columns[i]->size, 3.0f);
    EXPECT_EQ(columns[i]->position, kFoot);
    // A negative clock is the delay before that column starts.
    EXPECT_DOUBLE_EQ(columns[i]->clock, recipe.clocks[i]) << i;
  }
  EXPECT_EQ(Sounds(), recipe.sounds);
}

const std::vector<std::string> kColumnSounds = {"ef064", "ef109", "ef802"};
// Three pairs of columns start 0.3 s apart. In the two recipes that use these clocks, each pair is
// a black column followed by a coloured one.
const std::vector<double> kBatchClocks = {0.0, 0.0, -0.3, -0.3, -0.6, -0.6};

// Most ids make a single column with the usual three sounds. Ids 460 and 729 make six on layer 2
// with other sounds, and 729 lowers them to a height factor of 0.3. Ids 86 and 661 also use layer
// 2, where the black column of 86 does not cycle.
INSTANTIATE_TEST_SUITE_P(
    Ids, StatUpRecipeTest,
    ::testing::Values(RecipeCase{41, {0xC8C85032u}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{42, {0xC8C83232u}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{45, {0xC8FFFFFFu}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{148, {0xC8FFFFFFu}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{460,
                                 {0xC8000000u, 0xC8C85032u, 0xC8000000u, 0xC8C85032u, 0xC8000000u, 0xC8C85032u},
                                 2, 1.0f, kBatchClocks, {"ef026", "ef098"}},
                      RecipeCase{729,
                                 {0xC8000000u, 0xC8C83232u, 0xC8000000u, 0xC8C83232u, 0xC8000000u, 0xC8C83232u},
                                 2, 0.3f, kBatchClocks, {"ef026", "ef098", "sb022", "sb023"}},
                      RecipeCase{43, {0xC8643296u}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{44, {0xC83232C8u}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{85, {0xC8000000u}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{86, {0xC8000000u}, 2, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{350, {0xC8C83232u}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{351, {0xC8C86432u}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{352, {0xC8643296u}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{353, {0xC864F064u}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{354, {0xC83232C8u}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{660, {0xC832C832u}, 5, 1.0f, {0.0}, kColumnSounds},
                      RecipeCase{661, {0xC8C83232u}, 2, 1.0f, {0.0}, kColumnSounds}),
    [](const auto& info) { return "Id" + std::to_string(info.param.id); });

TEST_F(StatUpColumnsTest, Ids350To354BuildNothingWhenTheValueIsNot0) {
  for (std::int32_t id = 350; id <= 354; ++id) {
    EffectRequest request;
    request.id = id;
    // The same five ids build a column in the recipe rows, where no value is set, so the value
    // alone makes the difference here.
    request.SetValue(1.0f);
    EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  }
  EXPECT_TRUE(Live<ef::CUpper>().empty());
  // The columns' sounds come from their constructor, so the silence confirms that none was built
  // even briefly.
  EXPECT_TRUE(Sounds().empty());
}

// The camp's build-up and the factory's compositions hand the class its values in these slots.
TEST_F(StatUpColumnsTest, TheMakerReadsColourHeightSoundsLayerAndSizeFromTheirSlots) {
  // Makers are found by a registered name, so the string has to match exactly.
  const ef::EffectMaker maker = ef::FindEffectMaker("efEffect::CUpper");
  ASSERT_NE(maker, nullptr);
  EffectRequest request;
  ef::FactoryArgs args;
  args.position = kFoot;
  // The scale differs from the size slot on purpose: a size of 4 at the end shows that the maker
  // reads sizes[0] and not the scale.
  args.scale = 9.0f;
  args.colours[0] = 0xC8C86432u;
  args.numbers[0] = 0.5f;
  // The first integer is the sound switch and the second the layer. Swapping them would set the
  // layer to 0 and play the sounds.
  args.integers[0] = 0;
  args.integers[1] = 2;
  args.sizes[0] = 4.0f;
  auto* const column = dynamic_cast<ef::CUpper*>(maker(request, args));
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->colour, 0xC8C86432u);
  EXPECT_FLOAT_EQ(column->height, 0.5f);
  EXPECT_EQ(column->particle_layer, 2);
  EXPECT_FLOAT_EQ(column->size, 4.0f);
  EXPECT_TRUE(Sounds().empty());
}

// It has the signature of a maker and returns null, so a composition that calls it gains no
// effect.
CEffect* NoPiece(const EffectRequest& /*request*/, const ef::FactoryArgs& /*args*/) { return nullptr; }

// The enchantments' other pieces stand in as makers that make nothing, so the columns they
// build show alone.
class ComposedColumnTest : public StatUpColumnsTest {
 protected:
  // The base set-up runs first, then the two names are pointed at NoPiece. The column's own maker
  // stays as it was.
  void SetUp() override {
    StatUpColumnsTest::SetUp();
    ef::RegisterEffectMaker("efEffect::CEffectEnchant", NoPiece);
    ef::RegisterEffectMaker("efEffect::CCombo", NoPiece);
  }
  void TearDown() override {
    // The registry outlives the test, so the replaced makers must be reset or later tests would
    // build these compositions without their other pieces.
    ef::test::ResetEffectMakers();
    StatUpColumnsTest::TearDown();
  }
};

TEST_F(ComposedColumnTest, Id372BuildsABlackCyclingColumnAsHighAsItsExtraValue) {
  EffectRequest request;
  request.id = 372;
  request.position = kFoot;
  request.scale = 2.0f;
  request.extra = 0.5f;
  tovrane::CreateEffectById(request);
  const std::vector<ef::CUpper*> columns = Live<ef::CUpper>();
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0]->colour, 0xC8000000u);
  // The height comes from the request's extra value and the size from its scale, so the two can
  // vary independently.
  EXPECT_FLOAT_EQ(columns[0]->height, 0.5f);
  EXPECT_EQ(columns[0]->particle_layer, 5);
  EXPECT_FLOAT_EQ(columns[0]->size, 2.0f);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef064", "ef109", "ef802"}));
}

TEST_F(ComposedColumnTest, Id675BuildsItsVariantsColumnAThirdAsHighInGroup2) {
  EffectRequest request;
  request.id = 675;
  request.position = kFoot;
  request.scale = 6.0f;
  request.variant = 1;
  tovrane::CreateEffectById(request);
  const std::vector<ef::CUpper*> columns = Live<ef::CUpper>();
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0]->colour, 0xC8C86432u);
  // The height is a third of the scale, 6 / 3 = 2, while the size stays at the full 6.
  EXPECT_FLOAT_EQ(columns[0]->height, 2.0f);
  EXPECT_FLOAT_EQ(columns[0]->size, 6.0f);
  EXPECT_EQ(columns[0]->group_mask, 2u);
}

}  // namespace stat_up_columns_test
