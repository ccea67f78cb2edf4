// The id table: one row per id 1 to 733 with its kind and maker, the returned and start sets,
// the request fields each entry hands on, and the telling rows' sounds and pieces.
#include "effect/factory/effect_id_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {
using tovrane::efEffect::EffectEntryKind;
using tovrane::efEffect::EffectIdRow;
using tovrane::efEffect::EffectIdRowOf;
using tovrane::efEffect::RequestField;

// Expands inclusive pairs into one set, so {96, 105} gives ten ids and {107, 107} gives one.
// Overlapping pairs merge, and a pair whose first exceeds its last adds nothing.
std::set<int> Ids(std::initializer_list<std::pair<int, int>> ranges) {
  std::set<int> ids;
  for (const auto& [first, last] : ranges) {
    for (int id = first; id <= last; ++id) ids.insert(id);
  }
  return ids;
}

// The three sets below are written out apart from the table and compared with it for each id. An
// id missing here therefore asserts that the row's flag is false, and a new row of that sort needs
// its id added as well.
const std::set<int> kReturned =
    Ids({{96, 105}, {107, 107}, {110, 127}, {129, 138}, {141, 147}, {149, 153}, {156, 156}, {158, 158}, {209, 210},
         {213, 214}, {278, 278}, {281, 283}, {332, 332}, {348, 349}, {372, 372}, {402, 402}, {469, 480}, {598, 599},
         {666, 666}, {675, 675}, {687, 687}, {689, 689}, {713, 716}, {723, 723}});
// Nearly a subset of kReturned: 341 to 343 take a start although they are not returned, so neither
// set can be derived from the other.
const std::set<int> kStart = Ids({{96, 97}, {99, 100}, {102, 103}, {105, 105}, {107, 107}, {110, 127}, {136, 136},
                                  {142, 145}, {149, 149}, {153, 153}, {158, 158}, {209, 209}, {341, 343}});
// Ids that hand on single fields stay out of this set. Id 133, for example, falls between 132 and
// 134 and is checked for ParamX further down.
const std::set<int> kWholeRequest =
    Ids({{96, 99}, {103, 104}, {114, 117}, {121, 126}, {129, 130}, {132, 132}, {134, 138}, {141, 147}, {149, 153},
         {155, 155}, {158, 158}, {209, 210}, {244, 244}, {264, 264}, {287, 287}, {290, 291}, {294, 294}, {332, 332},
         {375, 375}, {382, 384}});

// Reads no further than SoundCount(), so unused slots of the row's array stay out. Copying into
// strings makes the comparisons go by text rather than by pointer.
std::vector<std::u16string> Sounds(const EffectIdRow& row) {
  std::vector<std::u16string> sounds;
  for (std::size_t i = 0; i < row.SoundCount(); ++i) sounds.emplace_back(row.sounds[i]);
  return sounds;
}

class EveryId : public ::testing::TestWithParam<int> {};

// A missing row must stop the case at once, as everything after it reads through the pointer.
TEST_P(EveryId, HasOneRowWithItsSetsAndAMakerOrPieces) {
  const int id = GetParam();
  const EffectIdRow* row = EffectIdRowOf(id);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->id, id);
  EXPECT_EQ(row->returned, kReturned.contains(id));
  EXPECT_EQ(row->takes_start, kStart.contains(id));
  EXPECT_EQ(row->Hands(RequestField::Whole), kWholeRequest.contains(id));
  // A composition finds its makers in its pieces, so its own maker may be null. The other kinds,
  // placeholders included, need a maker with a name. The null check there has to be an ASSERT,
  // because building a std::string from null is undefined.
  if (row->kind == EffectEntryKind::Composition) {
    EXPECT_NE(row->pieces[0].maker, nullptr);
  } else {
    ASSERT_NE(row->maker, nullptr);
    EXPECT_FALSE(std::string(row->maker).empty());
  }
  // A handed-back composition names the piece it hands back.
  if (row->kind == EffectEntryKind::Composition && row->returned) { EXPECT_NE(row->maker, nullptr); }
}
// Range leaves out its end value, so the + 1 is what brings in the last id.
INSTANTIATE_TEST_SUITE_P(EffectIdTable, EveryId, ::testing::Range(1, tovrane::EffectIdCount + 1));

TEST(EffectIdTable, IdsOutsideTheRangeHaveNoRow) {
  // 0 and 734 are the neighbours of the valid range. The lowest int is written as a subtraction
  // because 2147483648 does not fit an int, and the braced list needs one common type.
  for (const int id : {0, -5, 734, -2147483647 - 1, 2147483647}) EXPECT_EQ(EffectIdRowOf(id), nullptr) << id;
}

TEST(EffectIdTable, ThePlaceholderRowsAndTheKindsOfTellingRows) {
  for (const int id : {106, 108, 109}) EXPECT_EQ(EffectIdRowOf(id)->kind, EffectEntryKind::Placeholder) << id;
  EXPECT_EQ(EffectIdRowOf(614)->kind, EffectEntryKind::SoundSet);
  EXPECT_EQ(EffectIdRowOf(216)->kind, EffectEntryKind::BuiltInPlace);
  EXPECT_EQ(EffectIdRowOf(6)->kind, EffectEntryKind::Composition);
  EXPECT_STREQ(EffectIdRowOf(36)->maker, "CThunderBall");
  // Ids that share a recipe.
  for (const int id : {210, 244, 375}) EXPECT_STREQ(EffectIdRowOf(id)->maker, "efEffect::MakeFireStorm_210");
  // Sound sets 1 to 3 in id order within each triple.
  EXPECT_EQ(EffectIdRowOf(643)->integers[0], 7);
  // 645 is the last of the triple 643 to 645, hence 3.
  EXPECT_EQ(EffectIdRowOf(645)->integers[1], 3);
}

// Comparing whole vectors pins the number of sounds as well as their order. Row 412 has the first
// two of row 413's four, and row 83 covers a row without sounds.
TEST(EffectIdTable, SoundRowsListTheirSoundsInOrder) {
  EXPECT_EQ(Sounds(*EffectIdRowOf(35)), (std::vector<std::u16string>{u"ef073", u"ef810", u"ef098"}));
  EXPECT_EQ(Sounds(*EffectIdRowOf(94)),
            (std::vector<std::u16string>{u"ef077c", u"ef807z", u"ef063", u"ef064", u"ef098", u"ef103"}));
  EXPECT_EQ(Sounds(*EffectIdRowOf(413)), (std::vector<std::u16string>{u"ef153", u"ef931", u"ef930b", u"ef803"}));
  EXPECT_EQ(Sounds(*EffectIdRowOf(412)), (std::vector<std::u16string>{u"ef153", u"ef931"}));
  EXPECT_TRUE(Sounds(*EffectIdRowOf(83)).empty());
  EXPECT_EQ(Sounds(*EffectIdRowOf(453)), (std::vector<std::u16string>{u"ef098"}));
}

// For 574 the positions in handed matter, Extra before Value. The other rows are asked for
// membership, and row 2 shows that Hands can also answer no.
TEST(EffectIdTable, FieldsHandedOnInTheMakersOrder) {
  EXPECT_EQ(EffectIdRowOf(574)->handed[0], RequestField::Extra);
  EXPECT_EQ(EffectIdRowOf(574)->handed[1], RequestField::Value);
  EXPECT_TRUE(EffectIdRowOf(69)->Hands(RequestField::Target));
  EXPECT_TRUE(EffectIdRowOf(69)->Hands(RequestField::Extra));
  EXPECT_TRUE(EffectIdRowOf(133)->Hands(RequestField::ParamX));
  EXPECT_TRUE(EffectIdRowOf(144)->Hands(RequestField::Whole));  // reads param from the request
  EXPECT_TRUE(EffectIdRowOf(687)->Hands(RequestField::Variant));
  EXPECT_TRUE(EffectIdRowOf(708)->Hands(RequestField::Value));
  EXPECT_FALSE(EffectIdRowOf(2)->Hands(RequestField::Value));
}

TEST(EffectIdTable, TheBarrierRowAgesItsShellsWithoutRoundDelays) {
  const EffectIdRow& row = *EffectIdRowOf(715);
  // Id 715 is in kReturned, and the row's maker equals that of its first piece, so the row names
  // the barrier itself and not one of its shells.
  EXPECT_STREQ(row.maker, "efEffect::CMagicBarrier");
  EXPECT_STREQ(row.pieces[0].maker, "efEffect::CMagicBarrier");
  EXPECT_TRUE(row.pieces[0].built_in_place);
  EXPECT_STREQ(row.pieces[1].maker, "efEffect::CMagicBarrier::SpawnShell");
  EXPECT_EQ(row.rounds[0], 60);
  EXPECT_EQ(row.round_delays[0], 0.0);
  EXPECT_DOUBLE_EQ(row.age_step, 0.3);
  EXPECT_EQ(row.register_mode, 0);
}

// Textures are turned into std::u16string because EXPECT_STREQ takes char and wchar_t strings but
// not char16_t ones. The delay of -0.1 shows that a negative value is kept as it is, and row 208
// that a texture name may carry a folder.
TEST(EffectIdTable, CompositionRowsKeepRoundsDelaysAndTextures) {
  const EffectIdRow& charge = *EffectIdRowOf(6);
  EXPECT_EQ(charge.rounds[0], 2);
  EXPECT_EQ(charge.rounds[1], 2);
  EXPECT_DOUBLE_EQ(charge.round_delays[0], -0.1);
  EXPECT_EQ(std::u16string(charge.pieces[0].texture), u"circle_11");
  EXPECT_EQ(std::u16string(charge.pieces[1].texture), u"circle_04");
  EXPECT_EQ(EffectIdRowOf(7)->pieces[0].count, 2);
  EXPECT_EQ(std::u16string(EffectIdRowOf(208)->pieces[1].texture), u"effect\\obj033");
}

}  // namespace
