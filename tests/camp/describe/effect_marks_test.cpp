// Skill effect marks: the mark of each effect kind, the value forms (ratio, flat amount,
// multiplier, raw, plain, prefix), and the walk that merges runs of equal marks and places one
// mark per row from row 1 to row 13, follow-up skills included.
#include "camp/describe/effect_marks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "camp/describe/describe_fixture.h"

namespace effect_marks_test {

using describe_test::EffectRow;
using describe_test::Placed;
using tovrane::camp::effect_mark_state;

// Builds effect rows in memory and checks their marks at three levels. Mark turns one row into its
// text, the ValueMark cases call the value formatter directly, and MarksOf writes a whole skill
// table, lets the walk fill a balloon entry and reads the placed texts back. A skill's first
// effect has the plain skill id, and its further effects have the same id with kExtra set.
constexpr std::int32_t kExtra = 0x800000;
// The same bit as kExtra but in another field: this one belongs to the parameter word at offset
// 32, not to the id at offset 0. It turns x150% into x1.5.
constexpr std::uint32_t kRawBit = 0x00800000;
// The fixture has no pattern for text 293, so it reads "T293"; 3f7f3f is the colour 0xff3f7f3f
// without its alpha byte.
const std::u16string kGreenHp = u"[3f7f3f]T293[]";

// The record must be at least as long as `row.bytes`, or the copy would read past its end;
// EffectRow makes 88 bytes.
tovrane::info::skillinf_t Row(const describe_test::FldRecord& record) {
  tovrane::info::skillinf_t row{};
  const std::string bytes = record.Bytes();
  std::memcpy(row.bytes, bytes.data(), sizeof row.bytes);
  return row;
}

std::u16string Mark(const effect_mark_state& state, const describe_test::FldRecord& record) {
  return describe_test::U16(tovrane::camp::effect_mark_text(state, Row(record)));
}

class EffectMarks : public describe_test::DescribeTest {
 protected:
  // Writes the skill table, opens the camp and places the marks of skill `id`.
  std::vector<Placed> MarksOf(const std::vector<describe_test::FldRecord>& rows, std::int32_t id, bool plain = false) {
    WriteSkills(rows);
    // The loaded table is kept between lookups. Without the reset a second call in the same test
    // would still see the rows of the first.
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    // A test may call this twice; the second call uses the camp that is already open and just adds
    // a new entry.
    if (!camp_) OpenCamp();
    if (HasFatalFailure()) return {};
    const auto handle = balloon_->new_entry();
    const tovrane::info::skillinf_t* skill = tovrane::info::skillinf_find(id);
    EXPECT_NE(skill, nullptr);
    // ASSERT_NE can't be used in a function that returns a value, so the null check is what keeps
    // a missing skill from being dereferenced.
    if (skill) tovrane::camp::add_skill_effect_marks(*balloon_, handle, *skill, plain);
    return PlacedTexts(handle);
  }
  // Marks are four rows apart, so the possible rows are 1, 5, 9 and 13.
  static Placed At(std::int32_t row, const std::u16string& text) { return {89.0, row, 1, text}; }
};

struct KindCase {
  const char* name;
  std::int32_t kind;
  std::uint32_t word;
  std::int32_t subtype;
  std::u16string mark;
};

class EffectKind : public EffectMarks, public ::testing::WithParamInterface<KindCase> {};

// The ratio is 1 and the flat amount 10 in each case. An ordinary mark leaves out a ratio of 1 and
// ends in "+10"; a forced one writes it and ends in "x100%+10".
TEST_P(EffectKind, ChoosesTheNameColourAndForcedRatio) {
  const KindCase& c = GetParam();
  EXPECT_EQ(Mark({}, EffectRow(1, c.kind, c.word, c.subtype, 1.0f, 10.0f)), c.mark);
}

// For kind 2 the bits of the word choose the mark, and the cases with two bits fix which one wins:
// 11 over 3, 5 over 12, 12 over 2, 2 over 3, and 3 over 1. For kind 3 the subtype chooses. Kind 7
// has no mark, even with a bit and a subtype that would give one elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Table, EffectKind,
    ::testing::Values(KindCase{"Bit11", 2, 1u << 11 | 1u << 3, 0, u""}, KindCase{"Bit4", 2, 1u << 4, 0, u""},
                      KindCase{"Bit5", 2, 1u << 5 | 1u << 12, 0, u""},
                      KindCase{"Bit12", 2, 1u << 12 | 1u << 2, 0, u"[3f7f3f]T288[]+10"},
                      KindCase{"Bit2", 2, 1u << 2 | 1u << 3, 0, u"[3f7f3f]T292[]+10"},
                      KindCase{"Bit3", 2, 1u << 3 | 1u << 1, 0, u"[3f7f3f]T293[]+10"},
                      KindCase{"Bit1Forced", 2, 1u << 1, 0, u"[4020ff]T296[]x100%+10"},
                      KindCase{"OtherAttack", 2, 0, 0, u"[ff4020]T294[]+10"},
                      KindCase{"Repair1", 3, 0, 1, u"[3f7f3f]T293[]+10"}, KindCase{"Repair2", 3, 0, 2, u"[ff4020]T294[]+10"},
                      KindCase{"Repair3", 3, 0, 3, u"[3f7f3f]T295[]+10"},
                      KindCase{"Repair4Forced", 3, 0, 4, u"[4020ff]T296[]x100%+10"},
                      KindCase{"RepairOther", 3, 0, 5, u""}, KindCase{"OtherKind", 7, 1u << 3, 1, u""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ValueCase {
  const char* name;
  float ratio, flat, multiplier;
  bool forced, raw, plain, prefixed;
  std::u16string mark;
};

class ValueMark : public EffectMarks, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueMark, WritesRatioFlatAndMultiplier) {
  const ValueCase& c = GetParam();
  effect_mark_state state;
  state.plain = c.plain;
  state.prefixed = c.prefixed;
  const auto mark = tovrane::camp::value_mark_text(state, tovrane::camp::message_text(293), 0xff3f7f3f, c.ratio, c.flat,
                                                   c.multiplier, c.forced, c.raw);
  EXPECT_EQ(describe_test::U16(mark), c.mark);
}

// Stands for an absent value: a NaN ratio or multiplier counts as 1 and a NaN flat amount as 0,
// which gives "x100%".
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A multiplier other than 1 puts the rest in brackets: 1.5 and 1.2 give "(name x150%)x120%". Plain
// drops all three values, so 2, 10 and 3 still read "x100%". A ratio of 1 is written if it is
// forced or if there is no flat amount to show.
INSTANTIATE_TEST_SUITE_P(
    Forms, ValueMark,
    ::testing::Values(
        ValueCase{"Ratio", 1.5f, 0.0f, 1.0f, false, false, false, false, kGreenHp + u"x150%"},
        ValueCase{"FlatOnly", 1.0f, 10.0f, 1.0f, false, false, false, false, kGreenHp + u"+10"},
        ValueCase{"FlatForced", 1.0f, 10.0f, 1.0f, true, false, false, false, kGreenHp + u"x100%+10"},
        ValueCase{"NegativeFlat", 0.5f, -2.5f, 1.0f, false, false, false, false, kGreenHp + u"x50%-2.5"},
        ValueCase{"Multiplier", 1.5f, 0.0f, 1.2f, false, false, false, false, u"(" + kGreenHp + u"x150%)x120%"},
        ValueCase{"RawMultiplier", 1.5f, 0.0f, 1.2f, false, true, false, false, u"(" + kGreenHp + u"x1.5)x1.2"},
        ValueCase{"ZeroRatioHidesTheName", 0.0f, 10.0f, 1.0f, false, false, false, false, u"+10"},
        ValueCase{"Plain", 2.0f, 10.0f, 3.0f, false, false, true, false, kGreenHp + u"x100%"},
        ValueCase{"PlainRaw", 2.0f, 10.0f, 3.0f, false, true, true, false, kGreenHp + u"x1"},
        ValueCase{"NoValues", kNaN, kNaN, kNaN, false, false, false, false, kGreenHp + u"x100%"},
        ValueCase{"Prefix", 1.5f, 0.0f, 1.0f, false, false, false, true, u"[037251]T291[]x" + kGreenHp + u"x150%"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectMarks, TheFirstMarkStandsRightAlignedAtColumn89Row1) {
  EXPECT_EQ(MarksOf({EffectRow(1000, 2, 0x8, 0, 1.5f)}, 1000), std::vector<Placed>{At(1, kGreenHp + u"x150%")});
}

TEST_F(EffectMarks, RunsOfEqualMarksMergeAndEachOtherMarkTakesTheNextRow) {
  const auto a = EffectRow(1000, 2, 0x8, 0, 1.5f);
  // The first two rows give the same text and become one mark with "x2". The third has bit 2
  // instead of bit 3, so it starts a new mark four rows down.
  const auto marks = MarksOf({a, EffectRow(1000 | kExtra, 2, 0x8, 0, 1.5f), EffectRow(1000 | kExtra, 2, 0x4)}, 1000);
  EXPECT_EQ(marks, (std::vector<Placed>{At(1, u"(" + kGreenHp + u"x150%)x2"), At(5, u"[3f7f3f]T292[]x100%")}));
}

// The skipped effect uses up no row: the next mark stands at row 1, not 5.
TEST_F(EffectMarks, AnUnmarkedEffectIsSkippedAndTheWalkGoesOn) {
  const auto marks = MarksOf({EffectRow(1000, 2, 1u << 11), EffectRow(1000 | kExtra, 2, 0x8, 0, 1.5f)}, 1000);
  EXPECT_EQ(marks, std::vector<Placed>{At(1, kGreenHp + u"x150%")});
}

// Bit 0 of byte 82 doubles the skill's effects and bit 1 cancels that, so 0x01 gives "x2" and 0x03
// gives a single mark.
TEST_F(EffectMarks, ADoubledSkillCountsEachEffectTwiceUnlessSingle) {
  const auto doubled = EffectRow(1000, 2, 0x8, 0, 1.5f).Set<std::uint8_t>(82, 0x01);
  const auto single = EffectRow(1001, 2, 0x8, 0, 1.5f).Set<std::uint8_t>(82, 0x03);
  EXPECT_EQ(MarksOf({doubled, single}, 1000), std::vector<Placed>{At(1, u"(" + kGreenHp + u"x150%)x2")});
  EXPECT_EQ(MarksOf({doubled, single}, 1001), std::vector<Placed>{At(1, kGreenHp + u"x150%")});
}

TEST_F(EffectMarks, MarksStopAtRow13AboveThePrice) {
  std::vector<describe_test::FldRecord> rows{EffectRow(1000, 2, 0x8, 0, 1.1f)};
  // The ratios run from 1.1 to 1.6, all different so that nothing merges. Rows 1, 5, 9 and 13 take
  // 110% to 140%, and the last two effects find no room.
  for (int i = 2; i <= 6; ++i) rows.push_back(EffectRow(1000 | kExtra, 2, 0x8, 0, 1.0f + 0.1f * i));
  const auto marks = MarksOf(rows, 1000);
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks.back(), At(13, kGreenHp + u"x140%"));
}

// Kinds 84 and 86 name a follow-up skill in their word. The walk enters 2000 at once, counts its
// mark twice for its own byte 82, skips its link to itself and returns to 1000 for the x150%,
// which is not doubled. Skill 3000 is never reached. In the second case 1000 links to itself: its
// x150% is met once inside the follow-up and once after it, and the two merge into "x2".
TEST_F(EffectMarks, AFollowUpSkillIsWalkedInPlaceWithItsOwnWeight) {
  const auto marks = MarksOf({EffectRow(1000, 84, 2000), EffectRow(1000 | kExtra, 2, 0x8, 0, 1.5f),
                              EffectRow(2000, 2, 0x4).Set<std::uint8_t>(82, 0x01), EffectRow(2000 | kExtra, 86, 2000),
                              EffectRow(3000, 86, 1000)},
                             1000);
  EXPECT_EQ(marks, (std::vector<Placed>{At(1, u"([3f7f3f]T292[]x100%)x2"), At(5, kGreenHp + u"x150%")}));
  // A follow-up that leads back to its own skill is walked once in place, never again from inside.
  EXPECT_EQ(MarksOf({EffectRow(1000, 84, 1000), EffectRow(1000 | kExtra, 2, 0x8, 0, 1.5f)}, 1000),
            (std::vector<Placed>{At(1, u"(" + kGreenHp + u"x150%)x2")}));
}

TEST_F(EffectMarks, ThePlainFlagAndTheRawFlagReachEveryMark) {
  // Plain drops 1.5, 3 and 2, and the raw bit writes the remaining ratio as "x1" instead of
  // "x100%".
  const auto marks = MarksOf({EffectRow(1000, 2, 0x8 | kRawBit, 0, 1.5f, 3.0f, 2.0f)}, 1000, true);
  EXPECT_EQ(marks, std::vector<Placed>{At(1, kGreenHp + u"x1")});
}

}  // namespace effect_marks_test
