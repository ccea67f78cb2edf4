// The story state dump written into the trace: the save header, the set flags, the process tree
// beside the script stack, and what the trace switch and an active menu change.
#include "script/scene/frame/story_dump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "script/engine/script_engine.h"
#include "script/protocol/script_stack.h"
#include "script/save/save_game.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"
#include "tlib/sys/log.h"

namespace story_dump_test {

using namespace tovrane::script;

namespace {

class StoryDumpTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneState();
    // With the switch at 0 the dump writes nothing, so it must be on before the tests compare any
    // text.
    SetLogSwitch(1);
    StartEngine();
    // A reference into the global save image: the header is copied first and put back in TearDown,
    // because the tests write their own values straight into it.
    save_header_t& header = global_save_image(kRegularImage).header;
    saved_header_ = header;
    header = {};
    header.size = 1234;
    header.format = 6;
    // One number holds all three parts: 1 in the top byte, 2 in the next and 3 in the low half,
    // which the dump prints as 1.2.3.
    header.version = 1u << 24 | 2u << 16 | 3u;
    // The lengths include the terminating zero, for example five letters and one zero make 6.
    std::memcpy(header.product.data(), "Zerin", 6);
    std::memcpy(header.title.data(), u"Quay at dusk", sizeof(u"Quay at dusk"));
    std::memcpy(header.script.data(), "quay", 5);
    std::memcpy(header.label.data(), "lamps", 6);
    SceneSystemFlags& flags = scene_state().flags;
    // Cleared so that the list of flags in the dump starts out empty; a flag left on would show up
    // in the expected text.
    flags.LoadEnable = flags.RestartEnable = 0;
  }
  void TearDown() override {
    processes_.clear();
    global_save_image(kRegularImage).header = saved_header_;
    tovrane::script::test::ResetSceneState();
    SetLogSwitch(1);
    ScriptTest::TearDown();
  }
  // The log without carriage returns.
  std::string Text() const {
    std::string text = LogText();
    // Lets the expected texts be written with plain line feeds.
    std::erase(text, '\r');
    return text;
  }
  // The vector owns the processes and keeps them alive until TearDown, as the dump walks the live
  // ones.
  void Push(const char* name) { processes_.push_back(std::make_unique<tovrane::CProcess>(name)); }

  save_header_t saved_header_;
  std::vector<std::unique_ptr<tovrane::CProcess>> processes_;
};

const std::string kDumpSeparator(44, '-');

TEST_F(StoryDumpTest, HeaderFlagsAndTheProcessTreeBesideTheScripts) {
  Push("Field");
  Push("Script");
  Push("Script");
  ScriptEngine* const engine = GetScriptEngine();
  // The frames are matched with the Script processes in order, outermost first: the first one
  // shows quay, the second inner. Field has no script and uses up no frame. Of the path only the
  // file name without folder and extension is printed.
  engine->stack.push_back(MakeScriptFrame(u"script\\quay.scb", "lamps"));
  engine->stack.push_back(MakeScriptFrame(u"script\\sub\\inner.scb", "top"));
  dump_story_state();
  // The header's format appears as "version", while its packed version number appears as
  // "ProductVer".
  const std::string expected = "AutoSave   : Quay at dusk\n" + kDumpSeparator +
                               "\n"
                               "size       : 1234\n"
                               "version    : 6\n"
                               "ProductVer : 1.2.3\n"
                               "ProductName: Zerin\n"
                               "filename   : quay\n"
                               "label      : lamps\n"
                               "Flags      :\n"
                               "\n"
                               "ProcessStack: 3\n"
                               "ScriptStack: 2\n" +
                               kDumpSeparator +
                               "\n"
                               "|- Field\n"
                               "  |- Script \"quay\" [lamps]\n"
                               "    |- Script \"inner\" [top]\n"
                               "\n"
                               "ScreenInfo\n" +
                               kDumpSeparator + "\n";
  const std::string text = Text();
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  EXPECT_EQ(text.find("<select>"), std::string::npos) << "no active menu";
  // The frames were pushed by hand, with no running script behind them, so they are taken off
  // again before the engine is torn down.
  engine->stack.clear();
}

// The names come out in the order of the dump's table, and fast_forward, which is not one of the
// flags, is listed as Loading. The Script process here has no stack entry, so its name and label
// are printed empty.
TEST_F(StoryDumpTest, SetFlagsFollowInTableOrderAndAScriptWithoutEntryIsEmpty) {
  SceneSystemFlags& flags = scene_state().flags;
  flags.SaveEnable = 1;
  flags.CancelLoadSkip = 1;
  flags.flag9 = 1;  // no row
  scene_state().fast_forward = true;
  Push("Script");
  // The byte 0xFF never occurs in UTF-8, so the name cannot be converted and the dump prints an
  // empty one and carries on.
  global_save_image(kRegularImage).header.script[0] = '\xFF';  // not UTF-8
  dump_story_state();
  const std::string text = Text();
  EXPECT_NE(text.find("Flags      : SaveEnable CancelLoadSkip Loading\n\n"), std::string::npos) << text;
  EXPECT_NE(text.find("filename   : \n"), std::string::npos);
  EXPECT_NE(text.find("|- Script \"\" []\n"), std::string::npos);
}

// The log is read after the switch is off and again after the dump, so the comparison covers the
// dump alone.
TEST_F(StoryDumpTest, NothingIsWrittenWithTheTraceOff) {
  SetLogSwitch(0);
  const std::string before = Text();
  dump_story_state();
  EXPECT_EQ(Text(), before);
}

}  // namespace

}  // namespace story_dump_test
