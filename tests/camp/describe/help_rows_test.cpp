// The help and detail rows of the camp menus: two-line help entries, item command help with the
// item's extra line, skill detail rows, and the single-line form of extra lines.
#include "camp/describe/help_rows.h"

#include <gtest/gtest.h>

#include "camp/describe/describe_fixture.h"
#include "camp/draw/camp_draw.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"

namespace help_rows_test {

using describe_test::ItemMaster;
using describe_test::PassiveRecord;
using describe_test::Placed;
using tovrane::data::item_t;

// Adds help and detail rows to an open balloon and compares the texts with their columns and rows.
// SetUp writes the texts and four item masters before it opens the camp; the tests then add rows
// through the camp functions and read the entry back with PlacedTexts. Tests that need skills or
// passives write those tables themselves and reset the loaded table, so that the next lookup reads
// the new file.
enum : std::int32_t {
  kHelpShield = 700,  // protector (kind 8)
  kHelpCharm = 701,   // kind 9
  kHelpScroll = 702,  // kind 10, scroll category
  kHelpBrew = 703,    // kind 10, carried category
  kHelpFlame = 0x10000123,
  kHelpTrait = 0x13000007,
  kHelpScrollSkill = (kHelpScroll & 0xffbf) | 0x10000040,
};

class HelpRows : public describe_test::DescribeTest {
 protected:
  void SetUp() override {
    DescribeTest::SetUp();
    // The line-break pattern made from text 168 outlives a test, so it is forgotten before and
    // after each one. Otherwise the malformed pattern of one test could reach the next.
    tovrane::camp::test::forget_single_line_pattern();
    // These lists must be filled before WriteTexts, which copies them into the text file.
    general_texts_ = {{85, {"Drop", "Drops it"}}, {87, {"Equip", "Equips it"}}, {98, {"Worn on\nthe arm"}},
                      {99, {"Carried"}}};
    names_ = {{kHelpFlame, {"Flame", "Burns a foe", "homura"}}, {kHelpTrait, {"Sturdy", "Hard to move"}}};
    // Replaces the file that the base SetUp wrote. Text 150 gets a heading and an explanation, 168
    // the pattern for line breaks, and 140 and 101 become formats that take a name.
    WriteTexts({{150, {"Use", "Uses the item"}}}, {{168, "\\r?\\n"}, {140, "For %s"}, {101, "Inflicts %s"}});
    // Offset 44 holds the shield's value. Offset 8 holds the category, in which the scroll and the
    // brew differ although both are of kind 10.
    WriteMasters({ItemMaster(kHelpShield, 8, 0, 1).Set(44, 12.0f), ItemMaster(kHelpCharm, 9, 0, 1),
                  ItemMaster(kHelpScroll, 10, 0, 1).Set(8, 0x21000063),
                  ItemMaster(kHelpBrew, 10, 0, 1).Set(8, 0x21000062)});
    OpenCamp();
  }
  void TearDown() override {
    tovrane::camp::test::forget_single_line_pattern();
    DescribeTest::TearDown();
  }
  // The id must be one of the masters written in SetUp, since the record is built from that
  // master.
  static item_t Item(std::int32_t id) {
    item_t item;
    tovrane::data::make_item_record(item, tovrane::info::unitinf_find(id), 2);
    return item;
  }
  std::vector<Placed> ItemHelp(std::int32_t command, const item_t& item) {
    handle_ = tovrane::camp::add_item_help_row(*balloon_, command, item);
    return PlacedTexts(handle_);
  }

  // Holds the last row added, so that a test can look into its entry after reading the texts.
  tovrane::camp::entry_handle handle_;
};

TEST_F(HelpRows, HelpPairAndLabelRowsPlaceTheirTwoRows) {
  handle_ = tovrane::camp::add_help_row(*balloon_, 150);
  // The two variants of text 150 take rows 1 and 5; a text line is four rows high.
  EXPECT_EQ(PlacedTexts(handle_), (std::vector<Placed>{{0.0, 1, -1, u"Use"}, {0.0, 5, -1, u"Uses the item"}}));
  // Only a main text: the second row stays empty.
  handle_ = tovrane::camp::add_help_row(*balloon_, 151);
  EXPECT_EQ(PlacedTexts(handle_), (std::vector<Placed>{{0.0, 1, -1, u"T151"}}));
  using tovrane::camp::to_text;
  // A slash breaks the second text into lines but not the first: "a/b" stays whole at row 1, while
  // "c/d" fills rows 5 and 9.
  handle_ = tovrane::camp::add_pair_row(*balloon_, to_text(u"a/b"), to_text(u"c/d"), 1, 0);
  EXPECT_EQ(PlacedTexts(handle_),
            (std::vector<Placed>{{0.0, 1, -1, u"a/b"}, {0.0, 5, -1, u"c"}, {0.0, 9, -1, u"d"}}));
  const auto entry = handle_.entry.lock();
  ASSERT_TRUE(entry);
  EXPECT_EQ(static_cast<const tovrane::camp::balloon_viewer_t::text_part_t&>(*entry->parts[0]).flag, 1);
  handle_ = tovrane::camp::add_label_row(*balloon_, tovrane::camp::to_text(u"Label"));
  EXPECT_EQ(PlacedTexts(handle_), (std::vector<Placed>{{0.0, 1, -1, u"Label"}}));
}

// Command 85 adds no item line, whether the item is a protector, a charm or a carried item.
TEST_F(HelpRows, OutsideTheDetailCommandsOnlyTheHelpRowsShow) {
  const std::vector<Placed> rows{{0.0, 1, -1, u"Drop"}, {0.0, 5, -1, u"Drops it"}};
  EXPECT_EQ(ItemHelp(85, Item(kHelpShield)), rows);
  EXPECT_EQ(ItemHelp(85, Item(kHelpCharm)), rows);
  EXPECT_EQ(ItemHelp(85, Item(kHelpBrew)), rows);
}

// The help pair takes rows 1 and 5, the value cell row 13 and text 98 row 17. Text 98 is stored
// with a line break, which the single-line form turns into a blank.
TEST_F(HelpRows, AProtectorUnderACommandWithDetailsGetsItsValueCellAndText98OnOneLine) {
  const std::vector<Placed> placed = ItemHelp(87, Item(kHelpShield));
  ASSERT_EQ(placed.size(), 4u);
  EXPECT_EQ(placed[1], (Placed{0.0, 5, -1, u"Equips it"}));
  EXPECT_EQ(placed[2].row, 13);
  EXPECT_EQ(placed[2].column, 2.0);
  EXPECT_EQ(placed[3], (Placed{2.0, 17, -1, u"Worn on the arm"}));
}

// The fixture has no text 86 or 88, so these commands give no help pair and the extra line stands
// alone, still at row 13. A charm shows text 99 and a carried item text 100.
TEST_F(HelpRows, ExtraLinesOfCharmsScrollsAndCarriedItems) {
  EXPECT_EQ(ItemHelp(86, Item(kHelpCharm)), (std::vector<Placed>{{2.0, 13, -1, u"Carried"}}));
  EXPECT_EQ(ItemHelp(88, Item(kHelpBrew)), (std::vector<Placed>{{2.0, 13, -1, u"T100"}}));
  // The scroll's skill inflicts Poison; without the skill nothing more is shown.
  EXPECT_TRUE(ItemHelp(88, Item(kHelpScroll)).empty());
  // The skill id is derived from the item id: 702 is 0x2be, the mask 0xffbf would clear bit 6,
  // which is already clear here, and adding 0x10000040 gives 0x100002fe. The effect's word
  // 0x24000005 is the name id of "Poison", which goes into text 101.
  WriteSkills({describe_test::EffectRow(kHelpScrollSkill, 4, 0x24000005)});
  tovrane::master_table<tovrane::info::skillinf_t>().reset();
  EXPECT_EQ(ItemHelp(88, Item(kHelpScroll)), (std::vector<Placed>{{2.0, 13, -1, u"Inflicts Poison"}}));
  // With this word the line is the fixed text 102 instead of the pattern with a name.
  WriteSkills({describe_test::EffectRow(kHelpScrollSkill, 4, 0x24000014)});
  tovrane::master_table<tovrane::info::skillinf_t>().reset();
  EXPECT_EQ(ItemHelp(88, Item(kHelpScroll)), (std::vector<Placed>{{2.0, 13, -1, u"T102"}}));
}

TEST_F(HelpRows, UnknownOrEmptyItemsGetNoExtraLine) {
  item_t unknown = Item(kHelpCharm);
  // Bits 3 and 4 form one field, so both are cleared before a value is set. 0x08 hides the extra
  // line and 0x10 shows it.
  unknown.flags = (unknown.flags & ~0x18u) | 0x08u;
  EXPECT_TRUE(ItemHelp(86, unknown).empty());
  item_t known = Item(kHelpCharm);
  known.flags = (known.flags & ~0x18u) | 0x10u;
  EXPECT_EQ(ItemHelp(86, known).size(), 1u);
  EXPECT_TRUE(ItemHelp(86, item_t{}).empty());
}

// The optional \r belongs to the match, so "\r\n" counts as one break and leaves one blank, not
// two.
TEST_F(HelpRows, APatternThatMatchesLineBreaksJoinsTheLinesWithOneBlank) {
  EXPECT_EQ(tovrane::camp::text_view(tovrane::camp::single_line_text(tovrane::camp::to_text(u"one\r\ntwo\nthree"))),
            u"one two three");
}

TEST_F(HelpRows, AMalformedPatternLeavesTheTextAndIsLoggedOnce) {
  // "([" opens a group and a bracket and closes neither, so it can't be compiled. It has to be in
  // the file before the first single_line_text call, because the outcome is kept.
  WriteTexts({}, {{168, "(["}});
  platform::test::DebugOutputCapture output;
  const tovrane::wstring_t text = tovrane::camp::to_text(u"one\ntwo");
  EXPECT_EQ(tovrane::camp::text_view(tovrane::camp::single_line_text(text)), u"one\ntwo");
  // The second call shows that the failure is remembered: the text comes back unchanged again, but
  // nothing more is logged.
  EXPECT_EQ(tovrane::camp::text_view(tovrane::camp::single_line_text(text)), u"one\ntwo");
  // The log's lines carry times, whose digits may read "168" too: look for the whole phrase.
  const std::u16string log = output.Text();
  const std::u16string phrase = u"battle text 168";
  const std::size_t first = log.find(phrase);
  ASSERT_NE(first, std::u16string::npos) << platform::Utf16ToUtf8(log);
  EXPECT_EQ(log.find(phrase, first + phrase.size()), std::u16string::npos);
}

// The reading is the third variant of the name, set into text 139: "homura" becomes "R(homura)".
// The trait has only two variants, so it has no reading even in Japanese.
TEST_F(HelpRows, TheReadingIsAddedOnlyInJapanese) {
  EXPECT_EQ(tovrane::camp::text_view(tovrane::camp::skill_reading(kHelpFlame, true)), u"R(homura)");
  EXPECT_TRUE(tovrane::camp::skill_reading(kHelpFlame, false).empty());
  EXPECT_TRUE(tovrane::camp::skill_reading(kHelpTrait, true).empty());
}

TEST_F(HelpRows, ASkillRowShowsItsNameExplanationAndMarks) {
  WriteSkills({describe_test::EffectRow(kHelpFlame, 2, 0x8, 0, 1.5f)});
  handle_ = tovrane::camp::add_skill_row(*balloon_, kHelpFlame, {}, tovrane::info::skillinf_find(kHelpFlame));
  const std::vector<Placed> placed = PlacedTexts(handle_);
  ASSERT_GE(placed.size(), 3u);
  // The language depends on the machine that runs the test, so the expected name follows it.
  const std::u16string name = tovrane::camp::is_japanese_language() ? u"FlameR(homura)" : u"Flame";
  EXPECT_EQ(placed[0], (Placed{0.0, 1, -1, name}));
  EXPECT_EQ(placed[1], (Placed{2.0, 5, -1, u"Burns a foe"}));
  EXPECT_EQ(placed[2].column, 89.0);  // the effect marks' column
}

TEST_F(HelpRows, ATraitRowNamesItsTargetAtColumn40) {
  // PassiveRecord leaves offset 28 at zero, so the target is set here by hand. With 0x7fff and 0
  // the row shows the general text 195, set into text 140 as "For T195".
  WritePassives({PassiveRecord(0x2C000001, 145, kHelpTrait, 0, 0).Set(28, 0x7fff),
                 PassiveRecord(0x2C000001, 145, kHelpTrait, 0, 0).Set(28, 0)});
  handle_ = tovrane::camp::add_skill_row(*balloon_, kHelpTrait, {}, nullptr);
  EXPECT_EQ(PlacedTexts(handle_), (std::vector<Placed>{{0.0, 1, -1, u"Sturdy"},
                                                       {40.0, 1, -1, u"For T195"},
                                                       {2.0, 5, -1, u"Hard to move"}}));
  // Drops the records loaded for the first row; the target is now 0x24000005, whose name "Poison"
  // takes the place of the general text.
  tovrane::master_table<tovrane::info::passiveinf_t>().reset();
  WritePassives({PassiveRecord(0x2C000001, 145, kHelpTrait, 0, 0).Set(28, 0x24000005)});
  handle_ = tovrane::camp::add_skill_row(*balloon_, kHelpTrait, {}, nullptr);
  EXPECT_EQ(PlacedTexts(handle_)[1], (Placed{40.0, 1, -1, u"For Poison"}));
}

}  // namespace help_rows_test
