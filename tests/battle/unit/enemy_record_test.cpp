// The stored form of an enemy's record: each item form written and read back, the older
// single-item element, and stored bytes of the wrong kinds or values.
#include "battle/unit/enemy_record.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "battle/unit/party_fixture.h"
#include "data/tagged_numbers.h"

namespace unit_test {
namespace {

using test_support::TaggedDocument;
using tovrane::data::item_t;

// Writes enemy records to their stored bytes and reads them back, then feeds hand-built documents
// to the reader. Both directions go through a lazy holder, which Read loads and Write resets and
// fills. The stored root is an array read by position: level, best level, HP, the older single
// item, shape id, items, base level and take stock. An element that is missing or of the wrong
// kind leaves a default, so one bad element does not spoil the others.
class EnemyRecord : public PartyTest {
 protected:
  static enemy_record Read(const std::string& bytes) {
    enemy_record_holder holder;
    tovrane::data::lazy_load_stored(holder, data_test::Span(bytes));
    return tovrane::data::lazy_access(holder);
  }
  // The reset has to come before the assignment, so that the holder is ready and the assigned
  // table is what lazy_stored encodes.
  static std::vector<std::uint8_t> Write(const enemy_record& record) {
    enemy_record_holder holder;
    tovrane::data::lazy_reset(holder);
    holder.table = record;
    return tovrane::data::lazy_stored(holder);
  }
  // The lookup result is dereferenced unchecked, so the id must exist in the fixture's unit table.
  static item_t Item(std::int32_t id) { return make_carried_item(*tovrane::info::unitinf_find(id)); }
  static std::vector<std::int32_t> Ids(const enemy_record& record) {
    std::vector<std::int32_t> ids;
    for (const item_t& item : record.items) ids.push_back(item.id);
    return ids;
  }
};

// The number of items picks the stored form: none gives null, one gives that item's own array, and
// two give an array holding one array per item.
struct ItemsCase {
  const char* name;
  std::vector<std::int32_t> ids;
  unsigned stored_type;   // the tag type of element 6
  bool nested;            // element 6 holds arrays
};

class EnemyItems : public EnemyRecord, public testing::WithParamInterface<ItemsCase> {};

TEST_P(EnemyItems, AreWrittenInTheirFormAndReadBackInOrder) {
  const ItemsCase& c = GetParam();
  enemy_record record;
  for (const std::int32_t id : c.ids) record.items.push_back(Item(id));
  record.items.front().set_level(3);
  const std::vector<std::uint8_t> bytes = Write(record);
  const tovrane::value_node root = data_test::Parse(bytes);
  ASSERT_NE(root.array(), nullptr);
  ASSERT_EQ(root.array()->size(), 8u);
  const tovrane::value_node& items = (*root.array())[5];
  if (c.stored_type == tovrane::tdl::type_null) {
    EXPECT_TRUE(tovrane::data::tdl_is_null(items));
  } else {
    ASSERT_NE(items.array(), nullptr);
    // The first member tells the forms apart. For a single item it is a plain value of that item,
    // for several it is the first item's array.
    EXPECT_EQ((*items.array())[0].is_array(), c.nested);
  }
  const enemy_record again = Read(std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(Ids(again), c.ids);
  if (!c.ids.empty()) {
    EXPECT_EQ(again.items.front().words, record.items.front().words);
  }
  // Encoding the record that was read must give identical bytes, so a load followed by a save
  // changes nothing.
  EXPECT_EQ(Write(again), bytes);
}

INSTANTIATE_TEST_SUITE_P(Forms, EnemyItems,
                         testing::Values(ItemsCase{"None", {}, tovrane::tdl::type_null, false},
                                         ItemsCase{"OneAsABareItemArray", {kSword}, tovrane::tdl::type_array, false},
                                         ItemsCase{"TwoAsAnArrayOfArrays", {kSword, kHerb}, tovrane::tdl::type_array, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyRecord, EveryValueComesBack) {
  enemy_record record;
  // The experience has no element of its own and is worked out from the level on reading. The 60
  // therefore has to be the first experience of level 4, or the comparison below would fail.
  record.levels = {4, 5, 60};
  record.base_level = 2;
  record.hp = 12.25;
  record.shape_id = kOtherForm;
  record.take_stock = 9;
  record.has_take_stock = true;
  const enemy_record again = Read([&] {
    const auto bytes = Write(record);
    return std::string(bytes.begin(), bytes.end());
  }());
  EXPECT_EQ(again.levels, record.levels);
  EXPECT_EQ(again.base_level, 2);
  EXPECT_DOUBLE_EQ(again.hp, 12.25);
  EXPECT_EQ(again.shape_id, kOtherForm);
  EXPECT_EQ(again.take_stock, 9);
  EXPECT_TRUE(again.has_take_stock);
}

TEST_F(EnemyRecord, TheOlderSingleItemElementCountsOnlyWithoutTheItems) {
  // The array ends after five elements, so there is no items element and the fourth one, kHerb,
  // becomes the one carried item.
  const enemy_record older = Read(TaggedDocument::Array().Signed(3).Signed(3).Double(50.5).Signed(kHerb).Signed(0).Bytes());
  ASSERT_EQ(Ids(older), (std::vector<std::int32_t>{kHerb}));
  EXPECT_EQ(older.items.front().stack(), 1);
  EXPECT_EQ(older.base_level, 3) << "the level when element 7 is missing";
  const enemy_record both =
      Read(TaggedDocument::Array().Signed(3).Signed(3).Double(50.5).Signed(kHerb).Signed(0).Null().Bytes());
  EXPECT_TRUE(both.items.empty()) << "element 6 is there, even as null";
  // Id 999 has no unit entry, so the older element gives no item instead of one with an unknown
  // id.
  const enemy_record unknown = Read(TaggedDocument::Array().Signed(3).Signed(3).Double(50.5).Signed(999).Bytes());
  EXPECT_TRUE(unknown.items.empty());
}

TEST_F(EnemyRecord, ARootThatIsNoArrayKeepsTheDefaults) {
  // Elements are found by position, so the level under a key is ignored and the record stays as
  // constructed.
  const enemy_record record = Read(TaggedDocument::Object().Key("level").Signed(9).Bytes());
  EXPECT_EQ(record.levels, (tovrane::data::level_state_t{1, 1, 0}));
  EXPECT_EQ(record.hp, DBL_MAX);
  EXPECT_FALSE(record.has_take_stock);
}

TEST_F(EnemyRecord, ElementsOfTheWrongKindKeepTheirDefaults) {
  TaggedDocument doc = TaggedDocument::Array();
  // The text "5" is not converted to a number. Level, best level, HP and shape id each get a value
  // of a kind they do not accept.
  doc.String("5").OpenArray().Signed(7).Close().Bool(true).Signed(0).String("x");
  // Element 6 holds [kSword], a bare kHerb, [999] and [kHerb]. The first and last give items, and
  // their order is kept.
  doc.OpenArray().OpenArray().Signed(kSword).Close().Signed(kHerb).OpenArray().Signed(999).Close().OpenArray().Signed(kHerb).Close().Close();
  doc.OpenObject().Close().String("3");
  const enemy_record record = Read(doc.Bytes());
  EXPECT_EQ(record.levels, (tovrane::data::level_state_t{1, 1, 0}));
  EXPECT_EQ(record.hp, DBL_MAX);
  EXPECT_EQ(record.shape_id, 0);
  EXPECT_EQ(record.base_level, 1);
  EXPECT_FALSE(record.has_take_stock);
  EXPECT_EQ(Ids(record), (std::vector<std::int32_t>{kSword, kHerb})) << "only the arrays, unknown ids skipped";
}

TEST_F(EnemyRecord, AnItemsElementThatIsNoArrayGivesNone) {
  // Element 6 is a bare number here. Since it is present, the older kHerb in element 4 is not used
  // in its place either.
  const enemy_record record =
      Read(TaggedDocument::Array().Signed(2).Signed(2).Signed(10).Signed(kHerb).Signed(0).Signed(kSword).Bytes());
  EXPECT_TRUE(record.items.empty());
}

TEST_F(EnemyRecord, LevelsAreBroughtIntoTheEnemysRangeAndTheExperienceFollows) {
  // The level is cut to the cap first, and the best level of 1 is then lifted to that result, so
  // it does not end up below the level.
  const enemy_record high = Read(TaggedDocument::Array().Signed(2147483647).Signed(1).Bytes());
  EXPECT_EQ(high.levels.level, enemy_level_cap);
  EXPECT_EQ(high.levels.best_level, enemy_level_cap) << "raised to the level";
  const enemy_record low = Read(TaggedDocument::Array().Signed(-5).Signed(-9).Bytes());
  EXPECT_EQ(low.levels, (tovrane::data::level_state_t{1, 1, 0}));
  // Level 3 with a best level of 2 gives a best level of 3, and the experience becomes 30.
  const enemy_record third = Read(TaggedDocument::Array().Signed(3).Signed(2).Bytes());
  EXPECT_EQ(third.levels, (tovrane::data::level_state_t{3, 3, 30})) << "the experience is the level's first";
}

TEST_F(EnemyRecord, ANanHpKeepsTheDefault) {
  // A NaN has the right kind but compares false with any number, so a range check alone could let
  // it through.
  const enemy_record record =
      Read(TaggedDocument::Array().Signed(1).Signed(1).Double(std::numeric_limits<double>::quiet_NaN()).Bytes());
  EXPECT_EQ(record.hp, DBL_MAX);
}

}  // namespace
}  // namespace unit_test
