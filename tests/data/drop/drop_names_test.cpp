// Drop ids of append kinds, drop names from the battle texts, and the small list helpers.
#include "data/drop/drop_names.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "data/drop/drop_helpers.h"
#include "data/info/floor_records.h"
#include "data/text/bt_text_fixture.h"
#include "support/test_names.h"

namespace drop_names_test {

using namespace tovrane::data;

namespace {

using test_support::TaggedDocument;

// An array text: the main text, then variants 1 to 10 with the given variants 5 and 10.
void Variants(TaggedDocument& doc, std::int32_t key, const char* main, const char* five, const char* ten) {
  // The position in the array is the variant number, with the main text at 0. Unused variants are
  // written as empty strings so that 5 and 10 stay at their places.
  doc.Key(std::to_string(key)).OpenArray().String(main);
  for (int i = 1; i <= 10; ++i) doc.String(i == 5 ? five : i == 10 ? ten : "");
  doc.Close();
}

// The texts come in two groups: "0" holds the kind texts read for drop ids, "1" the names read for
// entries. Some texts are left out or have no variants on purpose, to reach the fallback.
class DropNames : public test_support::BtTextTest {
 protected:
  void SetUp() override {
    BtTextTest::SetUp();
    TaggedDocument text = TaggedDocument::Object();
    text.Key("0").OpenObject();
    Variants(text, 0x108 + 5, "Might", "Might of weapon", "Might of protector");
    Variants(text, 0x10A, "Extra", "Extra of weapon", "Extra of protector");
    // A plain string has no variants, so id 3 finds a text but not the one it needs and falls back
    // to its number.
    text.Key(std::to_string(0x108 + 3)).String("Three without variants");
    text.Key(std::to_string(0x115)).String("Lock");
    text.Close();
    text.Key("1").OpenObject().Key("7").String("Seven").Key(std::to_string(0x02000001)).String("Potion").Close();
    WriteTable("btText", text.Bytes());
  }
};

struct NameCase {
  const char* name;
  std::int32_t id;
  std::u16string expected;
};
class DropIdName : public DropNames, public testing::WithParamInterface<NameCase> {};

TEST_P(DropIdName, NamesTheId) { EXPECT_EQ(drop_id_name(GetParam().id), GetParam().expected); }

// A protector's id is the weapon's id plus 20: 5 and 25 read the same text, once as variant 5 and
// once as variant 10. Where no text fits, the id is written as eight hex digits. The last case has
// a text, but only in group "1", which is not used for drop ids.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropIdName,
    testing::Values(NameCase{"none", 0, u"none"}, NameCase{"seal", -1, u"seal"},
                    NameCase{"weapon_not_use", 2, u"weapon_not_use"}, NameCase{"protect_not_use", 22, u"protect_not_use"},
                    NameCase{"weapon_kind_5", 5, u"Might of weapon"}, NameCase{"protector_kind_5", 25, u"Might of protector"},
                    NameCase{"extra_weapon", 0x13, u"Extra of weapon"}, NameCase{"extra_protector", 0x27, u"Extra of protector"},
                    NameCase{"lock", 0x29, u"Lock"}, NameCase{"ten_is_no_kind", 10, u"0x0000000a"},
                    NameCase{"missing_variant", 3, u"0x00000003"}, NameCase{"missing_text", 29, u"0x0000001d"},
                    NameCase{"an_item", 0x02000001, u"0x02000001"}),
    test_support::ByName());

TEST_F(DropNames, EntryNamesUseTheLowBitsOfTheThreeEntryClasses) {
  // The upper bits are stripped before the lookup, so 0x26000007 and 0x2A000007 both reach key 7.
  EXPECT_EQ(drop_entry_name(0x26000007), u"Seven");
  EXPECT_EQ(drop_entry_name(0x2A000007), u"Seven");
  EXPECT_EQ(drop_entry_name(0x02000001), u"Potion");
  // Ending in 7 is not enough: this id does not reach "Seven" and is shown as its number.
  EXPECT_EQ(drop_entry_name(0x27000007), u"0x27000007");
  EXPECT_EQ(drop_entry_name(0x29000008), u"0x29000008");
}

TEST(AppendRecordKey, GivesTheDropIdOfAKindForTheItemsType) {
  // The flag says whether the item is a weapon. Kind 19 keeps its number for a weapon and becomes
  // 19 + 20 = 39 otherwise.
  EXPECT_EQ(append_record_key(19, false), 39);
  EXPECT_EQ(append_record_key(19, true), 19);
  EXPECT_EQ(append_record_key(5, false), 25);
  EXPECT_EQ(append_record_key(1, true), 1);
  EXPECT_EQ(append_record_key(9, false), 29);
  EXPECT_EQ(append_record_key(10, true), 0);
  EXPECT_EQ(append_record_key(0, true), 0);
  // Adding 20 to this value would wrap round to 19, a valid weapon id. The kind must therefore be
  // refused before the addition, and 0 stands for none.
  EXPECT_EQ(append_record_key(0xFFFFFFFFu, false), 0);
}

struct FilterCase {
  const char* name;
  std::uint32_t mask;
  std::uint8_t first, second;
  bool passes;
};
class RecordFlagFilter : public testing::TestWithParam<FilterCase> {};

// Bits 1 to 5 of the mask ask for categories, and one match is enough. Categories 1 and 2 are bits
// 0 and 1 of the first byte, 3 and 4 the same bits of the second. Category 5 is bit 2 of the
// second byte or bit 2 or 3 of the first.
TEST_P(RecordFlagFilter, SelectsByCategory) {
  const std::uint8_t flags[2] = {GetParam().first, GetParam().second};
  EXPECT_EQ(record_flag_filter(GetParam().mask, flags), GetParam().passes);
}

// Mask bit 0 adds the records of no category, but only next to another bit; alone it filters
// nothing. Mask 0x03 passes flags 0, 0 and category 1, and refuses a record that has only category
// 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFlagFilter,
    testing::Values(FilterCase{"no_category_passes_all", 0x00, 0xFF, 0xFF, true},
                    FilterCase{"bit_0_alone_selects_nothing", 0x01, 0x01, 0x00, true},
                    FilterCase{"category_1", 0x02, 0x01, 0x00, true}, FilterCase{"category_1_absent", 0x02, 0x02, 0x00, false},
                    FilterCase{"category_2", 0x04, 0x02, 0x00, true}, FilterCase{"category_3", 0x08, 0x00, 0x01, true},
                    FilterCase{"category_4", 0x10, 0x00, 0x02, true}, FilterCase{"category_5_second_bit_2", 0x20, 0x00, 0x04, true},
                    FilterCase{"category_5_first_bit_2", 0x20, 0x04, 0x00, true},
                    FilterCase{"category_5_first_bit_3", 0x20, 0x08, 0x00, true},
                    FilterCase{"category_5_absent", 0x20, 0x03, 0x03, false},
                    FilterCase{"bit_0_passes_a_record_of_no_category", 0x03, 0x00, 0x00, true},
                    FilterCase{"bit_0_refuses_another_category", 0x03, 0x00, 0x01, false},
                    FilterCase{"without_bit_0_no_category_fails", 0x02, 0x00, 0x00, false}),
    test_support::ByName());

TEST(FlagKind, ReadsTheSecondByte) {
  // The first byte plays no part, even when all its bits are set. In the second, bit 1 gives 2 and
  // wins over bit 0, so 0x03 is 2 and not 1.
  const auto kind = [](std::uint8_t first, std::uint8_t second) {
    const std::uint8_t flags[2] = {first, second};
    return flag_kind(flags);
  };
  EXPECT_EQ(kind(0xFF, 0x00), 0);
  EXPECT_EQ(kind(0x00, 0x01), 1);
  EXPECT_EQ(kind(0x00, 0x80), 1);
  EXPECT_EQ(kind(0x00, 0x02), 2);
  EXPECT_EQ(kind(0x00, 0x03), 2);
}

struct BandCase {
  const char* name;
  std::int32_t value;
  std::int16_t expected;  // -1: the default
};
class ShortBandLookup : public testing::TestWithParam<BandCase> {};

TEST_P(ShortBandLookup, FindsTheFirstThresholdAtLeastTheValue) {
  // The threshold 0 in the third pair ends the table. For value 11 the later pair {50, 30} would
  // fit but is not reached, so the default is returned.
  const tovrane::info::level_offset_table_t pairs = {{{5, 10}, {10, 20}, {0, 99}, {50, 30}, {0, 0}, {0, 0}}};
  const std::int16_t fallback = -1;
  const std::int16_t* const found = tovrane::info::short_band_lookup(GetParam().value, pairs, &fallback);
  EXPECT_EQ(*found, GetParam().expected);
  // The result is a pointer to the caller's own default, not a copy, so the default has to live as
  // long as the result is used.
  if (GetParam().expected == -1) { EXPECT_EQ(found, &fallback); }
}

// INT_MAX cut to 16 bits would be -1 and match the first threshold. Getting the default shows that
// the value is compared at full width.
INSTANTIATE_TEST_SUITE_P(Cases, ShortBandLookup,
                         testing::Values(BandCase{"below_the_first", -100, 10}, BandCase{"at_the_first", 5, 10},
                                         BandCase{"between", 6, 20}, BandCase{"at_the_second", 10, 20},
                                         BandCase{"stops_at_threshold_zero", 11, -1},
                                         BandCase{"far_above", INT_MAX, -1}),
                         test_support::ByName());

TEST(RandomInRange, TheFullSpanTakesOneFullDraw) {
  tovrane::Xorshift::xorshift_t<32> generator(12345);
  tovrane::Xorshift::xorshift_t<32> copy = generator;
  const std::int32_t value = random_in_range(generator, {INT_MIN, INT_MAX});
  // This range has 2^32 values, a count that wraps to 0 in 32 bits, so it can't be used as a limit
  // for the draw. The raw 32 bits are taken instead, and adding 0x80000000 without a sign moves 0
  // to INT_MIN.
  EXPECT_EQ(value, static_cast<std::int32_t>(tovrane::Xorshift::xorshift32_bits(copy) + 0x80000000u)) << "INT_MIN + the draw";
  EXPECT_EQ(generator, copy);
}

TEST(RandomInRange, OtherSpansDrawBelowTheirSize) {
  tovrane::Xorshift::xorshift_t<32> generator(777);
  tovrane::Xorshift::xorshift_t<32> copy = generator;
  for (int i = 0; i < 200; ++i) {
    const std::int32_t value = random_in_range(generator, {-3, 3});
    // From -3 to 3 there are seven values, so a draw of 0 to 6 is added to -3. The copy starts
    // from the same state and must stay in step through all 200 rounds.
    EXPECT_EQ(value, -3 + static_cast<std::int32_t>(tovrane::Xorshift::xorshift32_below(copy, 7)));
  }
  // With a single possible value no draw is made, so such a range does not shift the random
  // numbers that follow.
  EXPECT_EQ(random_in_range(generator, {9, 9}), 9);
  EXPECT_EQ(generator, copy) << "one value takes no step";
}

}  // namespace

}  // namespace drop_names_test
