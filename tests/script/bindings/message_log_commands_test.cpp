// The message log's commands through their bindings: a fixture script records entries that
// `log_dump` then writes, nil texts read as none, and the text column follows the backlog.
#include "script/bindings/message_log_commands.h"

#include <gtest/gtest.h>

#include "script/message/message_log.h"
#include "script/message/message_window.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"
#include "tlib/sys/log.h"

namespace message_log_commands_test {

using namespace tovrane::script;

namespace {

// Records log entries from Lua, then checks them both in memory and in the text that log_dump
// writes. The fixture script leaves each column reading in a global, which the test evaluates
// after the run. Later a backlog window is put in place by hand to see how recording and dumping
// behave while it is open. The message system and windows are shared, so they are reset around
// each test.
constexpr const char* kFixture = R"(
function record()
  _RecordLog('first line\r\nsecond line', 'Ayu', 'v_001', 'smile')
  _RecordLog('&a*aside', nil, nil, nil)
  columns = _GetTextColumn()
  _SetTextColumn(40.9)
  widened = _GetTextColumn()
  _SetTextColumn(-3)
  reset = _GetTextColumn()
end
)";

class MessageLogCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetMessageSystem();
    tovrane::script::test::ResetSceneState();
    tovrane::script::test::ResetMessageWindows();
    SetLogSwitch(1);
  }
  void TearDown() override {
    tovrane::script::test::ResetMessageSystem();
    tovrane::script::test::ResetMessageWindows();
    ScriptTest::TearDown();
  }
};

TEST_F(MessageLogCommandsTest, RecordedEntriesAppearInTheDump) {
  // The script has to be on disk before the engine starts, since record() is called straight
  // afterwards.
  WriteScript("_global", kFixture);
  StartEngine();
  ASSERT_TRUE(Run("record()"));
  // 28 is the width before any change. 40.9 is cut to 40, and the negative -3 brings 28 back.
  EXPECT_EQ(Evaluate("columns"), "28");
  EXPECT_EQ(Evaluate("widened"), "40");
  EXPECT_EQ(Evaluate("reset"), "28");
  ASSERT_EQ(message_system_instance().log.size(), 2u);
  const LogEntry& first = message_system_instance().log.front();
  EXPECT_EQ(first.lines, (std::vector<std::u16string>{u"first line", u"second line"}));
  // A nil voice still records "a message without voice".
  EXPECT_EQ(message_system_instance().log.back().voices, std::vector<std::u16string>{u""});

  // With the backlog open, the next call succeeds but records nothing, so the log keeps its two
  // entries.
  message_system_instance().backlog = std::make_unique<BacklogWindow>();
  message_system_instance().backlog->open = 1;
  message_system_instance().backlog->top = 0;
  // The first entry fills the top row, so the dump lists it under back 0, while the second entry,
  // not yet in a row, follows the new mark.
  message_system_instance().backlog->rows = {&first, nullptr, nullptr, nullptr};
  ASSERT_TRUE(Run("_RecordLog('while open', 'Mio', nil, nil) open_columns = _GetTextColumn()"));
  EXPECT_EQ(message_system_instance().log.size(), 2u);
  EXPECT_EQ(Evaluate("open_columns"), "28");
  log_dump();
  const std::string log = LogText();
  // A second message line is indented to line up under the first. The entry recorded with nil
  // texts has empty name and voice lines but no face line, and its leading mark-up is gone from
  // the message.
  EXPECT_NE(log.find("<back 0>\r\n name  : Ayu\r\n face  : smile\r\n voice : v_001\r\n msg   : first line\r\n"
                     "         second line\r\n<new>\r\n name  : \r\n voice : \r\n msg   : aside\r\n"),
            std::string::npos)
      << log;
}

TEST_F(MessageLogCommandsTest, HostileTextsAreRecordedOrRefusedQuietly) {
  StartEngine();
  // A megabyte of line breaks and mark-up, and arguments of the wrong kind.
  ASSERT_TRUE(Run("_RecordLog(string.rep('&a*{0}[x]\\r\\n', 100000), nil, nil, nil)"));
  // Each repeat is 11 characters, so the text has about 1.1 million characters and 100000 line
  // breaks, yet at most three lines may be kept.
  ASSERT_EQ(message_system_instance().log.size(), 1u);
  EXPECT_LE(message_system_instance().log.back().lines.size(), 3u);
  std::string error;
  // A table as text and a word as column count must both fail, and neither may add an entry.
  EXPECT_FALSE(Run("_RecordLog({}, nil, nil, nil)", &error));
  EXPECT_FALSE(Run("_SetTextColumn('x')", &error));
  // NaN is only required to pass without an error; the width it leads to is not checked.
  ASSERT_TRUE(Run("_SetTextColumn(0/0) nan_columns = _GetTextColumn()"));
  EXPECT_EQ(message_system_instance().log.size(), 1u);
}

}  // namespace

}  // namespace message_log_commands_test
