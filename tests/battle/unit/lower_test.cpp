// Floor objects: their backup keys and restore by master kind, trap and item names, the ids of
// restored traps, and the coloured names of units and floor objects.
#include "battle/unit/lower.h"

#include <gtest/gtest.h>

#include "battle/unit/lower_fixture.h"
#include "data/bridge/data_io.h"
#include "support/test_names.h"

namespace unit_test {
namespace {

// Reads the characters only when there are some, and gives an empty string otherwise.
std::u16string Text(const tovrane::wstring_t& text) { return text.empty() ? u"" : std::u16string(text.c_str()); }

TEST_F(LowerTest, ATrapShowsItsCountAfterItsName) {
  lower_creation_record_t record = Record(kTrap);
  record.rem = 3;
  EXPECT_EQ(Text(ltrap_t(record).full_name()), u"Snare(3)");
  // This value means the trap has no count, so the name appears without the brackets.
  record.rem = no_trap_count;
  EXPECT_EQ(Text(ltrap_t(record).full_name()), u"Snare");
}

TEST_F(LowerTest, ADefaultTrapWritesNoneOfItsKeys) {
  const auto trap = std::make_shared<ltrap_t>(Record(kTrap));
  // Keys at their default values are left out, but the unit id and the race id are still written.
  // The fallback of -1 passed below would show up if either were missing.
  const tovrane::value_node backup = Backup(*trap);
  EXPECT_EQ(backup.find("no"), nullptr);
  EXPECT_EQ(backup.find("ext"), nullptr);
  EXPECT_EQ(backup.find("rem"), nullptr);
  EXPECT_EQ(read_unit_id(backup, -1), trap->id);
  EXPECT_EQ(read_race_id(backup, -1), kTrap);
}

TEST_F(LowerTest, ATrapRoundTripsItsKeys) {
  lower_creation_record_t record = Record(kExit, {7, 1});
  // The top bit makes the value negative, so the round trip also shows that the sign survives.
  record.no = static_cast<std::int32_t>(0x80000003u);
  record.ext = true;
  record.rem = 4;
  const auto restored = std::dynamic_pointer_cast<ltrap_t>(RoundTrip(ltrap_t(record)));
  ASSERT_NE(restored, nullptr);
  // A restore hands out a new id, so references between stored objects have to be mapped from old
  // to new.
  EXPECT_NE(restored->id, record.id);
  EXPECT_EQ(restored->x, 7);
  EXPECT_EQ(restored->z, 1);
  EXPECT_EQ(restored->no, static_cast<std::int32_t>(0x80000003u));
  EXPECT_TRUE(restored->ext);
  EXPECT_EQ(restored->rem, 4);
}

TEST_F(LowerTest, AnItemRoundTripsAndAnEmptyItemWritesNoItem) {
  lower_creation_record_t record = Record(kPotion, {5, 6});
  // Fills in the item from the potion's master record before the stack is set; without it the item
  // would be empty, and an empty item is not written at all, as the end of the test shows.
  tovrane::data::make_item_record(record.item, record.info, 0);
  record.item.set_stack(3);
  const auto restored = std::dynamic_pointer_cast<litem_t>(RoundTrip(litem_t(record)));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->x, 5);
  EXPECT_EQ(restored->item.id, kPotion);
  EXPECT_EQ(restored->item.stack(), 3);
  EXPECT_TRUE(tovrane::data::item_equal(restored->item, record.item));
  record.item = {};
  EXPECT_EQ(Backup(litem_t(record)).find("item"), nullptr);
}

TEST_F(LowerTest, OtherKindsRestoreAsPlainObjects) {
  const auto restored = RoundTrip(lower_t(Record(kStone, {4, 9})));
  ASSERT_NE(restored, nullptr);
  // Compares the exact type, because a cast to lower_t would also succeed for a trap or an item.
  EXPECT_EQ(typeid(*restored), typeid(lower_t));
  EXPECT_EQ(restored->area(), (tovrane::h_rect_t<int>{4, 9, 5, 10}));
  EXPECT_EQ(restored->top_left(), (tovrane::horizontal_t<int>{4, 9}));
}

TEST_F(LowerTest, RestoredTrapsTakeIdsFromTheCounterWithoutItsHighByte) {
  const tovrane::value_node backup = Backup(ltrap_t(Record(kTrap)));
  std::uint32_t counter = 0;
  EXPECT_EQ(read_trap_params(&system, &counter, nullptr, backup).id, 0x20000000);
  EXPECT_EQ(read_trap_params(&system, &counter, nullptr, backup).id, 0x20000001);
  // The id is 0x20000000 plus the low three bytes of the counter, so the 01 in the high byte is
  // dropped and the 2 is kept.
  counter = 0x01000002;
  EXPECT_EQ(read_trap_params(&system, &counter, nullptr, backup).id, 0x20000002);
}

TEST_F(LowerTest, BackupValuesOfTheWrongShapeTakeTheirDefaults) {
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  // One bad shape for each key: a string for a cell, a number too large for an integer, an array
  // and a string for a flag. The z key is missing and reads as 0 too.
  doc.Key("x").String("far").Key("rem").Double(1e300).Key("no").OpenArray().Close().Key("ext").String("yes");
  const std::string text = doc.Bytes();
  const data_test::bytes bytes(text.begin(), text.end());
  const tovrane::value_node backup = data_test::parse_document(bytes);
  const lower_creation_record_t record = read_trap_params(&system, &system.shared_counter, nullptr, backup);
  EXPECT_EQ(record.x, 0);
  EXPECT_EQ(record.z, 0);
  EXPECT_EQ(record.no, 0);
  EXPECT_FALSE(record.ext);
  EXPECT_EQ(read_race_id(backup, 5), 5);
}

TEST_F(LowerTest, AnItemOfAnUnknownIdHasNoInfoAndEmptyNames) {
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  doc.Key("x").Signed(1).Key("item").OpenArray().Signed(0x02007777).Close();
  const std::string text = doc.Bytes();
  const data_test::bytes bytes(text.begin(), text.end());
  // The master passed in makes this an item, while the item's own id is read from the backup and
  // has no row in the unit table.
  const auto restored = std::dynamic_pointer_cast<litem_t>(
      restore_lower(system, tovrane::info::unitinf_find(kPotion), data_test::parse_document(bytes)));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->item.id, 0x02007777);
  EXPECT_EQ(restored->item.info, nullptr);
  EXPECT_TRUE(restored->name().empty());
  EXPECT_TRUE(restored->full_name().empty());
  EXPECT_TRUE(restored->label().empty());
  tovrane::bt_message_t message{u"<item>"};
  // The placeholder is still filled, with an empty name between the colour marks, so no raw <item>
  // is left in the message.
  EXPECT_EQ(append_lower_name(message, *restored).text, u"[ffff40][]");
}

TEST_F(LowerTest, ACellOutOfTheStoredRangeRefusesTheFloorObject) {
  // One id for each class a restore can make: item, trap and plain object.
  for (const std::int32_t kind : {kPotion, kTrap, kStone}) {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    // An object's area ends one past its cell, which would overflow for this x.
    doc.Key("x").Signed(INT32_MAX).Key("z").Signed(2);
    const std::string text = doc.Bytes();
    const data_test::bytes bytes(text.begin(), text.end());
    EXPECT_EQ(restore_lower(system, tovrane::info::unitinf_find(kind), data_test::parse_document(bytes)), nullptr);
  }
  EXPECT_NE(Log().find(u"floor object backup refused: cell (2147483647, 2) out of range."), std::u16string::npos);
}

TEST_F(LowerTest, ALyingItemIsNamedWithItsCount) {
  lower_creation_record_t record = Record(kPotion);
  tovrane::data::make_item_record(record.item, record.info, 2);
  record.item.set_stack(4);
  const litem_t item(record);
  tovrane::bt_message_t expected{u"<unit> <item>"};
  // The expected text comes from the item formatter, so the two stay in step if its format
  // changes. The last check makes sure that the text really holds the name and the count.
  tovrane::data::format_item_name_count(expected, record.item);
  tovrane::bt_message_t message{u"<unit> <item>"};
  EXPECT_EQ(append_lower_name(message, item).text, expected.text);
  EXPECT_NE(expected.text.find(u"Potion x4"), std::u16string::npos);
}

struct NameCase {
  const char* name;
  // Chooses between a unit made from master and type and a floor object made from master alone;
  // type is unused for the latter.
  bool unit;
  std::int32_t master;
  std::uint32_t type;
  std::u16string expected;
};
class ColouredName : public LowerTest, public testing::WithParamInterface<NameCase> {};

TEST_P(ColouredName, ColoursBySideAndKind) {
  const NameCase& c = GetParam();
  // All three placeholders are present, so each case also shows that the other two are left alone.
  tovrane::bt_message_t message{u"<unit>|<item>|<trap>"};
  if (c.unit) {
    append_unit_name(message, *Make(c.master, c.type));
  } else {
    // A plain lower_t is used for every kind, so placeholder and colour must follow the master
    // record, not the C++ class.
    append_lower_name(message, lower_t(Record(c.master)));
  }
  EXPECT_EQ(message.text, c.expected);
}

// A unit's colour depends on the two low bytes of its type. A low byte that is not zero gives
// 80ffff, even when the second is set too, as in 0x0101; the second byte alone gives ff8000;
// 0x10000 sets neither and gets an empty colour mark. For floor objects, kind 7 fills <item>, the
// trap and exit kinds fill <trap>, and other kinds put an uncoloured name in <unit>.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColouredName,
    testing::Values(NameCase{"both_bytes", true, kPlainUnit, 0x0101, u"[80ffff]Golem[]|<item>|<trap>"},
                    NameCase{"ally", true, kPlainUnit, 0x0002, u"[80ffff]Golem[]|<item>|<trap>"},
                    NameCase{"enemy", true, kPlainUnit, 0x0200, u"[ff8000]Golem[]|<item>|<trap>"},
                    NameCase{"neither", true, kPlainUnit, 0x10000, u"[]Golem[]|<item>|<trap>"},
                    NameCase{"item_kind", false, kPlainKind7, 0, u"<unit>|[ffff40]Blade[]|<trap>"},
                    NameCase{"trap_kind", false, kTrap, 0, u"<unit>|<item>|[40ff40]Snare[]"},
                    NameCase{"exit_kind", false, kExit, 0, u"<unit>|<item>|[40ff40]Stairs[]"},
                    NameCase{"other_kind", false, kStone, 0, u"Stone|<item>|<trap>"}),
    test_support::ByName());

}  // namespace
}  // namespace unit_test
