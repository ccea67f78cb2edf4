// The save-slot commands through the script module, over save files in a private user folder:
// `_SaveGameFile` and `_LoadGameFile` post the main window's slot commands with the mode's sign
// in the high word (slot -1 of a load is the newest save, a slot outside the table command 0),
// and `_LoadGameData` has the slot loaded whole once the script step ends, the newest save for a
// negative slot and nothing past slot 110. A refused save names the file it tried in the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/process/process.h"
#include "platform/windows/messages.h"
#include "script/bindings/recording_main_window.h"
#include "script/protocol/script_process.h"
#include "script/save/scene_calls.h"
#include "script/scene/entry/entry_points.h"
#include "script/state/scene_waits.h"
#include "script/save/game_save_fixture.h"
#include "script/variables/script_variables.h"

namespace slot_commands_test {

using namespace tovrane::script;
using bindings_test::WindowMessage;

namespace {

class SlotCommandsTest : public save_test::GameSaveTest {
 protected:
  static WindowMessage Command(const UINT command, const WORD mode) {
    return {WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), mode), 0};
  }
  // The log's refusal of the save file numbered `file` (slot + 1 with the file-number base 1).
  std::size_t Refusals(const int file) const {
    return LogCount("LoadGameData: error. game data(" + std::to_string(file) + ") refused");
  }
  std::size_t AllRefusals() const { return LogCount("LoadGameData: error. game data("); }
};

TEST_F(SlotCommandsTest, SaveAndLoadArePostedWithTheModesSign) {
  ASSERT_TRUE(RunLua("_SaveGameFile(5, 1)")) << "no main window: nothing is posted";
  bindings_test::RecordingMainWindow window;
  ASSERT_TRUE(RunLua("_SaveGameFile(5, 1) _SaveGameFile(5, -3) _SaveGameFile(110, 0) _SaveGameFile(5.9, 0.5)"));
  ASSERT_TRUE(RunLua("_LoadGameFile(0, 0) _LoadGameFile(110, -1) _LoadGameFile(111, 1) _LoadGameFile(-2, 0)"));
  EXPECT_EQ(window.TakePosted(),
            (std::vector<WindowMessage>{Command(40405, 0x7F00), Command(40405, 0x7F01), Command(40510, 0),
                                        Command(40405, 0), Command(40200, 0), Command(40310, 0x7F01),
                                        Command(0, 0x7F00), Command(0, 0)}));
  EXPECT_TRUE(window.TakeSent().empty()) << "posted, not sent";
}

TEST_F(SlotCommandsTest, HostileNumbersPostCommandZero) {
  bindings_test::RecordingMainWindow window;
  ASSERT_TRUE(RunLua("_SaveGameFile(0/0, 0/0) _LoadGameFile(1e300, -1e300) _SaveGameFile(-1, 1)"));
  EXPECT_EQ(window.TakePosted(),
            (std::vector<WindowMessage>{Command(0, 0x7F01), Command(0, 0x7F01), Command(0, 0x7F00)}));
}

TEST_F(SlotCommandsTest, LoadOfSlotMinusOneTakesTheNewestSave) {
  WriteSave(3, u"three", kGameSaveType, save_test::kBaseTime);
  WriteSave(104, u"auto", kGameSaveType, save_test::kBaseTime + 9 * save_test::kSecond);
  WriteSave(7, u"seven", kGameSaveType, save_test::kBaseTime + save_test::kSecond);
  bindings_test::RecordingMainWindow window;
  ASSERT_TRUE(RunLua("_LoadGameFile(-1, 0)"));
  EXPECT_EQ(window.TakePosted(), std::vector<WindowMessage>{Command(40304, 0)});
}

TEST_F(SlotCommandsTest, LoadOfSlotMinusOneWithoutAnySavePostsCommandZero) {
  bindings_test::RecordingMainWindow window;
  ASSERT_TRUE(RunLua("_LoadGameFile(-1, 1)"));
  EXPECT_EQ(window.TakePosted(), std::vector<WindowMessage>{Command(0, 0x7F00)});
}

TEST_F(SlotCommandsTest, LoadGameDataLoadsTheSlotWholeWhenTheScriptStepEnds) {
  ASSERT_TRUE(EnterStory("scene1"));
  SetVariables(7);
  ASSERT_EQ(SaveInto(4, u"Four"), 0);
  SetVariables(9);
  ASSERT_TRUE(RunLua("entered = nil _LoadGameData(4) still_running = 1"));
  EXPECT_EQ(Global("still_running"), "1") << "the script goes on in its own state";
  EXPECT_EQ(get_script_var("Count"), 9) << "not yet";
  EXPECT_EQ(scene_waits().load_request, 4);
  auto* const process = static_cast<CScriptProcess*>(tovrane::FindProcess(CScriptProcess::kName));
  ASSERT_NE(process, nullptr);
  process->advance(1.0 / 60.0);
  EXPECT_EQ(scene_waits().load_request, -1);
  EXPECT_EQ(get_script_var("Count"), 7);
  EXPECT_EQ(Global("entered"), "scene1");
  EXPECT_EQ(Global("still_running"), "nil") << "a new script state";
  EXPECT_EQ(AllRefusals(), 0u);
}

TEST_F(SlotCommandsTest, LoadGameDataOfANegativeSlotTakesTheNewestSave) {
  WriteSave(2, u"older", kGameSaveType, save_test::kBaseTime);
  WriteSave(9, u"newer", kGameSaveType, save_test::kBaseTime + save_test::kSecond);
  ASSERT_TRUE(RunLua("_LoadGameData(-5)"));
  EXPECT_EQ(scene_waits().load_request, 9);
  load_requested_slot();
  EXPECT_EQ(Refusals(10), 1u) << "slot 9, the newest; its data is not a game and is refused";
  EXPECT_EQ(AllRefusals(), 1u);
}

TEST_F(SlotCommandsTest, LoadGameDataPastTheTableOrWithoutAnySaveLoadsNothing) {
  ASSERT_TRUE(RunLua("_LoadGameData(-1) _LoadGameData(111) _LoadGameData(1e300) _LoadGameData(0/0)"));
  EXPECT_EQ(scene_waits().load_request, -1);
  load_requested_slot();
  EXPECT_EQ(AllRefusals(), 0u);
  ASSERT_TRUE(RunLua("_LoadGameData(110)"));
  load_requested_slot();
  EXPECT_EQ(Refusals(111), 1u) << "the last slot of the table is tried";
}

TEST_F(SlotCommandsTest, TheStoryResetForgetsARequestedLoad) {
  ASSERT_TRUE(RunLua("_LoadGameData(3)"));
  reset_story_state();
  EXPECT_EQ(scene_waits().load_request, -1);
}

}  // namespace

}  // namespace slot_commands_test
