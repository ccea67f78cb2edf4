// The youkon balloon's lines over fixture texts: what is reached, what a step or pending
// points add or take away, headers only over listed levels; and the sizes and anchors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "camp/describe/valet_fixture.h"
#include "camp/panels/level_balloons.h"
#include "data/progress/youkon.h"

namespace level_balloon_test {

namespace camp = tovrane::camp;
using describe_test::U16;

// Reduces a balloon line to its level number and colour, so that a test can compare a whole
// balloon with one expected list. The defaulted comparison lets std::vector compare such lists
// directly, which checks order and line count as well.
struct ShownLevel {
  std::int32_t level;
  std::uint32_t colour;
  bool operator==(const ShownLevel&) const = default;
};

// Builds youkon layouts without a device or a drawn balloon, over texts for three categories: six
// levels in category 1, six in category 2, and one entry in category 3 that lacks the second text.
class YoukonBalloonTest : public valet_test::ValetTest {
 protected:
  void SetUp() override {
    ValetTest::SetUp();
    for (std::int32_t i = 1; i <= 6; ++i) {
      names_.push_back({0x2c010100 + i, {"", "Str +" + std::to_string(i)}});
      names_.push_back({0x2c010200 + i, {"", "Mag +" + std::to_string(i)}});
    }
    // With no second text this level gives no line, and as it is the only entry of category 3,
    // that category gets no header either.
    names_.push_back({0x2c010307, {"only a main text"}});
    auto labels = PanelLabels();
    labels.push_back({150, "Lv"});
    labels.push_back({156, "Youkon %s"});
    WriteTexts({}, labels);
  }
  static camp::balloon_layout Lines(std::int32_t index, const camp::youkon_pending* pending, std::int32_t step) {
    // The order matters: the sizes supply the row heights that the added lines use, and finishing
    // comes last because it works out the columns and the content height from the lines.
    camp::balloon_layout layout = camp::balloon_sizes(1.0);
    camp::add_youkon_lines(layout, valet_test::kValet, index, pending, step);
    camp::finish_balloon_layout(layout);
    return layout;
  }
  // The number and colour of every level line (headers give level 0).
  static std::vector<ShownLevel> Shown(const camp::balloon_layout& layout) {
    std::vector<ShownLevel> shown;
    for (const camp::balloon_line& line : layout.lines) {
      std::int32_t level = 0;
      // Level lines have three segments: the label, the number and the text. Anything else is
      // taken for a header and keeps level 0.
      if (line.segments.size() == 3) {
        const auto digits = U16(line.segments[1].text);  // one string: its begin and end must match
        level = std::stoi(std::string(digits.begin(), digits.end()));
      }
      shown.push_back({level, line.colour});
    }
    return shown;
  }
};

constexpr std::uint32_t kHead = camp::kBalloonHeaderColour;
constexpr std::uint32_t kBlack = camp::kBalloonBlack;
constexpr std::uint32_t kGrey = camp::kBalloonGrey;
constexpr std::uint32_t kBlue = camp::kBalloonBlue;
constexpr std::uint32_t kRed = camp::kBalloonRed;

TEST_F(YoukonBalloonTest, OneCategoryMarksTheStep) {
  ASSERT_EQ(tovrane::data::set_valet_youkon(valet_test::kValet, 1, 2), 2);
  // The pending points already include the step, so the level compared against is 2 + 1 = 3.
  const camp::youkon_pending pending{0, 1, 0, 0};
  // Rising to 3: levels 1 and 2 were there before, 3 is new and blue, and the rest are out of
  // reach and grey.
  const std::vector<ShownLevel> rising{{0, kHead}, {1, kBlack}, {2, kBlack}, {3, kBlue},
                                       {4, kGrey}, {5, kGrey},  {6, kGrey}};
  EXPECT_EQ(Shown(Lines(1, &pending, 1)), rising);
  // Falling to 3: level 3 is still held and black, while 4, the level just given up, is red.
  const std::vector<ShownLevel> falling{{0, kHead}, {1, kBlack}, {2, kBlack}, {3, kBlack},
                                        {4, kRed},  {5, kGrey},  {6, kGrey}};
  EXPECT_EQ(Shown(Lines(1, &pending, -1)), falling);
  // Without pending points the valet's own 2 decides, and no line is marked.
  const std::vector<ShownLevel> still{{0, kHead}, {1, kBlack}, {2, kBlack}, {3, kGrey},
                                      {4, kGrey}, {5, kGrey},  {6, kGrey}};
  EXPECT_EQ(Shown(Lines(1, nullptr, 0)), still);
}

TEST_F(YoukonBalloonTest, OneCategoryLinesReadHeaderAndLevel) {
  const camp::balloon_layout layout = Lines(2, nullptr, 0);
  // One header and the six levels that have a second text.
  ASSERT_EQ(layout.lines.size(), 7u);
  EXPECT_EQ(U16(layout.lines[0].segments[0].text), u"Youkon T295");
  EXPECT_FALSE(layout.lines[0].measured);
  EXPECT_EQ(layout.lines[0].height, 30);  // the row height 24 by 5/4
  const camp::balloon_line& first = layout.lines[1];
  ASSERT_EQ(first.segments.size(), 3u);
  EXPECT_EQ(U16(first.segments[0].text), u"Lv");
  EXPECT_EQ(first.segments[1].align, 1);
  EXPECT_EQ(first.segments[1].gap_after, 1);
  EXPECT_EQ(U16(first.segments[2].text), u"Mag +1");
  EXPECT_EQ(layout.columns.size(), 3u);
  // 30 + 144 = 174: the header's taller row and six plain ones.
  EXPECT_EQ(layout.content_height, 30 + 6 * 24);
}

TEST_F(YoukonBalloonTest, EveryCategoryShowsGainsAndLosses) {
  ASSERT_EQ(tovrane::data::set_valet_youkon(valet_test::kValet, 1, 1), 1);
  ASSERT_EQ(tovrane::data::set_valet_youkon(valet_test::kValet, 2, 5), 5);
  ASSERT_EQ(tovrane::data::set_valet_youkon(valet_test::kValet, 3, 9), 9);
  // Category 1 goes from 1 to 2, so level 2 is blue. Category 2 goes from 5 to 3, so levels 4 and
  // 5 are red. Category 3 stays at 9.
  const camp::youkon_pending pending{0, 1, -2, 0};
  // Index 4 asks for all categories at once. Unlike the single view, this one leaves out levels
  // that are neither held nor changed, so no grey lines appear.
  const camp::balloon_layout layout = Lines(4, &pending, 0);
  // Category 3 has no level with a second text: no header.
  const std::vector<ShownLevel> shown{{0, kHead}, {1, kBlack}, {2, kBlue},  {0, kHead}, {1, kBlack},
                                      {2, kBlack}, {3, kBlack}, {4, kRed}, {5, kRed}};
  EXPECT_EQ(Shown(layout), shown);
  // The last line before a later header grows by two fifths of a row.
  EXPECT_EQ(layout.lines[2].height, 24 + 9);
  EXPECT_EQ(layout.lines.back().height, 24);
}

TEST_F(YoukonBalloonTest, CorruptLevelCountStopsAtOneByte) {
  // Entry 188 carries the level count. Even the largest value must end in a bounded search, and
  // only the six levels with texts add lines to the header.
  WriteConfigEntries({{6, 100}, {7, 99}, {8, 99}, {188, 0x7fffffff}, {198, 2}});
  const camp::balloon_layout layout = Lines(1, nullptr, 0);
  EXPECT_EQ(layout.lines.size(), 7u);
  // A negative count lists no level at all but still leaves the header.
  WriteConfigEntries({{6, 100}, {188, -3}});
  EXPECT_EQ(Lines(1, nullptr, 0).lines.size(), 1u);  // the header alone
}

class SkillBalloonTest : public valet_test::ValetTest {
 protected:
  // Per line: the first segment and the text.
  static std::vector<std::pair<std::u16string, std::u16string>> Texts(std::int32_t gain) {
    camp::balloon_layout layout = camp::balloon_sizes(1.0);
    camp::add_skill_lines(layout, valet_test::kValet, gain);
    camp::finish_balloon_layout(layout);
    std::vector<std::pair<std::u16string, std::u16string>> texts;
    for (const camp::balloon_line& line : layout.lines) {
      EXPECT_EQ(line.segments.size(), 2u);
      texts.push_back({U16(line.segments[0].text), U16(line.segments[1].text)});
    }
    return texts;
  }
};

TEST_F(SkillBalloonTest, GainShowsTheNewlyReachedRankBlue) {
  const auto plain = Texts(0);
  // The header and two ranks. The gain changes how the ranks are written, not how many lines there
  // are.
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0].second, u"");  // the header's empty column
  EXPECT_EQ(plain[1].first, u"10");  // entry 199: rank 1's requirement
  EXPECT_EQ(plain[2].first, u"30");  // entry 201: rank 2's
  const auto gained = Texts(1);
  ASSERT_EQ(gained.size(), 3u);
  // The colour is a prefix inside the text itself, eight characters with its brackets, so only the
  // start is compared.
  EXPECT_EQ(gained[1].second.substr(0, 8), u"[3f7fff]");
  // Rank 2 lies beyond the gain, yet it has no grey prefix, because a skill already known is
  // written plainly.
  EXPECT_EQ(gained[2].second, u"Basic");  // rank 2 teaches a skill the valet knows by level
}

TEST_F(SkillBalloonTest, RanksBeyondTheGainAreGrey) {
  // Rank 2 now belongs to kFireRow and no longer to a skill the valet knows, so the grey of an
  // unreached rank can show.
  WriteTable("btMaster", {progress_test::LearningMaster(valet_test::kValet, {{valet_test::kBasicRow, 1, 99},
                                                                                {valet_test::kRankOne, 32767, 1},
                                                                                {valet_test::kFireRow, 32767, 2}})},
             128);
  // The reset has to follow the write, so that the next lookup takes its rows from the new table
  // and not from ones already loaded.
  tovrane::master_table<tovrane::info::masterinf_t>().reset();
  const auto gained = Texts(1);
  ASSERT_EQ(gained.size(), 3u);
  EXPECT_EQ(gained[1].second.substr(0, 8), u"[3f7fff]");
  EXPECT_EQ(gained[2].second.substr(0, 8), u"[a0a0a0]");
}

TEST_F(SkillBalloonTest, AbsentValetGivesNoBalloon) {
  EXPECT_EQ(camp::valet_skill_balloon(0x10000099, 1), nullptr);
  // The line builder is checked on its own as well: for an unknown valet it adds nothing, not even
  // a header.
  camp::balloon_layout layout = camp::balloon_sizes(1.0);
  camp::add_skill_lines(layout, 0x10000099, 1);
  EXPECT_TRUE(layout.lines.empty());
}

TEST(LevelBalloonSizes, FollowTheWindowScale) {
  const camp::balloon_layout one = camp::balloon_sizes(1.0);
  EXPECT_EQ(one.line_height, 20);
  EXPECT_EQ(one.row_height, 24);
  EXPECT_EQ(one.content_width, 240);
  EXPECT_EQ(one.margin, 0);
  const camp::balloon_layout twice = camp::balloon_sizes(2.0);
  EXPECT_EQ(twice.line_height, 40);
  EXPECT_EQ(twice.row_height, 48);
  // The margin does not simply double with the scale: it is 0 at 1.0 and 9 at 2.0, while line and
  // row heights do double.
  EXPECT_EQ(twice.margin, 9);
}

TEST(LevelBalloonSizes, UnmeasuredLinesLeaveColumnsNarrow) {
  camp::balloon_layout layout = camp::balloon_sizes(1.0);
  layout.lines.push_back(camp::header_line(30, tovrane::camp::to_text(u"Header")));
  layout.lines.push_back(camp::value_line(24, 0xff000000, tovrane::camp::to_text(u"x"), {}));
  camp::finish_balloon_layout(layout);
  // Neither line was measured, so both columns stay at width 0, but the heights still count: 30 +
  // 24 = 54.
  EXPECT_EQ(layout.columns, (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(layout.content_height, 54);
  EXPECT_EQ(camp::make_level_balloon(nullptr, {0, 0}), nullptr);
  auto empty = std::make_unique<camp::balloon_layout>(camp::balloon_sizes(1.0));
  // A layout without lines is refused just like a null one, so callers must expect a null balloon.
  EXPECT_EQ(camp::make_level_balloon(std::move(empty), {0, 0}), nullptr);
}

TEST(LevelBalloonSizes, AnchorsFollowTheCurrentWindow) {
  tovrane::SetClientSize(1280, 720);
  EXPECT_EQ(camp::balloon_anchor(192.0, 360.0), (std::array<std::int32_t, 2>{192, 360}));
  tovrane::SetClientSize(1920, 1080);
  // The window is 1.5 times 1280 by 720, so 192 becomes 288 and 360 becomes 540.
  EXPECT_EQ(camp::balloon_anchor(192.0, 360.0), (std::array<std::int32_t, 2>{288, 540}));
  tovrane::SetClientSize(1300, 720);  // margins of 10 left and right
  // The height limits the scale to 1, and the 20 spare pixels of width are split evenly: 192 + 10
  // = 202. The small fraction on 432 does not reach the integer result.
  EXPECT_EQ(camp::balloon_anchor(192.0, 432.0000305), (std::array<std::int32_t, 2>{202, 432}));
  // The client size is shared state, so the test leaves it at 1280 by 720 for those that follow.
  tovrane::SetClientSize(1280, 720);
}

}  // namespace level_balloon_test
