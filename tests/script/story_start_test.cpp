// The project's own start-up scripts: the engine starts with "_global", enters "start" (here at
// its first scene, "story") and the start script's loop function runs every frame.
#include "script/story_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/process/process.h"
#include "data/script_variable_reader.h"
#include "data/state/tables/value_stores.h"
#include "script/engine/script_engine.h"
#include "script/story_frame_services.h"
#include "script/protocol/script_stack.h"
#include "script/scene/entry/entry_points.h"
#include "script/message/message_window.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"

namespace {

// The real start-up scripts and the files their first scene needs are copied into the test's
// program folder, and the story engine is run on them. StartStoryEngine comes first and leaves the
// script stack idle; exec_script_label then enters "start" at a label, and from there the loop
// advances once per frame, through RunScript or through the process named "Script". Results are
// read from the log, the error count and the data values. Scene, frame and message windows are
// shared state, so teardown resets them after the engine has ended.
class StoryStartTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    const std::filesystem::path scripts = std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data" / "script";
    for (const char* name : {"_global", "start"}) {
      // Binary mode brings the script over byte for byte, without changed line ends.
      std::ifstream in(scripts / (std::string(name) + ".scb"), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      // A file that cannot be opened leaves the text empty, so this check also catches a missing
      // script and names it.
      ASSERT_FALSE(text.str().empty()) << name;
      WriteScript(name, text.str());
    }
    // The first scene's background, name plates and the choice menu's frame.
    const std::filesystem::path data = std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data";
    // copy_file does not create folders, so they have to exist first.
    std::filesystem::create_directories(program() / "bmp" / "visual");
    for (const char* picture : {"harbour.png", "harbour_night.png"}) {
      // Without the overwrite option, a copy already present would make copy_file fail.
      std::filesystem::copy_file(data / "bmp" / "visual" / picture, program() / "bmp" / "visual" / picture,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    // These two files are produced by the build, so they come from beside the test output and not
    // from the source data.
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    std::filesystem::create_directories(program() / "data");
    for (const char* file : {"mainName.dat", "mainFrame.dat"}) {
      std::filesystem::copy_file(built / "data" / file, program() / "data" / file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  void TearDown() override {
    // The engine goes first, so no script is running while the state below is reset.
    tovrane::script::ShutdownStoryEngine();
    // The start script's pages leave the scene waiting for the reader.
    tovrane::script::test::ResetSceneState();
    tovrane::script::test::ResetSceneFrame();
    tovrane::script::test::ResetMessageWindows();
    ScriptTest::TearDown();
  }
};

TEST_F(StoryStartTest, StartScriptIsEnteredAndItsLoopRunsEveryFrame) {
  tovrane::script::StartStoryEngine();
  EXPECT_EQ(tovrane::script::ScriptErrorCount(), 0);
  // Starting the engine alone puts no script on the stack; that takes the call by label below.
  EXPECT_FALSE(tovrane::script::ScriptStackRunning());
  ASSERT_TRUE(tovrane::script::exec_script_label(u"start", "story"));
  EXPECT_TRUE(tovrane::script::ScriptStackRunning());
  EXPECT_EQ(LogCount("start: entered at story"), 1u);
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(tovrane::script::RunScript());
  // Three frames ran, yet the line appears once, so the loop script logs its first pass and
  // carries on silently.
  EXPECT_EQ(LogCount("start: first frame"), 1u);
  EXPECT_EQ(LogCount("SCRIPT"), 0u) << LogText();
  EXPECT_EQ(LogCount("not found"), 0u) << LogText();  // the background is there
}

TEST_F(StoryStartTest, TheScriptProcessFrameRunsTheLoop) {
  tovrane::script::StartStoryEngine();
  ASSERT_TRUE(tovrane::script::exec_script_label(u"start", "story"));
  tovrane::CProcess* const script = tovrane::FindProcess("Script");
  ASSERT_NE(script, nullptr);
  // Here the process drives the script in place of a direct RunScript call, with a frame of 1/60
  // second; the answer 1 is expected in all three frames.
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(script->advance(1.0 / 60), 1);
  EXPECT_EQ(LogCount("start: first frame"), 1u);
  EXPECT_EQ(tovrane::script::ScriptErrorCount(), 0);
}

TEST_F(StoryStartTest, ShutdownEndsTheScriptProcessOfTheRunningStory) {
  tovrane::script::StartStoryEngine();
  ASSERT_TRUE(tovrane::script::exec_script_label(u"start", "story"));
  // Asserted beforehand, since the check after shutdown would prove nothing if the process had
  // never existed.
  ASSERT_NE(tovrane::FindProcess("Script"), nullptr);
  tovrane::script::ShutdownStoryEngine();
  EXPECT_EQ(tovrane::FindProcess("Script"), nullptr);
}

TEST_F(StoryStartTest, ANewGameTakesItsLargestSpiritFromTheGlobalScript) {
  // The 9 is set before the start so that the 1 read afterwards must come from the start-up and
  // cannot be a value that was there already.
  tovrane::data::set_ivalue(14, 9);
  tovrane::script::StartStoryEngine();
  EXPECT_EQ(tovrane::data::get_signed(14), 1);
  EXPECT_EQ(tovrane::data::get_signed(5), 2);
}

TEST_F(StoryStartTest, GameDataReadsTheScriptVariables) {
  tovrane::script::StartStoryEngine();
  // Written on the script side and read back through the data side, which shows that both reach
  // the same variable.
  tovrane::script::set_script_var("Difficulty", 3);
  EXPECT_EQ(tovrane::data::script_int("Difficulty"), 3);
}

}  // namespace
