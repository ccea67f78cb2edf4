// The youriki gain list: reached and unreached rows, the mark of new rows, trait rows and the
// rows their passives cover, and when a passive's requirement hides it.
#include "camp/describe/youriki_gains.h"

#include <gtest/gtest.h>

#include <cstring>

#include "camp/describe/valet_fixture.h"
#include "data/progress/youriki.h"

namespace youriki_gains_test {

using tovrane::camp::youriki_gain_t;
using tovrane::data::level_row_t;
using namespace valet_test;

// Compares whole gain lists for a level and rank with expected ones. Gains asks youriki_gain_list
// for the fixture valet and copies each entry into a plain Gain, which can be compared and
// printed. The later tests call rows_at and row_hidden, the lookups by level and rank and by a
// passive's requirement, directly.
struct Gain {
  std::uint8_t reached;
  std::int32_t id;
  std::int16_t rank;
  std::u16string text;
  bool operator==(const Gain&) const = default;
};
// GoogleTest prints a Gain through this when a comparison fails. The reached byte is turned into
// an int, as it would otherwise print as a character, and anything outside ASCII becomes a
// question mark.
std::ostream& operator<<(std::ostream& out, const Gain& g) {
  std::string text;
  for (char16_t c : g.text) text += c < 128 ? static_cast<char>(c) : '?';
  return out << "{" << int{g.reached} << ", " << std::hex << g.id << std::dec << ", " << g.rank << ", \"" << text
             << "\"}";
}

class YourikiGains : public ValetTest {
 protected:
  std::vector<Gain> Gains(std::int32_t level, std::int32_t rank) const {
    std::vector<Gain> gains;
    const tovrane::data::valet_record_t& valet = *tovrane::data::valet_record(kValet);
    // A readable mark in place of a colour code, so that the expected texts show which rows count
    // as new.
    const tovrane::wstring_t mark = tovrane::camp::to_text(u"[M]");
    for (const youriki_gain_t& gain : tovrane::camp::youriki_gain_list(valet, level, rank, mark))
      gains.push_back({gain.reached, gain.row.id, gain.row.rank, std::u16string(tovrane::camp::text_view(gain.text))});
    return gains;
  }
};

// The valet itself stands at level 3 and rank 0, so the late row and rank one are new and marked.
// The basic row is reached from level 1 on and gets no mark; the trait row covers it there, which
// leaves its entry at rank 2.
TEST_F(YourikiGains, NewRowsAreMarkedAndCoveredRowsStayOnlyAsRankRows) {
  EXPECT_EQ(Gains(5, 2), (std::vector<Gain>{{1, kTraitRow, 0, u"Traits(Fireball, T333, Late basic)"},
                                            {1, kFireRow, 0, u"Fire"},
                                            {1, kLateRow, 0, u"[M]Late"},
                                            {1, kRankOne, 1, u"[M]Rank one"},
                                            {1, kBasicRow, 2, u"Basic"}}));
}

// At the valet's own level and rank nothing is new, so no mark appears. The basic row counts as
// reached even at rank 0, because its level has been reached.
TEST_F(YourikiGains, RowsNotReachedSayText105) {
  EXPECT_EQ(Gains(3, 0), (std::vector<Gain>{{1, kTraitRow, 0, u"Traits(Fireball, T333, Late basic)"},
                                            {1, kFireRow, 0, u"Fire"},
                                            {0, kLateRow, 0, u"T105"},
                                            {0, kRankOne, 1, u"T105"},
                                            {1, kBasicRow, 2, u"Basic"}}));
}

// The text between the items comes from the text table, so replacing it changes the joined list
// without touching the rows.
TEST_F(YourikiGains, AnEmptySeparatorJoinsTheItemsDirectly) {
  general_texts_ = {{16, {"", ""}}};
  WriteTexts();
  EXPECT_EQ(Gains(5, 2)[0].text, u"Traits(FireballT333Late basic)");
}

TEST_F(YourikiGains, ATraitRowCollectingNothingHasNoParentheses) {
  tovrane::master_table<tovrane::info::passiveinf_t>().reset();
  // These passives replace the fixture's own and leave the trait row nothing to collect.
  WritePassives({ValetPassive(19, 0, kLateRow), ValetPassive(50, 0, kRankOne)});
  const std::vector<Gain> gains = Gains(5, 2);
  EXPECT_EQ(gains[0].text, u"Traits");
  // Nothing covered the basic row: it is listed at level 1 and again at rank 2.
  EXPECT_EQ(gains[1], (Gain{1, kBasicRow, 0, u"Basic"}));
  // The five entries of the normal list and the second basic row.
  EXPECT_EQ(gains.size(), 6u);
}

// Level and rank are looked up separately: level 3 brings in rows up to that level but no rank
// row, and rank 1 with level 0 brings in the rank row alone. An id without rows gives an empty
// set, however high the level.
TEST_F(YourikiGains, RowsAtALevelAndRank) {
  EXPECT_EQ(tovrane::camp::rows_at(kValet, 3, 0), (std::set<std::int32_t>{kTraitRow, kBasicRow, kFireRow}));
  EXPECT_EQ(tovrane::camp::rows_at(kValet, 0, 1), (std::set<std::int32_t>{kRankOne}));
  EXPECT_TRUE(tovrane::camp::rows_at(0, 99, 9).empty());
}

// Without flag 4 a passive is hidden when its required row is absent or listed above level 1, as
// kFireRow is at 3. With flag 4 it is the other way round for presence: an absent row leaves it
// visible and a listed one hides it, whatever its level. A requirement of 0 hides nothing in
// either case.
TEST_F(YourikiGains, ARequirementHidesAPassiveByTheRowsItFinds) {
  const std::vector<level_row_t> rows{{kTraitRow, 1, 0}, {kFireRow, 3, 0}, {kRankOne, 32767, 1}, {kBasicRow, 0, 0}};
  struct Case {
    std::int32_t required;
    std::uint32_t flags;
    bool hidden;
  };
  for (const Case& c : {Case{0, 0, false}, Case{0, 4, false}, Case{kTraitRow, 0, false}, Case{kBasicRow, 0, false},
                        Case{kFireRow, 0, true}, Case{kRankOne, 0, true}, Case{kLateRow, 0, true},
                        Case{kLateRow, 4, false}, Case{kTraitRow, 4, true}, Case{kRankOne, 4, true}}) {
    tovrane::info::passiveinf_t passive{};
    const FldRecord record = ValetPassive(19, 0, c.required, c.flags);
    // The record is copied over the structure byte for byte, so it must be at least as long as
    // passive.bytes.
    std::memcpy(passive.bytes, record.Bytes().data(), sizeof passive.bytes);
    EXPECT_EQ(tovrane::camp::row_hidden(rows, passive), c.hidden) << std::hex << c.required << " " << c.flags;
  }
}

}  // namespace youriki_gains_test
