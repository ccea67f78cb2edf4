// The valet change report: which messages and extra lines a change gives, the empty line
// between them, and the panel requests kept until the notice closes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "battle/hud/boxes.h"
#include "camp/describe/valet_change.h"
#include "camp/describe/valet_fixture.h"
#include "data/progress/youkon.h"
#include "data/progress/youriki.h"

namespace valet_change_test {

namespace camp = tovrane::camp;
using describe_test::U16;
using valet_test::kValet;

class ValetChangeTest : public valet_test::ValetTest {
 protected:
  void SetUp() override {
    ValetTest::SetUp();
    // A bonus id is 0x2C010000 plus the youkon slot times 0x100 plus the value reached, so this is
    // slot 1 at value 1. The bonus line shows the second text.
    names_.push_back({0x2C010101, {"", "Str +1"}});
    names_.push_back({0x2C010201, {"", "Mag +1"}});
    names_.push_back({0x2C010202, {"", ""}});      // an empty bonus text
    names_.push_back({0x2C010203, {"Main only"}});  // one text only
    auto labels = PanelLabels();
    for (const auto& [id, text] : std::vector<std::pair<std::int32_t, std::string>>{
             {172, "Rank %s"}, {154, "Yk up %s"}, {155, "Yk none %s"}, {171, "Lv up %s"},
             {173, "Now Lv %d"}, {174, "Bonus %s"}, {175, "Learned %s"}})
      labels.push_back({id, text});
    // The base SetUp wrote its texts before these entries were added, so they have to be written
    // again.
    WriteTexts({}, labels);
  }
  // Compares the earlier snapshot with the valet's present state, so a test takes the snapshot
  // first, then makes its changes. No value means nothing to report.
  static std::optional<std::u16string> Report(const camp::valet_snapshot& before) {
    const auto text = camp::valet_change_text(kValet, before);
    if (!text) return std::nullopt;
    return U16(*text);
  }
};

TEST_F(ValetChangeTest, RankAloneGivesOneLine) {
  // Rank 1 teaches its skill before the snapshot, which keeps that skill out of the report.
  ASSERT_EQ(tovrane::data::set_valet_youriki_rank(kValet, 1), 1);
  const camp::valet_snapshot before = camp::take_valet_snapshot(kValet);
  EXPECT_EQ(before.rank, 1);
  EXPECT_EQ(before.level, 3);
  // Rank 2 teaches the basic skill again: already learned, no line.
  ASSERT_EQ(tovrane::data::set_valet_youriki_rank(kValet, 2), 1);
  EXPECT_EQ(Report(before), u"Rank Kobold\n");
}

TEST_F(ValetChangeTest, NewSkillFollowsAfterAnEmptyLine) {
  const camp::valet_snapshot before = camp::take_valet_snapshot(kValet);
  ASSERT_EQ(tovrane::data::set_valet_youriki_rank(kValet, 1), 1);
  EXPECT_EQ(Report(before), u"Rank Kobold\n\nLearned Rank one\n");
}

TEST_F(ValetChangeTest, YoukonGainsListTheirBonusTexts) {
  const camp::valet_snapshot before = camp::take_valet_snapshot(kValet);
  ASSERT_EQ(tovrane::data::set_valet_youkon(kValet, 1, 2), 2);
  // Slot 2 passes values 1 to 4, but only value 1 gives a line: 2 has an empty bonus text, 3 has
  // no second text and 4 has no name.
  ASSERT_EQ(tovrane::data::set_valet_youkon(kValet, 2, 4), 4);
  EXPECT_EQ(Report(before), u"Yk up Kobold\n\nBonus Str +1\nBonus Mag +1\n");
}

TEST_F(ValetChangeTest, ExtraLinesAloneStartTheText) {
  ASSERT_EQ(tovrane::data::set_valet_youkon(kValet, 1, 1), 1);
  const camp::valet_snapshot before = camp::take_valet_snapshot(kValet);
  // Slot 1 loses a point and slot 2 gains one, so the sum stays 1 and neither youkon message
  // appears. The gained bonus is still listed; the lost one is not.
  ASSERT_EQ(tovrane::data::set_valet_youkon(kValet, 1, 0), -1);
  ASSERT_EQ(tovrane::data::set_valet_youkon(kValet, 2, 1), 1);
  EXPECT_EQ(Report(before), u"Bonus Mag +1\n");
}

TEST_F(ValetChangeTest, DroppingYoukonToZeroGivesNoBonus) {
  ASSERT_EQ(tovrane::data::set_valet_youkon(kValet, 1, 3), 3);
  const camp::valet_snapshot before = camp::take_valet_snapshot(kValet);
  ASSERT_EQ(tovrane::data::set_valet_youkon(kValet, 1, 0), -3);
  EXPECT_EQ(Report(before), u"Yk none Kobold\n");
}

TEST_F(ValetChangeTest, CorruptYoukonBeforeStaysBounded) {
  camp::valet_snapshot before = camp::take_valet_snapshot(kValet);
  // Counting up from here one value at a time would take two billion steps. The report must still
  // give just the bonus for value 1.
  before.youkon[1] = -2000000000;
  ASSERT_EQ(tovrane::data::set_valet_youkon(kValet, 1, 1), 1);
  EXPECT_EQ(Report(before), u"Yk up Kobold\n\nBonus Str +1\n");
}

TEST_F(ValetChangeTest, HugeYoukonGainStopsAtOneByteOfValues) {
  // This replaces the whole configuration. Entry 188 rises from the fixture's 50 so that the huge
  // youkon below is accepted in full.
  WriteConfigEntries({{6, 100}, {7, 99}, {8, 99}, {188, 2000000000}, {198, 2}});
  const camp::valet_snapshot before = camp::take_valet_snapshot(kValet);
  ASSERT_EQ(tovrane::data::set_valet_youkon(kValet, 1, 1900000000), 1900000000);
  // The value fills only the low byte of a bonus id. Counting past 255 would reach slot 2's ids:
  // value 257 in slot 1 would be 0x2C010201, "Mag +1", which must not appear.
  EXPECT_EQ(Report(before), u"Yk up Kobold\n\nBonus Str +1\n");
}

TEST_F(ValetChangeTest, NothingToReportRunsTheCompletionAtOnce) {
  OpenValetCamp();
  camp::valet_change change{kValet, camp::take_valet_snapshot(kValet), {}};
  auto panel = std::make_shared<int>(1);
  const std::weak_ptr<int> watched = panel;
  // The change now holds the only reference, so the weak pointer tells exactly when the request is
  // released.
  change.panels.push_back(std::move(panel));
  int completions = 0;
  // No notice is opened, so the completion must run before the call returns; nothing would trigger
  // it later.
  const auto notice = camp::report_valet_change(change, -0.075f, *camp_, [&completions] { ++completions; });
  EXPECT_TRUE(notice.expired());
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(change.panels.empty());
  EXPECT_TRUE(watched.expired());
}

TEST_F(ValetChangeTest, PanelRequestsLiveUntilTheNoticeCloses) {
  OpenValetCamp();
  camp::valet_change change{kValet, camp::take_valet_snapshot(kValet), {}};
  ASSERT_EQ(tovrane::data::set_valet_youriki_rank(kValet, 1), 1);
  auto panel = std::make_shared<int>(1);
  const std::weak_ptr<int> watched = panel;
  change.panels.push_back(std::move(panel));
  int completions = 0;
  bool panel_alive_at_completion = false;
  const auto notice = camp::report_valet_change(change, -0.075f, *camp_, [&] {
    ++completions;
    panel_alive_at_completion = !watched.expired();
  });
  const auto shown = notice.lock();
  ASSERT_NE(shown, nullptr);
  // The requests have moved out of the change but are still alive, now held on behalf of the open
  // notice.
  EXPECT_TRUE(change.panels.empty());
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(completions, 0);
  // The local pointer keeps the notice object itself alive past this call, so the panel's release
  // must come from closing the notice, not from destroying it.
  shown->suicide();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(panel_alive_at_completion);  // released first, then the caller's completion
  EXPECT_TRUE(watched.expired());
}

}  // namespace valet_change_test
