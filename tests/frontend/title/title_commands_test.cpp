// The title's script functions: a title built from scripts as the game builds it, the argument
// checks every binding makes, the file names of `_AddTitleItem`, modes and pages, and the story's
// pictures marking their names.
#include "frontend/title/title_commands.h"

#include <gtest/gtest.h>

#include "frontend/title/title_fixture.h"

namespace title_commands_test {

using namespace tovrane::frontend;

namespace {

using title_writer::LayoutRecord;

using TitleCommandsTest = title_test::TitleScriptTest;

// The order of the script's steps matters: LoadTitlePageData puts the mode back to -1, so
// SetTitleMode(0) has to follow it, and _AddTitleItem fails until InitTitle has made the title
// data.
TEST_F(TitleCommandsTest, AScriptBuildsATitle) {
  LayoutRecord grid;
  grid.columns = 3;
  grid.max_cells = 3;
  grid.cell_width = grid.cell_height = 10;
  grid.step_x = 20;
  grid.first_left = 0;
  // With this condition a cell is left out until its name is seen, so all three cells are absent
  // from the first batch.
  grid.seen_condition = 2;
  grid.id = 4;
  LayoutRecord back;
  back.cell_width = back.cell_height = 10;
  back.first_left = 99;
  // This condition holds on page 3 of 3, so the item is built in both batches, whatever names have
  // been seen.
  back.page_condition = -2;
  WriteData("layout7", title_writer::WriteLayout({grid, back}));
  title_writer::AnimationRecord anim;
  // The id ties the record to the grid, which has id 4 as well; the one animation found on
  // items[0] further down comes from this match.
  anim.id = 4;
  WriteData("anim7", title_writer::WriteAnimations({anim}));
  WriteData("pages", title_writer::WritePageData({3, -1}));
  WriteData("balloons", title_writer::WriteBalloonData({u"first", u"second"}));
  LoadFlags();
  ASSERT_TRUE(Run(R"(
    assert(LoadTitleBalloonData('balloons'))
    assert(LoadTitlePageData('pages'))
    SetTitleMode(0)
    NextTitlePage()
    InitTitle()
    InitMouse()
    BeginAddTitleItem()
    added = _AddTitleItem('layout%d', 7, 'anim%d')
    EndAddTitleItem()
  )"));
  EXPECT_EQ(Evaluate("added"), "true");
  // Mode 0 has 3 pages. Going on from no page gives -1 + 1 = 0, which is below the first page and
  // wraps to 3.
  EXPECT_EQ(Evaluate("GetTitlePage()"), "3");
  ASSERT_NE(title_data(), nullptr);
  EXPECT_EQ(title_data()->items.size(), 1u) << "no name is seen yet; the back button shows on page 3";
  EXPECT_EQ(title_flags().balloons.size(), 2u);

  // Marks the name of the grid's cell 1 as seen. A cell keeps its own number and place while its
  // neighbours are absent: its result is 0 + 1 = 1 and its left edge 1 * 20 = 20.
  title_flags().flags[1] = 1;
  ASSERT_TRUE(Run("BeginAddTitleItem() _AddTitleItem('layout%d', 7, 'anim%d') EndAddTitleItem()"));
  ASSERT_EQ(title_data()->items.size(), 2u) << "the batch replaced the old items";
  EXPECT_EQ(title_data()->items[0]->left_result, 1);
  EXPECT_EQ(title_data()->items[0]->rect.left, 20);
  EXPECT_EQ(title_data()->items[0]->anims.size(), 1u);
  EXPECT_EQ(title_data()->items[1]->left_result, 99);
  EXPECT_EQ(title_data()->cursor.frames.size(), 2u);

  ASSERT_TRUE(Run("InitTitle()"));
  EXPECT_TRUE(title_data()->items.empty()) << "new title data; the old one is gone with its items";
}

TEST_F(TitleCommandsTest, ArgumentsAreCheckedAsEveryBindingChecksThem) {
  struct Case {
    const char* call;
    const char* message;
  };
  // A missing argument and a surplus one are both reported as '[no object]', once as what was
  // found and once as what was expected. The number in the message is that of the first argument
  // that does not fit.
  for (const Case& c : {
           Case{"LoadTitleNameData()", "error in function 'LoadTitleNameData'.\n     argument #1 is '[no object]'; 'string' expected."},
           Case{"SetFullCompFlag(1)", "error in function 'SetFullCompFlag'.\n     argument #1 is 'number'; 'boolean' expected."},
           Case{"SetFullCompFlag()", "error in function 'SetFullCompFlag'.\n     argument #1 is '[no object]'; 'boolean' expected."},
           Case{"GetTitleMode(1)", "error in function 'GetTitleMode'.\n     argument #1 is 'number'; '[no object]' expected."},
           Case{"_AddTitleItem('a', 'x', 'b')", "error in function '_AddTitleItem'.\n     argument #2 is 'string'; 'number' expected."},
           Case{"SetSave99Flag(1)", "error in function 'SetSave99Flag'.\n     argument #2 is '[no object]'; 'number' expected."},
           Case{"SetTitleMode()", "error in function 'SetTitleMode'.\n     argument #1 is '[no object]'; 'number' expected."},
           Case{"CheckFlag({})", "error in function 'CheckFlag'.\n     argument #1 is 'table'; 'string' expected."},
       }) {
    std::string error;
    EXPECT_FALSE(Run(c.call, &error)) << c.call;
    // The message is looked for inside the error, so text that the script engine puts around it
    // does not matter.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  EXPECT_EQ(title_pages().mode, -1) << "a refused call changes nothing";
  EXPECT_EQ(Evaluate("CheckFlag(nil)"), "false") << "nil is the empty name";
  // An explicit nil passes the boolean check, where the missing argument above did not. The call
  // then runs and answers false.
  EXPECT_EQ(Evaluate("SetFullCompFlag(nil)"), "false");
  // A string that reads as a number passes for one, unlike the 'x' above.
  EXPECT_EQ(Evaluate("GetSave99Flag('2')"), "0");
}

// The first conversion that takes a plain integer gets the number, and everything after it is
// copied: "x%03d_%d" with 7 gives "x007_%d". A percent that starts no such conversion is copied
// too, so in "p%%d" the first one stays and the following "%d" becomes 1. The forms with "ll" or
// "*" are not converted.
TEST(TitleFileNames, OneIntegerConversionOtherPercentsStand) {
  struct Case {
    const char* pattern;
    std::int32_t number;
    std::string name;
  };
  for (const Case& c : {Case{"item%d", 3, "item3"}, Case{"x%03d_%d", 7, "x007_%d"}, Case{"%s%d", 2, "%s2"},
                        Case{"p%%d", 1, "p%1"}, Case{"hex%X", 255, "hexFF"}, Case{"long%ld", 4, "long4"},
                        Case{"wide%lld", 4, "wide%lld"}, Case{"star%*d", 4, "star%*d"}, Case{"plain", 5, "plain"},
                        Case{"%-4i|", 9, "9   |"}, Case{"%.3u", 8, "008"}, Case{"", 1, ""}}) {
    EXPECT_EQ(format_title_file_name(c.pattern, c.number), c.name) << c.pattern;
  }
  // This width does not fit 32 bits. The digit would stand at the far right of the padding, so the
  // bounded result holds spaces alone.
  const std::string wide = format_title_file_name("%99999999999d", 5);
  EXPECT_EQ(wide, std::string(kTitleFileNameLimit, ' ')) << "bounded to 263 bytes";
  // The bound covers the literal text too: 300 letters are cut before the conversion is reached.
  EXPECT_EQ(format_title_file_name(std::string(300, 'a') + "%d", 1).size(), kTitleFileNameLimit);
}

TEST_F(TitleCommandsTest, AddTitleItemTakesANameLiterallyWithMinusOne) {
  LayoutRecord one;
  one.cell_width = one.cell_height = 4;
  WriteData("lit%d", title_writer::WriteLayout({one}));
  // Two cells here against one in the literal file, so the item count tells which of the two files
  // was read.
  WriteData("lit5", title_writer::WriteLayout({one, one}));
  EXPECT_EQ(Evaluate("_AddTitleItem('lit%d', -1, '')"), "false") << "no title data";
  EXPECT_EQ(LogCount("Title: AddItem error."), 1u);
  ASSERT_TRUE(Run("InitTitle()"));
  EXPECT_EQ(Evaluate("_AddTitleItem('lit%d', -1, '')"), "true");
  EXPECT_EQ(title_data()->items.size(), 1u);
  // The number is cut to 5, which names "lit5". No batch was begun, so its two items join the one
  // already there: 1 + 2 = 3.
  EXPECT_EQ(Evaluate("_AddTitleItem('lit%d', 5.7, nil)"), "true");
  EXPECT_EQ(title_data()->items.size(), 3u);
  // No file "lit6" was written, so this call fails and adds the second log line.
  EXPECT_EQ(Evaluate("_AddTitleItem('lit%d', 6, '')"), "false");
  EXPECT_EQ(LogCount("Title: AddItem error."), 2u);
}

TEST_F(TitleCommandsTest, ModesAndPages) {
  EXPECT_EQ(Evaluate("GetTitleMode()"), "-1");
  ASSERT_TRUE(Run("SetTitlePage(3) SetTitlePageMax(5) NextTitlePage()"));
  EXPECT_EQ(Evaluate("GetTitlePage()"), "-1") << "mode -1 has no page";
  EXPECT_TRUE(title_pages().page.empty());
  // The mode is cut from 2.9 to 2. Setting a count for mode 2 grows the list to three entries,
  // with 0 for the modes skipped.
  ASSERT_TRUE(Run("SetTitleMode(2.9) SetTitlePageMax(5)"));
  EXPECT_EQ(Evaluate("GetTitleMode()"), "2");
  EXPECT_EQ(Evaluate("GetTitlePage()"), "-1");
  EXPECT_EQ(title_pages().page_max, (std::vector<std::int32_t>{0, 0, 5}));
  ASSERT_TRUE(Run("NextTitlePage()"));
  EXPECT_EQ(Evaluate("GetTitlePage()"), "5") << "no page + 1 wraps to the count";
  // 5 + 1 passes the count and wraps to the first page, 1; going back from 1 then wraps to 5.
  ASSERT_TRUE(Run("NextTitlePage()"));
  EXPECT_EQ(Evaluate("GetTitlePage()"), "1");
  ASSERT_TRUE(Run("BackTitlePage()"));
  EXPECT_EQ(Evaluate("GetTitlePage()"), "5");
  // SetTitlePage does not bound the page, so the step forward starts at the largest 32-bit value.
  // It must wrap to 1 without a signed overflow.
  ASSERT_TRUE(Run("SetTitlePage(2147483647) NextTitlePage()"));
  EXPECT_EQ(Evaluate("GetTitlePage()"), "1");

  // A count of -1 turns paging off: the page can still be set, but NextTitlePage leaves it at 4.
  ASSERT_TRUE(Run("SetTitlePageMax(-1) SetTitlePage(4) NextTitlePage()"));
  EXPECT_EQ(Evaluate("GetTitlePage()"), "4") << "no paging";
  ASSERT_TRUE(Run("SetTitleMode(7) NextTitlePage()"));
  EXPECT_EQ(Evaluate("GetTitlePage()"), "-1") << "a mode without a count";
}

TEST_F(TitleCommandsTest, PageDataFillsTheCountsOrChangesNothing) {
  // Leaves the counts at {0, 0, 0, 9}, so the load at the end shows which entries it touches.
  ASSERT_TRUE(Run("SetTitleMode(3) SetTitlePageMax(9)"));
  WriteData("pages", title_writer::WritePageData({4, -1}));
  // Three bytes are less than one 32-bit count, so the file is refused and the mode stays 3.
  WriteData("short", {1, 2, 3});
  EXPECT_EQ(Evaluate("LoadTitlePageData('short')"), "false");
  EXPECT_EQ(Evaluate("LoadTitlePageData('missing')"), "false");
  EXPECT_EQ(LogCount("Title: LoadPage error."), 2u);
  EXPECT_EQ(title_pages().mode, 3);
  EXPECT_EQ(Evaluate("LoadTitlePageData('pages')"), "true");
  EXPECT_EQ(title_pages().mode, -1);
  // The file's two counts replace the first two entries; those beyond the file's end, 0 and 9, are
  // kept.
  EXPECT_EQ(title_pages().page_max, (std::vector<std::int32_t>{4, -1, 0, 9}));
}

TEST_F(TitleCommandsTest, LoadersLogTheirFailures) {
  EXPECT_EQ(Evaluate("LoadTitleScranbleData('missing')"), "false");
  EXPECT_EQ(Evaluate("LoadTitleNameData('missing')"), "false");
  // A missing balloon file counts as success, unlike the other missing files here. The balloon
  // line in the log therefore comes from the short file alone.
  EXPECT_EQ(Evaluate("LoadTitleBalloonData('missing')"), "true");
  WriteData("short", {1});
  EXPECT_EQ(Evaluate("LoadTitleBalloonData('short')"), "false");
  EXPECT_EQ(Evaluate("LoadTitleFlagData(990)"), "false");
  for (const char* line : {"Title: LoadScranbleCode error.", "Title: LoadName error.", "Title: LoadBalloon error.",
                           "Title: LoadFlag error."})
    EXPECT_EQ(LogCount(line), 1u) << line;
}

TEST_F(TitleCommandsTest, FlagsThroughTheScripts) {
  LoadFlags();
  EXPECT_EQ(Evaluate("CheckFlag('Gamma')"), "false");
  // The picture is named in lower case and the flag is asked for as 'Gamma', so names match
  // regardless of case.
  ASSERT_TRUE(Run("_layer('gamma', 'chara', 255, 255, 255, 255, 1, -1, -1)"));
  EXPECT_EQ(Evaluate("CheckFlag('Gamma')"), "true") << "the shown picture's name is seen";
  EXPECT_EQ(Evaluate("GetSave99Flag(1)"), "2");
  std::vector<std::uint8_t> file = ReadFlagFile();
  ASSERT_EQ(file.size(), 14u) << "and written at once";

  EXPECT_EQ(Evaluate("GetSave99Flag(3)"), "0");
  // Both ends of the range are tried, index 3 past the end and -1 before the start. Either would
  // show as a changed file.
  ASSERT_TRUE(Run("SetSave99Flag(3, 1) SetSave99Flag(-1, 1)"));
  EXPECT_EQ(ReadFlagFile(), file) << "past the end nothing is written";
  // 257 is 0x101, so the stored byte is 1.
  ASSERT_TRUE(Run("SetSave99Flag(0, 257)"));
  EXPECT_EQ(Evaluate("GetSave99Flag(0)"), "1") << "the value's low byte";
  EXPECT_NE(ReadFlagFile(), file) << "a write saves";

  EXPECT_EQ(Evaluate("CheckFullCompFlag()"), "false");
  // The false argument does not clear anything: the check answers false before this call and true
  // after it.
  EXPECT_EQ(Evaluate("SetFullCompFlag(false)"), "true");
  EXPECT_EQ(Evaluate("CheckFullCompFlag()"), "true") << "the all-placeholder entry counts complete";
}

}  // namespace

}  // namespace title_commands_test
