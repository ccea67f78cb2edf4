// Passive effect lines: the counted line list, the rate and named builders, the recoloured
// condition variants, the kind walk, and every kind of the summary table in one table of cases.
#include "camp/describe/passive_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "camp/describe/item_description.h"
#include "camp/describe/describe_fixture.h"

namespace passive_lines_test {

using tovrane::camp::text_line_list;
using tovrane::info::passiveinf_t;

// The zero defaults let a case list only its leading fields: {62, 0x24000014} is kind 62 with that
// first parameter and no amounts.
struct RecordFields {
  std::int32_t kind = 0;
  std::int32_t first = 0;
  std::int32_t second = 0;
  std::int32_t third = 0;
  float value = 0.0f;
  float rate = 0.0f;
};

// Writes by byte offset into a zeroed record, so these offsets must match the ones the passive
// code reads. Whatever is not set here stays zero.
passiveinf_t PassiveOf(const RecordFields& f) {
  passiveinf_t record{};
  record.set_field<std::int32_t>(12, f.kind);
  record.set_field<std::int32_t>(16, f.first);
  record.set_field<std::int32_t>(20, f.second);
  record.set_field<std::int32_t>(24, f.third);
  record.set_field<float>(32, f.value);
  record.set_field<float>(36, f.rate);
  return record;
}

// The records (kept alive by the caller) in a set, each held `count` times.
tovrane::data::passive_map SetOf(const std::vector<passiveinf_t>& records, unsigned count = 1) {
  tovrane::data::passive_map set;
  // The set stores the address of each record, so the loop must bind by reference; a copy would
  // leave the pointers dangling. For the same reason the vector must not grow while the set is in
  // use.
  for (const passiveinf_t& record : records)
    set.insert(static_cast<tovrane::info::passive>(record.passive_kind()),
               {tovrane::data::passive_t{0, 0, &record}, count});
  return set;
}

// Keeps the list's own order, so comparing the result checks the order of lines as well as their
// counts.
std::vector<std::pair<std::u16string, std::int32_t>> Lines(const text_line_list& list) {
  std::vector<std::pair<std::u16string, std::int32_t>> lines;
  for (const auto& [text, count] : list) lines.emplace_back(describe_test::U16(text), count);
  return lines;
}

tovrane::wstring_t W(const char16_t* text) { return tovrane::camp::to_text(text); }

class PassiveLines : public describe_test::DescribeTest {};

TEST_F(PassiveLines, EqualTextsAreCountedInTheOrderOfTheirFirstAddition) {
  text_line_list same;
  for (int i = 0; i < 3; ++i) tovrane::camp::count_text_line(same, W(u"A"));
  EXPECT_EQ(Lines(same), (decltype(Lines(same)){{u"A", 3}}));

  text_line_list mixed;
  // The second A raises the first entry's count to 2 and does not move it behind B. The empty text
  // leaves no entry.
  for (const char16_t* text : {u"A", u"B", u"", u"A"}) tovrane::camp::count_text_line(mixed, W(text));
  tovrane::camp::count_text_line(mixed, tovrane::wstring_t());
  EXPECT_EQ(Lines(mixed), (decltype(Lines(mixed)){{u"A", 2}, {u"B", 1}}));
}

// The name becomes part of the test's name, so it must be unique in the suite and hold only
// letters, digits and underscores.
struct RateCase {
  const char* name;
  RecordFields record;
  std::vector<std::u16string> lines;
};

class RateChange : public PassiveLines, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RateChange, RoundsBothAmountsAndPicksTheRisingOrFallingText) {
  const passiveinf_t record = PassiveOf(GetParam().record);
  text_line_list list;
  // The builder answers false whether or not it adds a line, so the result says nothing about
  // success.
  EXPECT_FALSE(tovrane::camp::rate_change_lines{list}(record));
  std::vector<std::u16string> lines;
  for (const auto& [text, count] : Lines(list)) lines.push_back(text);
  EXPECT_EQ(lines, GetParam().lines);
}

// Amounts are rounded, halves away from zero: 0.125 is 12.5 and prints 13%, and -2.5 prints 3%. A
// rate that is not zero picks the rising or falling text, so -0.1 with value 3 falls; without a
// rate the value's sign picks it and the value takes the percent sign. 0.4 and 0.004 both round to
// 0 and give no line, nor do NaN or first parameter 2. A huge rate is held at the largest 32-bit
// integer.
INSTANTIATE_TEST_SUITE_P(
    Cases, RateChange,
    ::testing::Values(RateCase{"RateOnly", {8, 1, 0, 0, 0.0f, 0.125f}, {u"U(13%)"}},
                      RateCase{"FallingRateWithAValue", {8, 1, 0, 0, 3.0f, -0.1f}, {u"L(10%-3)"}},
                      RateCase{"FallingValueOnly", {8, 1, 0, 0, -2.5f, 0.0f}, {u"L(3%)"}},
                      RateCase{"RisingValueOnly", {8, 1, 0, 0, 2.0f, 0.0f}, {u"U(2%)"}},
                      RateCase{"FallingRateOnly", {8, 1, 0, 0, 0.0f, -0.25f}, {u"L(25%)"}},
                      RateCase{"BothRoundToZero", {8, 1, 0, 0, 0.4f, 0.004f}, {}},
                      RateCase{"RateAndValue", {8, 1, 0, 0, 5.0f, 0.1f}, {u"U(10%5)"}},
                      RateCase{"FirstParameterTwo", {8, 2, 0, 0, 5.0f, 0.1f}, {}},
                      RateCase{"NotANumber", {8, 1, 0, 0, std::numeric_limits<float>::quiet_NaN(),
                                              std::numeric_limits<float>::quiet_NaN()}, {}},
                      RateCase{"HugeRate", {8, 1, 0, 0, 0.0f, -3e38f}, {u"L(2147483647%)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PassiveLines, AVariantIsRecolouredByTheSignOfItsAmount) {
  // Replaces text 266 so that its variant 7 holds two differently coloured words; both opening
  // tags have to be rewritten, while the closing [] stays.
  WriteTexts({{266, {"T266", "", "", "", "", "", "", "[ff8000]word[] and [00ff00]more[]"}}});
  const passiveinf_t record = PassiveOf({62, 0x24000014});
  text_line_list coloured;
  text_line_list plain;
  // The second argument is the amount, of which only the sign counts here: 1 recolours to 0000ff,
  // -1 to ff0000, and 0 puts the text unchanged into the plain list. The last call wants a
  // condition that the record does not hold and adds to neither list.
  tovrane::camp::kind_variant_line{0x24000014, 1, 266, 7, coloured, plain}(record);
  tovrane::camp::kind_variant_line{0x24000014, -1, 266, 7, coloured, plain}(record);
  tovrane::camp::kind_variant_line{0x24000014, 0, 266, 7, coloured, plain}(record);
  tovrane::camp::kind_variant_line{0x24000001, 1, 266, 7, coloured, plain}(record);  // another condition
  EXPECT_EQ(Lines(coloured), (decltype(Lines(coloured)){{u"[0000ff]word[] and [0000ff]more[]", 1},
                                                        {u"[ff0000]word[] and [ff0000]more[]", 1}}));
  EXPECT_EQ(Lines(plain), (decltype(Lines(plain)){{u"[ff8000]word[] and [00ff00]more[]", 1}}));
}

TEST_F(PassiveLines, TheKindWalkTakesOnlyIndexedKindsHoldingTheWantedCondition) {
  const std::vector<passiveinf_t> records = {PassiveOf({5, 0x24000014}), PassiveOf({2, 0x24000014}), PassiveOf({2, 0x24000001})};
  const tovrane::data::passive_map set = SetOf(records, 2);
  text_line_list list;
  // The same list serves as the coloured and the plain target, so a line is seen whichever way it
  // goes.
  const tovrane::camp::scan_kind_lines scan{set, list, list};
  // A kind 5 record with this very condition is in the set, so the empty result comes from the
  // kind and not from a failed match.
  scan(5, 0x24000014, 266, 7, 0);
  EXPECT_TRUE(list.empty());
  scan(2, 0x24000003, 269, 7, 0);
  EXPECT_TRUE(list.empty());
  scan(2, 0x24000014, 266, 7, 0);
  EXPECT_EQ(Lines(list), (decltype(Lines(list)){{u"C266", 2}}));  // held twice: counted twice
}

TEST_F(PassiveLines, ElementRatesAreTruncatedIntoTheirThreeSums) {
  // The first parameter picks the sum and the second must be set. 0.255 gives 25, where rounding
  // would give 26. Parameters 3 and -1 would fall outside the three sums and are skipped, and the
  // last record is skipped for its second parameter of 0, leaving the middle sum at 0.
  const std::vector<passiveinf_t> records = {PassiveOf({5, 2, 1, 0, 0.0f, 0.255f}), PassiveOf({5, 0, 1, 0, 0.0f, -0.1f}),
                                             PassiveOf({5, 3, 1, 0, 0.0f, 0.5f}), PassiveOf({5, -1, 1, 0, 0.0f, 0.5f}),
                                             PassiveOf({5, 1, 0, 0, 0.0f, 0.5f})};
  std::array<std::int32_t, 3> sums{};
  EXPECT_FALSE(tovrane::camp::scan_passive_kind(5, SetOf(records), tovrane::camp::element_rate_sum_filter{sums}));
  EXPECT_EQ(sums, (std::array<std::int32_t, 3>{-10, 0, 25}));
}

// The summary of a set of one kind's records, in print form ("<" first, "|" between).
struct KindCase {
  const char* name;
  std::vector<RecordFields> records;
  std::u16string printed;
};

class SummaryKind : public PassiveLines, public ::testing::WithParamInterface<KindCase> {};

TEST_P(SummaryKind, AddsItsLinesInTheTableOrder) {
  std::vector<passiveinf_t> records;
  // All records are in place before SetOf takes their addresses; adding one afterwards could move
  // them.
  for (const RecordFields& fields : GetParam().records) records.push_back(PassiveOf(fields));
  // A default item brings no lines of its own, so the printed text comes from the passives alone.
  const tovrane::data::item_t no_item;
  EXPECT_EQ(describe_test::U16(tovrane::camp::passive_summary_text(SetOf(records), no_item)), GetParam().printed);
}

// As the first parameter of kinds 63 and 72 it prints text 217 in place of a condition's name. The
// kind 94 case carries it as the third parameter instead.
constexpr std::int32_t kAll = INT32_MIN;  // 0x80000000

INSTANTIATE_TEST_SUITE_P(
    Table, SummaryKind,
    ::testing::Values(
        KindCase{"Kind21EveryRecord", {{21}, {21}}, u"<T229|T229"},
        KindCase{"Kind21And20", {{21}, {20}, {21}}, u"<T229|T229|T228"},
        KindCase{"Kind2ConditionVariant", {{2, 0x24000005}, {2, 0x24000099}}, u"<C272"},
        KindCase{"Kind62Recoloured", {{62, 0x24000014}}, u"<C266"},
        KindCase{"Kind3Variant12", {{3, 0x2400000f}}, u"<H276"},
        KindCase{"Kind8", {{8, 1, 0, 0, 0.0f, 0.1f}}, u"<U(10%)"},
        KindCase{"Kind97BothWays", {{97, 0, 0, 0, 2.0f, -0.5f}}, u"<U(T221)|L(T221)"},
        KindCase{"Kind97CarriedName", {{97, 1, 0, 0, 2.0f}}, u"<U(Carried)"},
        KindCase{"Kind97Zero", {{97, 1}}, u""},
        KindCase{"Kind9", {{9, 0, 0, 0, 0.0f, 0.2f}, {9, 0, 0, 0, 0.0f, -0.2f}}, u"<T241|T242"},
        KindCase{"Kind63RateZero", {{63, 0x24000005}}, u""},
        KindCase{"Kind63Named", {{63, 0x24000005, 0, 0, 0.0f, 0.3f}}, u"<P(Poison)"},
        KindCase{"Kind63AllUsesText217", {{63, kAll, 0, 0, 0.0f, -0.2f}}, u"<M(T217)"},
        KindCase{"Kind63NoName", {{63, 0x24000077, 0, 0, 0.0f, 0.3f}}, u""},
        KindCase{"Kind72RateZero", {{72, kAll}}, u""},
        KindCase{"Kind72All", {{72, kAll, 0, 0, 0.0f, -0.2f}}, u"<W(T217)"},
        KindCase{"Kind115EmptyName", {{115, 0, 0, 0, 1.0f}}, u"<X()"},
        KindCase{"Kind115CarriedBothWays", {{115, 0, 0, 1, 1.0f, -1.0f}}, u"<X(Carried)|Y(Carried)"},
        KindCase{"Kind10", {{10, 0, 2}, {10, 0, -1}, {10, 0, 0}}, u"<T237|T238"},
        KindCase{"Kind15", {{15, 0, 0, 0, 1.0f}, {15, 0, 0, 0, -1.0f}}, u"<T236"},
        KindCase{"Kind105FourTests", {{105, 0, 0, 0, 1.0f, -1.0f}, {105, 0, 0, 0, -1.0f, 1.0f}},
                 u"<I(T218)|J(T219)|J(T218)|I(T219)"},
        KindCase{"Kind13", {{13, 0, 0, 0, -1.0f}, {13, 0, 0, 0, 1.0f}}, u"<T247|T248"},
        KindCase{"Kind79", {{79}, {79, 0, 0, 0, 2.0f}, {79, 0, 0, 0, 2.0f, 0.1f}}, u"<T253"},
        KindCase{"OnceKinds", {{107}, {14}, {65}, {16}, {12}, {82}, {82}, {19}}, u"<T226|T255|T235|T233|T232|T234|T231"},
        KindCase{"Kind57NamesDistinctRecords", {{57, 0x24000005, 0, 0, 1.0f}, {57, 0x24000005}}, u"<N(Poison)"},
        KindCase{"Kind94TextIds", {{94, 0, 150, kAll}}, u"<T150"},
        KindCase{"TableOrder", {{79, 0, 0, 0, 2.0f}, {8, 1, 0, 0, 0.0f, 0.1f}, {21}}, u"<T229|U(10%)|T253"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace passive_lines_test
