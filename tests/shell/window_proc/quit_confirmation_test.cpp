// The main window's save, load, restart and quit commands with their questions, through the
// window procedure: the quit question and the greyed close item, the wait for a farewell voice,
// the end without a question (`_QuitGame(true)`, the end of the session), the return to the
// title, the quick save and load, and the story started again after a load failed late. Sleeps
// are recorded, never waited for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window_messages.h"
#include "app/settings/volume_levels.h"
#include "app/shell_state.h"
#include "core/scene/system_menu_listeners.h"
#include "device/input/input_state.h"
#include "device/sound/direct_sound.h"
#include "frontend/menus/effect_sounds.h"
#include "frontend/menus/message_box.h"
#include "frontend/menus/save_load_operations.h"
#include "frontend/menus/story_hooks.h"
#include "frontend/menus/system_menu.h"
#include "frontend/menus/toplevel_calls.h"
#include "frontend/menus/toplevel_process.h"
#include "platform/files/files.h"
#include "platform/gdi/gdi.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/strings.h"
#include "platform/sound/dsound.h"
#include "script/protocol/script_stack.h"
#include "script/save/scene_calls.h"
#include "script/save/slot_files.h"
#include "script/scene/entry/entry_points.h"
#include "script/story_start.h"
#include "script/system_menus/system_menu_calls.h"
#include "shell/resources/main_menu.h"
#include "shell/window_proc/window_proc_fixture.h"
#include "support/lua_chunk.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace shell_test {
namespace {

using namespace tovrane::shell;
using namespace tovrane::frontend;
using Strings = std::vector<std::string>;
// GetMenuState returns other flags too. Masked with both bits, an enabled item reads as 0 and a
// greyed one as exactly this value, so tests can compare with equality.
constexpr UINT kQuitGrayed = MF_GRAYED | MF_DISABLED;

// The list outlives a test because the listener is a plain function with no fixture to write to.
// SetUp therefore empties it before the listener is added.
std::vector<bool>& FinalNotices() {
  static std::vector<bool> notices;
  return notices;
}
// Openings are skipped and each close leaves its `final` flag: false when the question is answered
// no, true when the running game ends or returns to the title.
void NoteClose(const bool opened, const bool final, void*) {
  if (!opened) FinalNotices().push_back(final);
}

class QuitConfirmationTest : public WindowProcTest {
 protected:
  void SetUp() override {
    WindowProcTest::SetUp();
    WindowEnvironment& e = GetWindowEnvironment();
    const WindowEnvironment defaults = DefaultWindowEnvironment();
    e.slot_command = defaults.slot_command;
    e.restart_confirmation = defaults.restart_confirmation;
    e.quit_confirmation = defaults.quit_confirmation;
    e.restart_story = defaults.restart_story;
    // "se001" .. "se003" a tenth, two and three tenths of a second long.
    for (int i = 1; i <= 3; ++i) {
      // At 22050 Hz with one 16-bit channel a second takes 44100 bytes, so 4410 * i bytes last i
      // tenths. The different lengths are what lets Sounds() tell the effects apart.
      const auto wave = test_support::MakeWave(1, 22050, 16, std::vector<std::uint8_t>(4410u * i, 0));
      Write("sound/se00" + std::to_string(i) + ".wav", std::string(wave.begin(), wave.end()));
    }
    Write("voice/_farewell.wav", story_hooks::FarewellVoice());
    Write("script/story.scb", story_hooks::kStory);
    Write("script/start.scb", story_hooks::kStart);
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(Program().string()) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    tovrane::ComputeChannelLevels();
    platform::test::SetSoundMixingManual(true);  // the sounds stay live: nothing plays them to their end
    ASSERT_EQ(tovrane::DirectSound::Initialize(), DS_OK);
    ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
    platform::test::RecordSleeps(true);
    story_hooks::ResetStory();
    install_toplevel_menu_calls();
    install_system_menu_calls();
    install_save_load_calls();
    // Starts the engine with hooks that give no special answer. The story files must be written
    // and the menu calls installed by now.
    UseHooks("");
    FinalNotices().clear();
    tovrane::add_toplevel_listener(NoteClose, nullptr);
  }
  void TearDown() override {
    // The listener goes first, so the menus closed on the next line leave no notice behind.
    tovrane::remove_toplevel_listener(NoteClose, nullptr);
    close_all_toplevel_menus();
    story_hooks::ResetStory();
    tovrane::script::system_menu_calls() = {};
    // Takes away the failing load that a test may have put in, which would otherwise reach the
    // next test.
    tovrane::frontend::test::SetLoadGameData(nullptr);
    platform::test::RecordSleeps(false);
    tovrane::DIApplication::Release();
    tovrane::DirectSound::Shutdown();
    platform::test::SetSoundMixingManual(false);
    tovrane::files::test::SetProgramFolder(u"");
    WindowProcTest::TearDown();
  }

  std::filesystem::path Program() const { return home_.path() / "program"; }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories((Program() / relative).parent_path());
    std::ofstream(Program() / relative, std::ios::binary) << bytes;
  }
  // The engine is shut down before the global script is rewritten and started afterwards, so the
  // new answers take effect. The closing Hooks() call drops what the start itself logged, and a
  // test then sees only its own hooks.
  void UseHooks(const std::string& answers) {
    tovrane::script::ShutdownScriptEngine();
    Write("script/_global.scb", story_hooks::GlobalScript(answers));
    tovrane::script::StartStoryEngine();
    Hooks();
  }
  // Gives the hooks logged since the previous call, with `hooks_seen_` as the mark. Calling it and
  // ignoring the result is how a test skips hooks it does not care about.
  std::vector<std::string> Hooks() { return story_hooks::HooksIn(platform::Utf16ToUtf8(log_.Text()), hooks_seen_); }

  // The effects started since the last call, oldest first, by their lengths ("other" for the voice).
  Strings Sounds() { return effect_sounds::StartedSince(last_sound_); }

  // The quit's waiting messages to the main window (the wait and the end), removed.
  struct Posted {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    bool operator==(const Posted&) const = default;
  };
  // The filter spans the message numbers from kQuitMessage to kWaitMessage, and posted messages
  // come out in the order they were queued. Taking them out also keeps the window alive, since the
  // quit message is never dispatched; a test that wants the end must post them again.
  std::vector<Posted> TakePosted() {
    std::vector<Posted> posted;
    MSG msg{};
    while (PeekMessageW(&msg, window_, tovrane::kQuitMessage, tovrane::kWaitMessage, PM_REMOVE))
      posted.push_back({msg.message, msg.wParam, msg.lParam});
    return posted;
  }
  // Hands the main window's waiting messages to its procedure.
  void Pump() {
    MSG msg{};
    // A dispatched message may destroy the window, so its handle is checked before every further
    // peek.
    while (IsWindow(window_) && PeekMessageW(&msg, window_, 0, 0, PM_REMOVE)) {
      // Removing WM_PAINT from the queue does not clear the update region, so the same message
      // could return forever. It is produced only when no posted message is left, so stopping here
      // skips none of those.
      if (msg.message == WM_PAINT) break;
      DispatchMessageW(&msg);
    }
  }
  // One frame of the "SystemMenu" process with a key going down in it after a frame up.
  static void Press(const int vk) {
    auto* const process = static_cast<toplevel_t*>(tovrane::FindProcess(kToplevelProcessName));
    ASSERT_NE(process, nullptr);
    tovrane::DIApplication& input = *tovrane::DIApplication::Instance();
    // The frame with the key up comes first so that the second frame sees it go down, even if the
    // same key was pressed before. The last line leaves it up for the next call.
    input.keys[vk] = 0;
    process->advance(1.0 / 60.0);
    input.keys[vk] = 0x80;
    process->advance(1.0 / 60.0);
    input.keys[vk] = 0;
  }
  static int OpenMenus() { return static_cast<int>(toplevel_menu_stack().size()); }
  // FALSE asks for the window's own copy of the system menu, the one that gets greyed; TRUE would
  // reset it to the default.
  UINT CloseItemState() const { return GetMenuState(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND) & kQuitGrayed; }
  // Needs a message box at the front of the menu stack. Rows with integer data are left out, and
  // the remaining rows are joined with line breaks.
  static std::string BoxText() {
    const auto* const box = dynamic_cast<messagebox_t*>(toplevel_menu_stack().front().get());
    std::string text;
    for (const menu2::CMenu2Item& row : box->menu->GetCurrentItems()) {
      if (row.data.is_integer()) continue;
      text += (text.empty() ? "" : "\n") + platform::Utf16ToUtf8(row.text);
    }
    return text;
  }
  // The script state is fetched at each call because UseHooks() replaces the engine in the middle
  // of a test.
  static bool RunLua(const std::string& source) {
    return test_support::RunChunk(tovrane::script::GetScriptState(), source);
  }
  // Reads the script global in which the test story notes where it was entered; "nil" means that
  // nothing has set it since the last reset.
  static std::string Entered() { return story_hooks::Global("entered"); }

  std::size_t hooks_seen_ = 0;
  long last_sound_ = -1;
};

// The greyed item alone would not stop a WM_CLOSE that is sent directly, so the test tries both
// ways in while the box is open. One menu and no further hook show that the second request was
// dropped.
TEST_F(QuitConfirmationTest, TheCloseQuestionGreysTheCloseItemAndAsksOnlyOnce) {
  Send(WM_CLOSE);
  ASSERT_TRUE(quit_box_open());
  EXPECT_EQ(BoxText(), "Do you really want to quit?");
  EXPECT_EQ(CloseItemState(), kQuitGrayed);
  EXPECT_EQ(Hooks(), Strings{"pre_quit"});
  EXPECT_EQ(Sounds(), Strings{"se001"});

  Send(WM_CLOSE);
  platform::test::PushCloseEvent(window_);  // the screen's close button
  Pump();
  EXPECT_EQ(OpenMenus(), 1);
  EXPECT_TRUE(Hooks().empty()) << "nothing asks again";
  EXPECT_TRUE(IsWindow(window_));

  Press('N');
  EXPECT_FALSE(toplevel_menu_open());
  EXPECT_EQ(CloseItemState(), 0u);
  EXPECT_EQ(Hooks(), Strings{});
  EXPECT_TRUE(TakePosted().empty()) << "the game goes on";
  // One close, not final: the refused question ends nothing.
  EXPECT_EQ(FinalNotices(), std::vector<bool>{false});
}

// Closed with every menu (a settings command does so), the question drops its answer; the close
// box works again and asks anew.
TEST_F(QuitConfirmationTest, AQuestionClosedWithTheMenusGivesTheCloseBoxBack) {
  Send(WM_CLOSE);
  ASSERT_EQ(CloseItemState(), kQuitGrayed);
  // No answer is given here, so no quit message may follow, yet the close item has to be enabled
  // again.
  close_all_toplevel_menus();
  EXPECT_EQ(CloseItemState(), 0u);
  EXPECT_TRUE(TakePosted().empty());
  // Drops the first "pre_quit", so the one expected at the end can only come from the second
  // question.
  Hooks();
  platform::test::PushCloseEvent(window_);
  Pump();
  EXPECT_TRUE(quit_box_open());
  EXPECT_EQ(Hooks(), Strings{"pre_quit"});
}

// Follows the whole farewell: the answer posts a wait and then the end, the window shrinks to one
// pixel, and only dispatching both messages closes it.
TEST_F(QuitConfirmationTest, YesWithAFarewellVoiceWaitsForItBehindAOnePixelRegionThenEnds) {
  UseHooks("post_quit = 'voice'");
  // The window must be shown and in front before the question, since the test later checks that it
  // is still both.
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  ASSERT_EQ(GetForegroundWindow(), window_);
  Send(WM_CLOSE);
  Press('Y');
  EXPECT_EQ(Hooks(), (Strings{"pre_quit", "post_quit"}));
  EXPECT_EQ(Sounds(), (Strings{"se001", "other"})) << "the question's sound, then the voice; no default";
  EXPECT_EQ(CloseItemState(), 0u);
  const std::vector<Posted> posted = TakePosted();
  // The wait is queued ahead of the quit message, so the program cannot end before the 2300 ms
  // have been spent.
  EXPECT_EQ(posted, (std::vector<Posted>{{tovrane::kWaitMessage, 2300, 1}, {tovrane::kQuitMessage, 0, 0}}));
  // GetWindowRgn copies into a region that must already exist, so an empty one is made as the
  // target. The copy belongs to the test, which deletes it.
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(GetWindowRgn(window_, region), SIMPLEREGION);
  RECT box{};
  GetRgnBox(region, &box);
  DeleteObject(region);
  EXPECT_EQ(box.right - box.left, 1);
  EXPECT_EQ(box.bottom - box.top, 1);
  EXPECT_TRUE(IsWindowVisible(window_)) << "the window stays, see-through";
  EXPECT_EQ(GetForegroundWindow(), window_) << "and in front, for the wait";
  EXPECT_EQ(FinalNotices(), std::vector<bool>{true});

  platform::test::RecordSleeps(true);
  // TakePosted() removed these messages, so they go back in the same order for the procedure to
  // handle.
  for (const Posted& message : posted) PostMessageW(window_, message.message, message.wparam, message.lparam);
  Pump();
  // 2300 / 80 is 28.75, rounded up to 29 sleeps, or 2320 ms in all.
  EXPECT_EQ(platform::test::RecordedSleeps(), std::vector<DWORD>(29, 80)) << "2.3 s in 80 ms sleeps, in front";
  EXPECT_FALSE(IsWindow(window_)) << "0x40A ended the program";
}

// Without a voice the second "se001" is the default sound for the answer, and the quit message
// stands alone with no wait before it.
TEST_F(QuitConfirmationTest, YesWithoutAHookEndsAtOnce) {
  Send(WM_CLOSE);
  Press('Y');
  EXPECT_EQ(Sounds(), (Strings{"se001", "se001"}));
  EXPECT_EQ(TakePosted(), (std::vector<Posted>{{tovrane::kQuitMessage, 0, 0}}));
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  // RGN_ERROR is what GetWindowRgn returns for a window that has no region set.
  EXPECT_EQ(GetWindowRgn(window_, region), RGN_ERROR) << "no voice to wait for";
  DeleteObject(region);
}

// With false the script call opens the same box as the close button. With true the window is gone
// when the call returns, without a pump, and neither quit hook has run.
TEST_F(QuitConfirmationTest, QuitGameNowEndsWithoutAQuestionAndOtherwiseAsks) {
  ASSERT_TRUE(RunLua("_QuitGame(false)"));
  EXPECT_TRUE(quit_box_open());
  close_all_toplevel_menus();
  Hooks();
  ASSERT_TRUE(RunLua("_QuitGame(true)"));
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_FALSE(toplevel_menu_open());
  EXPECT_TRUE(Hooks().empty());
}

TEST_F(QuitConfirmationTest, TheEndOfTheSessionEndsWithoutAQuestion) {
  // TRUE says that the session really is ending; with FALSE the message would only report that the
  // end was called off.
  PostMessageW(window_, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
  Pump();
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_TRUE(Hooks().empty());
}

// A final close does not always mean the end of the program: here it marks the running game being
// given up for a new start.
TEST_F(QuitConfirmationTest, ReturnToTheTitleAnsweredYesStartsTheStoryAgainWithTheFinalClose) {
  ASSERT_TRUE(tovrane::script::exec_script_label(u"story", "running"));
  Command(kCmdReturnToTitle);
  EXPECT_EQ(BoxText(), "Return to the title screen?");
  Press('Y');
  EXPECT_EQ(Entered(), "start restart");
  EXPECT_EQ(FinalNotices(), std::vector<bool>{true});
  EXPECT_EQ(Hooks(), (Strings{"pre_restart", "post_restart"}));
}

TEST_F(QuitConfirmationTest, QuickSaveWritesSlotZeroWithoutAskingAndQuickLoadAsksForIt) {
  ASSERT_TRUE(tovrane::script::exec_script_label(u"story", "top"));
  // The scene is settled before the save, so that slot zero holds a finished scene at "top".
  tovrane::script::settle_scene();
  Command(kCmdQuickSave);
  EXPECT_FALSE(toplevel_menu_open()) << "no question, no notice";
  EXPECT_EQ(Hooks(), (Strings{"pre_save_no_ask", "post_save"}));
  EXPECT_NE(GetFileAttributesW(tovrane::script::slot_save_path(0).c_str()), INVALID_FILE_ATTRIBUTES);
  // Moves the story away from the saved place; only a real load can bring "top" back.
  ASSERT_TRUE(tovrane::script::exec_script_label(u"story", "elsewhere"));

  Command(kCmdQuickLoad);
  ASSERT_TRUE(message_box_open());
  // The box counts slots from one, so slot 0 appears as 001.
  EXPECT_EQ(BoxText(), "Load\n001 \"Harbour, evening\"?");
  Press('Y');
  EXPECT_EQ(Entered(), "top");
  EXPECT_EQ(Hooks(), (Strings{"pre_load", "post_load"}));
  EXPECT_FALSE(toplevel_menu_open()) << "no notice";
}

// No save file fails after the running game is gone, so the load is replaced by one that does.
int FailAfterTheReset(UINT, bool, int) {
  // Clears the running story before reporting failure, which leaves no game to go back to and
  // makes a new start necessary.
  tovrane::script::reset_story_state();
  return kLoadFailedAfterReset;
}

TEST_F(QuitConfirmationTest, ALoadFailingAfterTheResetStartsTheStoryAgainOnceItsNoticeIsAnswered) {
  tovrane::frontend::test::SetLoadGameData(FailAfterTheReset);
  ASSERT_TRUE(tovrane::script::exec_script_label(u"story", "running"));
  Command(kCmdQuickLoad);
  Press('Y');
  ASSERT_TRUE(message_box_open());
  EXPECT_EQ(BoxText(), "The game could not be loaded.");
  // Pumping before the answer shows that no restart is already waiting in the queue.
  Pump();
  EXPECT_EQ(Entered(), "nil") << "nothing runs before the notice is answered";
  auto* const notice = dynamic_cast<messagebox_t*>(toplevel_menu_stack().front().get());
  // Answers the notice by calling its handler directly, without a key press; the restart is
  // checked after the following pump.
  notice->menu->on_select(*notice->menu, true, nullptr, false);
  Pump();
  EXPECT_EQ(Entered(), "start restart");
}

}  // namespace
}  // namespace shell_test
