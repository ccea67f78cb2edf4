// The title's data files as the scripts load them, on generated files: short, missing,
// unterminated and over-long records, the flag file round-tripped through the scrambler and the
// safe save, the page list's edges and hostile modes, and the file names `_AddTitleItem` builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/title/title_fixture.h"
#include "tlib/sys/log.h"

namespace title_script_files_test {

using namespace tovrane::frontend;

namespace {

std::vector<std::uint8_t> Bytes(const std::size_t count, const std::uint8_t value) {
  return std::vector<std::uint8_t>(count, value);
}

// The first vector is taken by value, so the caller's bytes stay as they were and only the copy
// grows. That lets calls be nested to build a file out of several pieces.
std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class TitleScriptFilesTest : public title_test::TitleScriptTest {
 protected:
  static std::size_t NameCount() { return title_flags().names.size(); }
  // Counts every entry in the folder of the flag file, whatever its name, so a leftover temporary
  // file raises the result above the one expected. The folder has to exist already, since
  // directory_iterator throws on a missing one.
  static std::size_t FlagFolderFiles() {
    const std::filesystem::path folder = std::filesystem::path(platform::HostPath(FlagFilePath())).parent_path();
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
  }
};

TEST_F(TitleScriptFilesTest, NameDataTakesWholeRecordsWithinTheirSixtyFourBytes) {
  ASSERT_EQ(Evaluate("LoadTitleNameData('names')"), "true");
  ASSERT_EQ(NameCount(), 3u);
  // One byte less than a record, so the file holds no whole record at all.
  WriteData("short", Bytes(63, 'a'));
  EXPECT_EQ(Evaluate("LoadTitleNameData('short')"), "false");
  EXPECT_EQ(Evaluate("LoadTitleNameData('missing')"), "false");
  EXPECT_EQ(NameCount(), 3u) << "a failed load leaves the list";
  // The short file and the missing one are reported with the same line, hence two.
  EXPECT_EQ(LogCount("Title: LoadName error."), 2u);

  // An unterminated record, a terminated one and a tail shorter than a record.
  std::vector<std::uint8_t> second = Bytes(64, 0);
  second[0] = 'b';
  // 64 + 64 + 10 bytes make 138, which is two whole records. The ten bytes left over must not
  // become a third name.
  WriteData("open", Joined(Joined(Bytes(64, 'x'), second), Bytes(10, 'y')));
  EXPECT_EQ(Evaluate("LoadTitleNameData('open')"), "true");
  ASSERT_EQ(NameCount(), 2u) << "the list is sized to the whole records";
  // The record has 64 bytes of text and no zero, so its last byte gives way to the terminator and
  // 63 characters are left.
  EXPECT_EQ(title_flags().names[0], std::string(63, 'x')) << "a record's text ends within the record";
  EXPECT_EQ(title_flags().names[1], "b");
}

TEST_F(TitleScriptFilesTest, BalloonDataIsOptionalButNeverShort) {
  WriteData("balloons", title_writer::WriteBalloonData({u"one", u"two"}));
  ASSERT_EQ(Evaluate("LoadTitleBalloonData('balloons')"), "true");
  // Unlike the names, a missing balloon file counts as success. The list checked further down
  // still holds both texts, so this call must not clear it either.
  EXPECT_EQ(Evaluate("LoadTitleBalloonData('missing')"), "true");
  WriteData("short", Bytes(63, 'a'));
  EXPECT_EQ(Evaluate("LoadTitleBalloonData('short')"), "false");
  EXPECT_EQ(title_flags().balloons, (std::vector<std::u16string>{u"one", u"two"}));
  // Only the short file is logged; the missing one before it passes without a line.
  EXPECT_EQ(LogCount("Title: LoadBalloon error."), 1u);
  // One record of 64 bytes is 32 UTF-16 units, and the last unit gives way to the terminator,
  // which leaves 31. Each unit is two 'w' bytes, 0x77 and 0x77, so it reads as 0x7777. The five
  // bytes after the record are dropped.
  WriteData("open", Bytes(64 + 5, 'w'));
  EXPECT_EQ(Evaluate("LoadTitleBalloonData('open')"), "true");
  EXPECT_EQ(title_flags().balloons, std::vector<std::u16string>{std::u16string(31, u'\u7777')});
}

TEST_F(TitleScriptFilesTest, TheScrambleCodeNeedsFourBytes) {
  WriteData("three", {1, 2, 3});
  EXPECT_EQ(Evaluate("LoadTitleScranbleData('three')"), "false");
  // A file that is too short leaves the code at zero instead of filling in the three bytes it has.
  EXPECT_EQ(title_flags().scramble_code, 0u);
  EXPECT_EQ(LogCount("Title: LoadScranbleCode error."), 1u);
  WriteData("five", {1, 2, 3, 4, 5});
  EXPECT_EQ(Evaluate("LoadTitleScranbleData('five')"), "true");
  // The first four bytes are read with the lowest byte first: 1, 2, 3, 4 become 0x04030201. The
  // fifth byte is ignored.
  EXPECT_EQ(title_flags().scramble_code, 0x04030201u);
}

TEST_F(TitleScriptFilesTest, LoaderLinesAreWrittenOnlyWhileLoggingIsOn) {
  // System flag 26 turns the loader lines off. The calls that follow must still fail as usual,
  // only without a line in the log.
  EXPECT_TRUE(Run("_SetSystemFlag(26, false)"));
  EXPECT_EQ(Evaluate("LoadTitleNameData('missing')"), "false");
  EXPECT_EQ(Evaluate("LoadTitlePageData('missing')"), "false");
  EXPECT_EQ(Evaluate("LoadTitleFlagData(990)"), "false");
  EXPECT_EQ(Evaluate("_AddTitleItem('none', -1, '')"), "false");
  // Counted before the flag goes back on, so nothing logged by the switching itself can get into
  // the number.
  const std::size_t silent = LogCount("Title: ");
  EXPECT_TRUE(Run("_SetSystemFlag(26, true)"));
  SetLogSwitch(1);
  EXPECT_EQ(silent, 0u);
  // The same failing call as above now leaves its line, which shows that the silence came from the
  // flag and not from a loader that has nothing to say.
  EXPECT_EQ(Evaluate("LoadTitleNameData('missing')"), "false");
  EXPECT_EQ(LogCount("Title: LoadName error."), 1u);
}

TEST_F(TitleScriptFilesTest, TheFlagFileRoundTripsThroughTheScramblerAndTheSafeSave) {
  LoadFlags();
  EXPECT_FALSE(FlagFileExists()) << "no file yet: the flags load clear";
  // Setting the flag also saves: the file that did not exist a line earlier is read back right
  // after this call.
  ASSERT_EQ(Evaluate("SetFullCompFlag(true)"), "true");
  const std::vector<std::uint8_t> saved = ReadFlagFile();
  // The zeros are appended one by one because a literal with zeros inside would be cut at the
  // first of them. The names take 6 + 5 + 6 = 17 bytes, so with the 8 bytes in front the file has
  // 25.
  const std::string stored = std::string("alpha") + '\0' + "beta" + '\0' + "gamma" + '\0';
  ASSERT_EQ(saved.size(), 8 + stored.size());
  EXPECT_EQ(saved[0], 2) << "method 2";
  EXPECT_NE(std::string(saved.begin() + 8, saved.end()), stored) << "the names are scrambled";
  EXPECT_EQ(FlagFolderFiles(), 1u) << "the temporary file of the safe save is gone";

  // Only the state in memory is cleared and the file stays. The false answer that follows proves
  // the clearing, so a true answer after the load can only have come from the file.
  title_flags().flags.clear();
  title_flags().seen.clear();
  EXPECT_EQ(Evaluate("CheckFlag('GAMMA')"), "false");
  ASSERT_EQ(Evaluate("LoadTitleFlagData(990)"), "true");
  EXPECT_EQ(Evaluate("CheckFlag('GAMMA')"), "true") << "names compare with their case folded";
  EXPECT_EQ(Evaluate("GetSave99Flag(1)"), "3");
  EXPECT_EQ(Evaluate("CheckFullCompFlag()"), "true");
  // Only the size is compared, so the test does not depend on the scrambled bytes being the same
  // as before.
  EXPECT_EQ(ReadFlagFile().size(), saved.size()) << "written back with the same names";
  EXPECT_EQ(FlagFolderFiles(), 1u);
}

TEST_F(TitleScriptFilesTest, FlagFilesOfEightOrNineBytesMarkNothing) {
  // Eight bytes are the header with no names behind it, and nine add a single byte of scrambled
  // text. Neither can hold a whole name.
  for (const std::size_t size : {8u, 9u}) {
    std::vector<std::uint8_t> file = title_writer::WriteFlagFile(2, 0, "alpha");
    file.resize(size);
    StoreFlagFile(file);
    // The flags are shared state, so they are reset for each size; otherwise the second round
    // would start with what the first one left.
    title_flags() = {};
    LoadFlags();
    EXPECT_EQ(title_flags().flags, std::vector<std::uint8_t>(3, 0)) << size;
    // The stored file must come out of the load byte for byte as it went in, cut short as it is.
    EXPECT_EQ(ReadFlagFile(), file) << size;
  }
}

TEST_F(TitleScriptFilesTest, WithoutAScrambleCodeTheFlagLoadFailsAndLeavesNoFlags) {
  ASSERT_EQ(Evaluate("LoadTitleNameData('names')"), "true");
  // The flags are filled by hand first, so an empty list afterwards can only be the work of the
  // failed load.
  title_flags().flags = {1, 1, 1};
  EXPECT_EQ(Evaluate("LoadTitleFlagData(990)"), "false");
  EXPECT_TRUE(title_flags().flags.empty());
  // With the list empty even index 0 is out of range, and the answer is 0 instead of a read past
  // the end.
  EXPECT_EQ(Evaluate("GetSave99Flag(0)"), "0");
  EXPECT_EQ(LogCount("Title: LoadFlag error."), 1u);
  EXPECT_EQ(title_flags().flag_file, FlagFilePath()) << "the path is remembered all the same";
}

TEST_F(TitleScriptFilesTest, AFailedPageLoadEmptiesTheNames) {
  ASSERT_EQ(Evaluate("LoadTitleNameData('names')"), "true");
  WriteData("short", {1, 2, 3});
  EXPECT_EQ(Evaluate("LoadTitlePageData('short')"), "false");
  EXPECT_EQ(NameCount(), 0u);
  EXPECT_EQ(Evaluate("CheckFullCompFlag()"), "false") << "no names: nothing is complete";
  // The names are loaded again because the failed page load has just emptied them. Without this
  // the missing file would be tested against a list that is empty anyway.
  ASSERT_EQ(Evaluate("LoadTitleNameData('names')"), "true");
  EXPECT_EQ(Evaluate("LoadTitlePageData('missing')"), "false");
  EXPECT_EQ(NameCount(), 0u);
  // The counter-case: a page load that succeeds leaves the three names alone.
  WriteData("pages", title_writer::WritePageData({5}));
  ASSERT_EQ(Evaluate("LoadTitleNameData('names')"), "true");
  EXPECT_EQ(Evaluate("LoadTitlePageData('pages')"), "true");
  EXPECT_EQ(NameCount(), 3u);
}

TEST_F(TitleScriptFilesTest, PagesWrapAtTheirEdges) {
  WriteData("pages", title_writer::WritePageData({5}));
  ASSERT_EQ(Evaluate("LoadTitlePageData('pages')"), "true");
  EXPECT_EQ(Evaluate("GetTitleMode()"), "-1");
  // Without a mode both setters do nothing: the page stays -1 and the stored maximum stays 5
  // instead of becoming 9.
  ASSERT_TRUE(Run("SetTitlePage(3) SetTitlePageMax(9)"));
  EXPECT_EQ(Evaluate("GetTitlePage()"), "-1") << "no mode: no page is set";
  EXPECT_EQ(title_pages().page_max, std::vector<std::int32_t>{5});
  // The page is held as text because Evaluate answers with text.
  struct Step {
    const char* call;
    const char* page;
  };
  ASSERT_TRUE(Run("SetTitleMode(0)"));
  // The steps share one state, so their order matters. No page was set for the mode yet, and the
  // first Next lands on 5; the second wraps to 1, and Back from there wraps to 5 again. The last
  // three steps set their own start, and Back from -7 gives 5, not -8.
  for (const Step& step : {Step{"NextTitlePage()", "5"}, Step{"NextTitlePage()", "1"}, Step{"BackTitlePage()", "5"},
                           Step{"SetTitlePage(1) BackTitlePage()", "5"}, Step{"SetTitlePage(5) NextTitlePage()", "1"},
                           Step{"SetTitlePage(-7) BackTitlePage()", "5"}}) {
    ASSERT_TRUE(Run(step.call)) << step.call;
    EXPECT_EQ(Evaluate("GetTitlePage()"), step.page) << step.call;
  }
}

TEST_F(TitleScriptFilesTest, HostileModesGrowNoList) {
  // The largest 32-bit integer would overflow if one were added to it, 1e300 and -1e300 fit no
  // integer type, 0/0 is not a number, and 65536 is the first mode past the last one accepted.
  for (const char* mode : {"2147483647", "1e300", "0/0", "-1e300", "65536"}) {
    ASSERT_TRUE(Run(std::string("SetTitleMode(") + mode + ") SetTitlePageMax(5) SetTitlePage(2) NextTitlePage()"))
        << mode;
    EXPECT_EQ(Evaluate("GetTitlePage()"), "-1") << mode;
    EXPECT_TRUE(title_pages().page_max.empty()) << mode;
    EXPECT_TRUE(title_pages().page.empty()) << mode;
  }
  // The highest mode allowed. The list grows to hold it as an index, so it gets 65535 + 1 = 65536
  // entries.
  ASSERT_TRUE(Run("SetTitleMode(65535) SetTitlePageMax(2) NextTitlePage()"));
  EXPECT_EQ(Evaluate("GetTitlePage()"), "2") << "the last mode still pages";
  EXPECT_EQ(title_pages().page_max.size(), 65536u);
  EXPECT_EQ(Evaluate("GetSave99Flag(1e300)"), "0");
  // No results are looked at here. The scripts only have to run to their end when numbers that fit
  // no integer reach these functions.
  ASSERT_TRUE(Run("SetSave99Flag(0/0, 0/0) CaptureVisual(0/0) _MeCall(0/0, nil) _CallVisual(1e300, nil, nil, nil)"));
  ASSERT_TRUE(Run("LoadTitleFlagData(0/0)"));
  EXPECT_EQ(Evaluate("CheckFlag(string.rep('n', 1000000))"), "false");
}

TEST_F(TitleScriptFilesTest, AddTitleItemUsesAPatternOnlyForOneIntegerConversion) {
  // The three files hold one, two and three records, so the number of items added tells which file
  // was opened.
  title_writer::LayoutRecord one;
  one.cell_width = one.cell_height = 4;
  WriteData("%s%n", title_writer::WriteLayout({one}));
  WriteData("a%d", title_writer::WriteLayout({one, one}));
  WriteData("a3", title_writer::WriteLayout({one, one, one}));
  ASSERT_TRUE(Run("InitTitle()"));
  struct Case {
    const char* call;
    std::size_t added;
  };
  // '%s%n' is not a single integer conversion, so it is taken as a plain file name even with a
  // number given; used as a format it would read and write through arguments that were never
  // passed. 'a%d' is plain as well when the number is -1, and only with 3 does it become 'a3'.
  for (const Case& c : {Case{"_AddTitleItem('%s%n', 3, '')", 1}, Case{"_AddTitleItem('a%d', -1, '')", 2},
                        Case{"_AddTitleItem('a%d', 3, '')", 3}}) {
    // The items pile up from case to case, so each case counts only what it added itself.
    const std::size_t before = title_data()->items.size();
    EXPECT_EQ(Evaluate(c.call), "true") << c.call;
    EXPECT_EQ(title_data()->items.size() - before, c.added) << c.call;
  }
  // Names of 200000 characters, full of conversions, have to be turned down with a plain false.
  EXPECT_EQ(Evaluate("_AddTitleItem(string.rep('%d', 100000), 7, string.rep('%s', 100000))"), "false");
  EXPECT_EQ(Evaluate("_AddTitleItem(string.rep('x', 100000), -1, nil)"), "false");
}

}  // namespace

}  // namespace title_script_files_test
