// The message log: what a commit keeps, how a message text becomes at most three lines, the
// colour reset between added lines, the backlog closing the log, the text column and the dump.
#include "script/message/message_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/debug_output.h"
#include "script/message/log_text.h"
#include "script/message/backlog.h"
#include "script/message/message_doubles.h"
#include "script/message/message_window.h"
#include "script/state/scene_state.h"
#include "tlib/sys/log.h"

namespace message_log_test {

using namespace tovrane::script;

namespace {

using Lines = std::vector<std::u16string>;

// The message system, the scene state and the windows are shared by the whole test program, so
// they are reset both before and after each test. A backlog left open by one test would otherwise
// close the log for the next.
class MessageLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovrane::script::test::ResetMessageSystem();
    tovrane::script::test::ResetSceneState();
    tovrane::script::test::ResetMessageWindows();
    // The fixture window font: a description without a made font.
    FontDescription& desc = current_message_window().font_desc;
    desc = FontDescription{};
    // sizeof counts bytes and includes the terminating null, so the 13 units go over as 26 bytes
    // and the name stays terminated.
    std::memcpy(desc.logfont.lfFaceName, u"Fixture Face", sizeof u"Fixture Face");
    desc.logfont.lfHeight = 27;
    SetLogSwitch(1);
    // The language document is looked for once, before any test reads the log.
    log_whitespace_set();
  }
  void TearDown() override {
    // The dump test ends with the switch off, so it is put back here for whatever runs next.
    SetLogSwitch(1);
    tovrane::script::test::ResetMessageSystem();
    tovrane::script::test::ResetSceneState();
    tovrane::script::test::ResetMessageWindows();
  }
  static const std::deque<LogEntry>& Log() { return message_system_instance().log; }
  // The message system owns the backlog through its pointer, and being open is a separate field. A
  // test can therefore clear the field and still have a backlog that exists.
  static void OpenBacklog() {
    message_system_instance().backlog = std::make_unique<BacklogWindow>();
    message_system_instance().backlog->open = 1;
  }
};

// A message the scene shows: its lines added one by one, a voice or none, then the commit.
struct CommitCase {
  const char* name;
  Lines lines;
  bool voice;
  bool recorded;
};

class LogCommit : public MessageLogTest, public ::testing::WithParamInterface<CommitCase> {};

// Whether or not the commit records anything, the entry being assembled must come out empty, or
// its lines and voices would run into the next message. Blank lines count as no text, the
// ideographic space and the tab included, but a voice alone is enough to keep the entry.
TEST_P(LogCommit, KeepsOnlyMessagesWithTextOrVoice) {
  for (const std::u16string& line : GetParam().lines) log_add_line(line);
  if (GetParam().voice) log_add_voice(u"v_001");
  log_commit();
  EXPECT_EQ(Log().size(), GetParam().recorded ? 1u : 0u);
  EXPECT_TRUE(message_system_instance().current.lines.empty());
  EXPECT_TRUE(message_system_instance().current.voices.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LogCommit,
                         ::testing::Values(CommitCase{"SpacesWithoutVoice", {u"   ", u"\u3000\t"}, false, false},
                                           CommitCase{"SpacesWithVoice", {u"   "}, true, true},
                                           CommitCase{"NothingWithoutVoice", {}, false, false},
                                           CommitCase{"Text", {u"  hello"}, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The flag is set before the adds, so the test holds whether the text is refused on adding or
// dropped at the commit. What matters is that nothing lingers to be recorded once the flag is
// cleared.
TEST_F(MessageLogTest, RecordOffDropsTheMessageAndResetsTheEntry) {
  scene_state().flags.DisableRecord = 1;
  log_add_line(u"hello");
  log_add_voice(u"v_001");
  log_commit();
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(message_system_instance().current.lines.empty());
}

// A message recorded whole: the lines the log keeps for its text.
struct TextCase {
  const char* name;
  std::u16string text;
  Lines lines;
};

class LogRecordText : public MessageLogTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(LogRecordText, CleansSplitsAndFolds) {
  log_record_message(GetParam().text.c_str(), u"Ayu", nullptr, nullptr);
  // The count is asserted first because back() on an empty deque is undefined.
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log().back().lines, GetParam().lines);
}

// Folding starts above three lines, after blank ones are dropped, and a line with nothing but
// markup and blanks counts as blank. The first longest line stands alone, with the lines before it
// joined into one and those after it into another. In the five line case the second line, 9 long,
// stands alone, so "cc", "ddddddddd" and "eeee" become the third. If the last line is as long as
// the longest, it stands alone and all before it are joined. Each join is a space and "[]", so a
// colour ends with its own line.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogRecordText,
    ::testing::Values(
        TextCase{"CrLfAndLoneCr", u"one\r\ntwo\rthree", {u"one", u"two", u"three"}},
        TextCase{"EmptyLinesVanish", u"\n\none\n\r\n", {u"one"}},
        TextCase{"LineMarkup", u"&aword*", {u"word"}},
        TextCase{"MarkupEverywhere", u"&-xsay @this+! now", {u"say this now"}},
        TextCase{"IconCodes", u"a{1F}b{}c{zz}", {u"abc{zz}"}},
        TextCase{"Empty", u"", {u""}},
        TextCase{"FiveLinesAroundTheLongest",
                 u"aaa\nbbbbbbbbb\ncc\nddddddddd\neeee",
                 {u"aaa", u"bbbbbbbbb", u"cc []ddddddddd []eeee"}},
        TextCase{"FirstLongestFoldsIntoTwo", u"aaaaaaaaa\nbb\ncc\ndd", {u"aaaaaaaaa", u"bb []cc []dd"}},
        TextCase{"LastAsLongAsTheLongest", u"aaa\nbbbbbbbbb\ncc\nddddddddd", {u"aaa []bbbbbbbbb []cc", u"ddddddddd"}},
        TextCase{"BlankLineDroppedFirst", u"aaa\n[ff0000]\u3000 \nbbbbbbbbb\ncc", {u"aaa", u"bbbbbbbbb", u"cc"}},
        TextCase{"ThreeLinesStay", u"a\n \nb", {u"a", u" ", u"b"}},
        TextCase{"JoinTrims", u"longest1\n a \n\tb\u3000\nc", {u"longest1", u"a []b []c"}},
        TextCase{"JoinCarriesTheLeadingColour",
                 u"aaaaaaaaa\n [ff0000] red [] \nb\nc",
                 {u"aaaaaaaaa", u"[ff0000]red []b []c"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Long runs of blanks are trimmed in one scan: a record whose joined line holds 60,000 blanks
// between its words and 60,000 tabs after them comes back at once, trimmed.
TEST_F(MessageLogTest, LongBlankRunsAreTrimmedInOneScan) {
  const std::u16string blanks(60000, u' '), tabs(60000, u'\t');
  const std::u16string longest(130000, u'z');
  // The line with the blanks is 120,002 characters long, so the 130,000 of the last line make that
  // one the longest. It stays alone, and the three lines before it fold into the one checked
  // below.
  const std::u16string text = u"x\na" + blanks + u"b" + tabs + u"\ny\n" + longest;
  log_record_message(text.c_str(), u"Ayu", nullptr, nullptr);
  ASSERT_EQ(Log().size(), 1u);
  ASSERT_EQ(Log().back().lines.size(), 2u);
  EXPECT_EQ(Log().back().lines[0], u"x []a" + blanks + u"b []y");
  // The ideographic and no-break spaces are trimmed at the ends like the tab, while blanks inside
  // the text, here an em space, stay as they are.
  EXPECT_EQ(log_trim(u"\u3000 a \u2003b\t\u00A0"), u"a \u2003b");
  EXPECT_EQ(log_trim(u" \t "), u"");
}

// A line added while the scene shows text, after the line before it.
struct AddCase {
  const char* name;
  std::u16string before;
  std::u16string text;
  std::u16string stored;
};

class LogAddLine : public MessageLogTest, public ::testing::WithParamInterface<AddCase> {};

// The "[]" goes in front of the new line when the line before leaves a colour open and the new one
// doesn't start with a colour of its own. An empty line gets it too. A line with "]" but no "["
// has no colour to close, so nothing is added after it.
TEST_P(LogAddLine, ResetsTheColourOfTheLineBefore) {
  log_add_line(GetParam().before);
  log_add_line(GetParam().text);
  EXPECT_EQ(message_system_instance().current.lines.back(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogAddLine,
                         ::testing::Values(AddCase{"AfterColour", u"[ff0000]red", u"blue", u"[]blue"},
                                           AddCase{"EmptyAfterColour", u"[ff0000]red", u"", u"[]"},
                                           AddCase{"OwnColour", u"[ff0000]red", u"[00ff00]green", u"[00ff00]green"},
                                           AddCase{"AfterReset", u"[ff0000]red[]plain", u"x", u"x"},
                                           AddCase{"AfterPlain", u"plain", u"x", u"x"},
                                           AddCase{"LoneBracket", u"]", u"x", u"x"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A message recorded whole gets an entry of its own, so a scene message that is half assembled
// keeps its line and voice for its later commit. The font isn't an argument: it is taken from the
// current window, which is why the fixture's face name shows up in the entry.
TEST_F(MessageLogTest, RecordingKeepsTheEntryBeingAssembled) {
  log_add_line(u"pending");
  log_add_voice(u"v_pending");
  log_record_message(u"whole", u"Ayu", u"v_002", u"smile");
  ASSERT_EQ(Log().size(), 1u);
  const LogEntry& entry = Log().back();
  EXPECT_EQ(entry.name, u"Ayu");
  EXPECT_EQ(entry.face, u"smile");
  EXPECT_EQ(entry.voices, Lines{u"v_002"});
  EXPECT_EQ(std::u16string(entry.font.logfont.lfFaceName), u"Fixture Face");
  EXPECT_EQ(message_system_instance().current.lines, Lines{u"pending"});
  EXPECT_EQ(message_system_instance().current.voices, Lines{u"v_pending"});
}

// Two conditions are at work. Recording, adding a voice and setting a face are refused while the
// backlog is open, but the column reads 28 for as long as the backlog exists. The 40 set before is
// only covered, not overwritten, and shows again once the backlog is gone.
TEST_F(MessageLogTest, AnOpenBacklogClosesTheLogAndFixesTheColumn) {
  set_text_column(40);
  EXPECT_EQ(text_column(), 40);
  OpenBacklog();
  log_record_message(u"text", u"Ayu", u"v_002", nullptr);
  log_add_voice(u"v_003");
  log_set_face(u"smile");
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(message_system_instance().current.voices.empty());
  EXPECT_TRUE(message_system_instance().current.face.empty());
  EXPECT_EQ(text_column(), 28);
  // While it fades out it no longer closes the log, but it still exists.
  message_system_instance().backlog->open = 0;
  log_record_message(u"text", u"Ayu", nullptr, nullptr);
  EXPECT_EQ(Log().size(), 1u);
  EXPECT_EQ(text_column(), 28);
  message_system_instance().backlog.reset();
  EXPECT_EQ(text_column(), 40);
  // Zero is not taken as a column: it brings back the default of 28.
  set_text_column(0);
  EXPECT_EQ(text_column(), 28);
}

TEST_F(MessageLogTest, TheWindowsSeeWhetherTheLogIsEmpty) {
  message_system_instance();
  EXPECT_TRUE(log_is_empty());
  // Name, voice and face may all be null; the text alone makes the record.
  log_record_message(u"text", nullptr, nullptr, nullptr);
  EXPECT_FALSE(log_is_empty());
  // The reset empties the log and also leaves log_start at 1.
  message_log_reset();
  EXPECT_TRUE(log_is_empty());
  EXPECT_EQ(message_system_instance().log_start, 1);
}

TEST_F(MessageLogTest, DumpWritesTheEntriesWhileTheSwitchIsOn) {
  platform::test::DebugOutputCapture capture;
  log_dump();
  log_record_message(u"first", u"Ayu", nullptr, nullptr);
  log_record_message(u"aaaaaaaaa\nbb\ncc\ndd", u"Mio", u"v_010", u"smile");
  log_dump();
  // Both dumps land in the same capture, so this text covers the empty log as well as the filled
  // one. Of the two records just the newest is written, and its second line is indented to stand
  // under the first.
  EXPECT_EQ(capture.Text(),
            u"<none>\r\n<new>\r\n name  : Mio\r\n face  : smile\r\n voice : v_010\r\n msg   : aaaaaaaaa\r\n"
            u"         bb []cc []dd\r\n");
  OpenBacklog();
  message_system_instance().backlog->top = 0;
  // The first row points at the older record in the log itself, so that record must stay in the
  // log while the row is in use. It has neither face nor voice: the dump leaves out the face line
  // but still writes an empty voice line.
  message_system_instance().backlog->rows = {&Log()[0], nullptr, nullptr, nullptr};
  capture.Clear();
  log_dump();
  EXPECT_EQ(capture.Text(),
            u"<back 0>\r\n name  : Ayu\r\n voice : \r\n msg   : first\r\n<new>\r\n name  : Mio\r\n face  : smile\r\n"
            u" voice : v_010\r\n msg   : aaaaaaaaa\r\n         bb []cc []dd\r\n");
  // The log and the backlog both still hold entries here, so the empty output comes from the
  // switch alone.
  SetLogSwitch(0);
  capture.Clear();
  log_dump();
  EXPECT_EQ(capture.Text(), u"");
}

}  // namespace

}  // namespace message_log_test
