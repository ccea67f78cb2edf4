// The main window procedure: full-screen menu, activating click, disguise, pause keys,
// screenshots, typed history and text input, and the framed menus' look at the messages.
#include "shell/window_proc/main_window_proc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "app/input/text_input.h"
#include "app/typed_text.h"
#include "device/sound/direct_sound.h"
#include "platform/kernel/strings.h"
#include "platform/sound/dsound.h"
#include "support/sound_fixtures.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "gui/framed/framed_menu.h"
#include "support/picture_files.h"
#include "gui/menu2/test_controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/input/keyboard.h"
#include "platform/windows/windows.h"
#include "shell/resources/main_menu.h"
#include "shell/window_proc/window_proc_fixture.h"

namespace shell_test {
namespace {
using namespace tovrane::shell;

// Sends mouse, keyboard, character and command messages to the main window's procedure and checks
// what reaches the game, the shell state and the recorded services. A RecordingProcess created
// inside a test notes the messages passed on to the game, and this search tells whether a given
// one arrived. Other tests read results from the message queue, the typed history, the sound list
// or the log. Where a message is posted or a dialog is modal, the test queues its script first and
// then dispatches by hand.
bool Saw(const RecordingProcess& process, UINT message) {
  return std::find(process.seen.begin(), process.seen.end(), message) != process.seen.end();
}

TEST_F(WindowProcTest, TheTopEdgeOffersTheMenuInFullScreenOnly) {
  tovrane::ShellState().windowed = 1;
  // MAKELPARAM puts x in the low word and y in the high word, so this is the pointer at x 300 on
  // the top row.
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(300, 0));
  EXPECT_FALSE(CommandPosted(kCmdFullScreenMenu));
  EXPECT_EQ(WindowProc().full_screen_menu, nullptr);

  tovrane::ShellState().windowed = 0;
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 0));
  EXPECT_FALSE(CommandPosted(kCmdFullScreenMenu)) << "not while a button is held";
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(300, 5));
  EXPECT_FALSE(CommandPosted(kCmdFullScreenMenu)) << "only at the top edge";
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(300, 0));
  EXPECT_TRUE(CommandPosted(kCmdFullScreenMenu));
  // The menu handle was null while windowed, so it is made no earlier than the switch to full
  // screen.
  const HMENU menu = GetSubMenu(WindowProc().full_screen_menu, 0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemID(menu, GetMenuItemCount(menu) - 1), static_cast<UINT>(kCmdCloseFullScreenMenu));
}

TEST_F(WindowProcTest, MouseMovesHoverOverTheFramedMenusAndTheWindowsEndTakesTheirPictures) {
  const std::filesystem::path file = std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data" / "bmp" / "frame0.png";
  menu2::texture_ptr picture = menu2::LoadFramePicture(test_support::U16Path(file).c_str());
  ASSERT_TRUE(picture);
  menu2::test::ResetFramedMenus();
  CMenu* const menu = CMenu::Open(new CMenu, 100, 30, nullptr, nullptr, framed_menu::kNoKeyWait);
  CMenu::ItemDesc item;
  item.text = u"Item";
  menu->AddItem(item);
  menu->AddItem(item);
  // The position and width are set before Layout, which works out client_rect from them. The
  // pointer at x 210 then lies inside a menu that starts at 200 and is 200 wide.
  menu->x = 200;
  menu->fixed_width = 200;
  menu->Layout();
  menu->pictures[0] = std::move(picture);
  // A point 35 pixels below the top of the client area falls on the second of the two equal items,
  // hence index 1.
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(210, menu->client_rect.top + 35));
  EXPECT_EQ(CMenu::Current(), menu);
  EXPECT_EQ(menu->current, 1);
  // The hook is called directly instead of sending WM_DESTROY, so the test window itself never
  // sees the message and stays usable for TearDown.
  FramedMenuMessageHook(WM_DESTROY, 0, 0);
  EXPECT_FALSE(menu->pictures[0]);
  delete menu;
  menu2::test::ResetFramedMenus();
}

TEST_F(WindowProcTest, TheActivatingClickNeverReachesTheGame) {
  RecordingProcess game;
  // Activation by a mouse click arms the swallowing of one button press. The first press uses it
  // up and returns 0, so the second one goes through.
  Send(WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EXPECT_EQ(Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)), 0);
  EXPECT_FALSE(Saw(game, WM_LBUTTONDOWN));
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_TRUE(Saw(game, WM_LBUTTONDOWN)) << "the next click is the player's";
}

TEST_F(WindowProcTest, UnderADisguiseOnlyTheDisguiseCommandsWork) {
  Recorded().disguise = true;
  // Every command is sent in turn while the disguise is on, and the recorders are checked once
  // afterwards; a single one that got through would leave a count or a started page behind.
  for (const UINT command : {UINT{kCmdSavePicture}, UINT{kCmdFastForward}, UINT{kCmdAutoMode}, UINT{kCmdBacklog},
                             UINT{kCmdSystemMenu}, 41011u, 41012u, 41013u, 41014u, 41015u, UINT{kCmdHomePage},
                             UINT{kCmdProductPage}, UINT{kCmdManual}, UINT{kCmdOnlineShop}})
    Command(command);
  EXPECT_EQ(Recorded().screenshots, 0);
  EXPECT_EQ(Recorded().story_commands, 0);
  EXPECT_EQ(Recorded().settings_dialogs, 0);
  EXPECT_TRUE(platform::test::ShellExecuteCalls().empty());

  Command(kCmdDisguise);
  EXPECT_FALSE(Recorded().disguise) << "F1 restores the game";
  // The pause is set by hand so that the restore command can be seen to clear it along with the
  // disguise.
  tovrane::ShellState().pause = 1;
  Recorded().disguise = true;
  Command(kCmdRestore);
  EXPECT_FALSE(Recorded().disguise);
  EXPECT_EQ(tovrane::ShellState().pause, 0);
  Command(kCmdRestore);
  // One toggle came from the disguise command and one from the first restore; the last restore
  // adds none.
  EXPECT_EQ(Recorded().disguise_toggles, 2) << "41032 does nothing without a disguise";
}

TEST_F(WindowProcTest, PauseTwiceResumesAndSpaceUnpausedIsPassedOn) {
  Send(WM_KEYDOWN, VK_PAUSE);
  EXPECT_EQ(tovrane::ShellState().pause, 1);
  Send(WM_KEYDOWN, VK_PAUSE);
  EXPECT_EQ(tovrane::ShellState().pause, 0);

  RecordingProcess game;
  Send(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(tovrane::ShellState().single_step, 0);
  EXPECT_TRUE(Saw(game, WM_KEYDOWN));
  tovrane::ShellState().pause = 1;
  // While paused, Space asks for a single step and lifts the pause, because a paused game would
  // not run the frame.
  Send(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(tovrane::ShellState().single_step, 1) << "Space steps one frame while paused";
  EXPECT_EQ(tovrane::ShellState().pause, 0);
}

TEST_F(WindowProcTest, CtrlF12WithoutConsentSavesAPictureAndOpensNoDialog) {
  // Posting is allowed by the environment, so only the setting below, with the network switched
  // off, can keep the dialog away.
  Recorded().posting_allowed = true;
  tovrane::Settings().ConnectNetwork = 0;
  Command(kCmdPostPicture);
  EXPECT_EQ(Recorded().screenshots, 1);
  EXPECT_EQ(Recorded().posting_dialogs, 0);
}

TEST_F(WindowProcTest, TypedCharactersReachTheHistory) {
  // The history holds 79 characters. Of the 85 typed, the first 6 drop out, so it starts at index
  // 6, which is 'g'; the last index is 84, and 84 % 26 = 6 makes that a 'g' as well.
  for (int i = 0; i < 85; ++i) Send(WM_CHAR, static_cast<WPARAM>('a' + i % 26));
  const std::string_view typed = tovrane::TypedText();
  ASSERT_EQ(typed.size(), 79u);
  EXPECT_EQ(typed.front(), 'g') << "the six oldest went";
  EXPECT_EQ(typed.back(), 'a' + 84 % 26);
  // Mixed case is typed and lower case is looked up, so the match must not depend on case.
  for (const char c : std::string("MaGiC")) Send(WM_CHAR, static_cast<WPARAM>(c));
  EXPECT_TRUE(tovrane::TypedTextEndsWith("magic"));
}

TEST_F(WindowProcTest, TextInputOkGivesTheTextAndCancelKeepsIt) {
  const auto request = tovrane::make_shared_INPUTTEXTINFO(u"Name?", u"Alia");
  // The script is queued before the request is dispatched, because DispatchMessageW does not
  // return until the dialog has closed.
  platform::test::ScriptDialog(136, {platform::test::Call([](HWND d) { SetDlgItemTextW(d, 1298, u"Alian"); }),
                                     platform::test::Click(IDOK)});
  MSG msg{};
  // Creating the request also posts its message to the window. It is fetched here with a filter
  // for just that message, as no loop is running.
  ASSERT_TRUE(PeekMessageW(&msg, window_, tovrane::WM_INPUT_TEXT_REQUEST, tovrane::WM_INPUT_TEXT_REQUEST, PM_REMOVE));
  DispatchMessageW(&msg);
  EXPECT_EQ(request->state, 3);
  EXPECT_TRUE(request->done);
  EXPECT_EQ(request->text, u"Alian");

  const auto second = tovrane::make_shared_INPUTTEXTINFO(u"Again?", u"kept");
  platform::test::ScriptDialog(136, {platform::test::Call([](HWND d) { SetDlgItemTextW(d, 1298, u"xyz"); }),
                                     platform::test::Click(IDCANCEL)});
  ASSERT_TRUE(PeekMessageW(&msg, window_, tovrane::WM_INPUT_TEXT_REQUEST, tovrane::WM_INPUT_TEXT_REQUEST, PM_REMOVE));
  DispatchMessageW(&msg);
  // The state is 3 after either button, so it only says that the dialog is over; done tells OK
  // from Cancel, and the text is replaced only on OK.
  EXPECT_EQ(second->state, 3);
  EXPECT_FALSE(second->done);
  EXPECT_EQ(second->text, u"kept");
}

// The system-menu command works only once the story reset has switched it on.
TEST_F(WindowProcTest, TheSystemMenuCommandWaitsForTheStoryReset) {
  // Static, so that the lambda below can use it without a capture. It keeps its value between
  // runs, hence the separate reset.
  static int asked;
  asked = 0;
  tovrane::shell::WindowEnvironment& e = tovrane::shell::GetWindowEnvironment();
  e.system_menu_may_open = [] {
    ++asked;
    // The answer false keeps the menu from opening; the count alone shows that the command got as
    // far as asking.
    return false;
  };
  tovrane::ShellState().system_menu_command = 0;
  Command(kCmdSystemMenu);
  EXPECT_EQ(asked, 0);
  tovrane::ShellState().system_menu_command = 1;
  Command(kCmdSystemMenu);
  EXPECT_EQ(asked, 1);
  tovrane::ShellState().system_menu_command = 0;
}

// Shell sounds are made with a volume control: the device's own volume follows the settings.
TEST_F(WindowProcTest, AMenuCommandsSoundIsMadeWithAVolumeControl) {
  const std::filesystem::path program = home_.path() / "program";
  std::filesystem::create_directories(program / "sound");
  const std::vector<std::uint8_t> wave = test_support::MakeWave(1, 22050, 16, std::vector<std::uint8_t>(4410, 0));
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before the sound is loaded.
  std::ofstream(program / "sound" / "se002.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
  tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(program.string()) + u"/");
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  platform::test::SetSoundMixingManual(true);  // the sound stays live: nothing plays it to its end
  ASSERT_EQ(tovrane::DirectSound::Initialize(), DS_OK);

  Command(kCmdCloseFullScreenMenu);
  std::vector<DWORD> flags;
  {
    // The lock is held while the list of sounds is walked, and the closing brace releases it
    // before the shutdown. The flags are copied out because the sounds must not be touched after
    // that.
    const tovrane::scoped_sound_lock hold;
    for (const tovrane::DSSound* sound : tovrane::DirectSound::Get()->sounds()) flags.push_back(sound->flags());
  }
  tovrane::DirectSound::Shutdown();
  platform::test::SetSoundMixingManual(false);
  tovrane::files::test::SetProgramFolder(u"");
  // The checks come after the clean-up, because a failing ASSERT leaves the test at once and would
  // otherwise skip the shutdown and the resets.
  ASSERT_EQ(flags.size(), 1u) << "the menu's closing sound";
  EXPECT_EQ(flags[0], DSBCAPS_CTRLVOLUME);
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

TEST_F(WindowProcTest, ShiftPrintScreenWritesTheStoryStateIntoTheTrace) {
  Send(WM_KEYUP, VK_SNAPSHOT);
  EXPECT_FALSE(Logged(u"AutoSave   :")) << "Print Screen alone";
  constexpr int kLeftShift = 225;
  // GetKeyState reports the keyboard as of the messages already taken from the queue, so pushing
  // the key is not enough; the loop below has to process the event first.
  platform::test::PushKeyEvent(window_, kLeftShift, true);
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  // The high bit, 0x8000, is set while a key is down.
  ASSERT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  EXPECT_EQ(Send(WM_KEYUP, VK_SNAPSHOT), 0);
  EXPECT_TRUE(Logged(u"AutoSave   :"));
  EXPECT_TRUE(Logged(u"ScreenInfo"));
  // The key is released and the queue emptied again, so that Shift does not stay down for the
  // tests that follow.
  platform::test::PushKeyEvent(window_, kLeftShift, false);
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace
}  // namespace shell_test
