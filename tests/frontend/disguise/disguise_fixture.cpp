// The disguises' test environment.
#include "frontend/disguise/disguise_fixture.h"

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "device/sound/music_player.h"
#include "frontend/disguise/disguise_resources.h"
#include "platform/windows/notify_icon.h"
#include "script/sound/sound_limit.h"
#include "script/sound/story_music.h"

namespace disguise_test {
namespace {

using namespace tovrane::frontend;

constexpr LPCWSTR kGameClass = u"DisguisedGame";

// What the main window does for a disguise, and the record of what it was told.
LRESULT GameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A result of 0 means the disguise has dealt with the message, so neither the cases below nor
  // the default procedure may see it.
  if (DisguiseMessageHook(window, message, wParam, lParam) == 0) return 0;
  switch (message) {
    case WM_COMMAND:
      // Only the low word holds the command's number; the high word tells where the command came
      // from.
      if (LOWORD(wParam) == kDisguiseToggleCommand) TDISGUISE_factory();
      return 0;
    case WM_SHOWWINDOW:
      // Hiding sends the same message with wParam 0 and is not counted.
      if (wParam) ++Game().shown;
      break;
    case WM_ACTIVATEAPP:
      // The question is put at the moment the focus goes, which can be while a disguise is still
      // being made. The answer is only recorded, not carried out.
      if (!wParam) Game().show_commands_on_leaving.push_back(DisguiseShowCommand(SW_SHOWMINIMIZED));
      break;
    case kDisguiseQuitMessage: ++Game().quit_requests; return 0;
    // The default procedure would destroy the window on this message; returning 0 keeps it for the
    // test's later checks.
    case WM_CLOSE: ++Game().close_requests; return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// One record, made on first use, is shared by the window procedure and the tests.
GameWindowLog& Game() {
  static GameWindowLog log;
  return log;
}

// Leftovers go first, then settings and state return to their defaults, and only then are the
// sound device, the music window and the game window made. Derived fixtures must set their own
// values after this call, or they are overwritten.
void DisguiseTest::SetUp() {
  platform::test::DestroyAllWindows();
  platform::test::ResetThreadQueue();
  platform::test::ClearDialogs();
  platform::test::ClearMessageBoxes();
  platform::test::ClearPopupMenuScript();
  tovrane::Settings() = tovrane::SettingsRecord{};
  tovrane::ShellState() = tovrane::ShellStateRecord{};
  tovrane::script::test::ResetPendingVolumeLimit();
  tovrane::script::test::ResetMusic();
  sound_ = std::make_unique<test_support::SoundDevice>();
  ASSERT_EQ(sound_->result(), DS_OK);
  music_ = tovrane::CreateMusicWindow();
  ASSERT_NE(music_, nullptr);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = GameProcedure;
  wc.lpszClassName = kGameClass;
  wc.hIcon = Icon(kProgramIconId);
  RegisterClassExW(&wc);  // fails harmlessly when the class exists
  window_ = CreateWindowExW(0, kGameClass, u"Game", WS_OVERLAPPEDWINDOW, 0, 0, 640, 360, nullptr, nullptr, nullptr,
                            nullptr);
  ASSERT_NE(window_, nullptr);
  // The class can still exist from an earlier test, and then the registration above changes
  // nothing, so the icon is set again here.
  SetClassLongPtrW(window_, GCL_HICON, reinterpret_cast<LONG_PTR>(Icon(kProgramIconId)));
  ShowWindow(window_, SW_SHOW);
  tovrane::ShellGlobals().MainWindow = window_;
  // Showing the window has already been counted, so the record is emptied last.
  Game() = GameWindowLog{};
}

void DisguiseTest::TearDown() {
  // The disguise goes first, because ending it can touch the window, the music and the sound
  // limit, which must still be there.
  take_active_disguise().reset();
  EXPECT_EQ(disguise_under_construction(), nullptr);
  platform::test::FakeNotificationArea(false);
  platform::test::ClearDialogs();
  platform::test::ClearMessageBoxes();
  platform::test::ClearPopupMenuScript();
  tovrane::DestroyMusicWindow();
  sound_.reset();
  platform::test::DestroyAllWindows();
  platform::test::ResetThreadQueue();
  tovrane::ShellGlobals().MainWindow = nullptr;
  tovrane::SetMusicMasterLevel(tovrane::kMusicFullVolume);
  tovrane::script::test::ResetPendingVolumeLimit();
  tovrane::script::test::ResetMusic();
  tovrane::Settings() = tovrane::SettingsRecord{};
  tovrane::ShellState() = tovrane::ShellStateRecord{};
}

// The answer has to be scripted before the toggle, which returns only after the question is
// closed. The result is the toggle's own.
bool DisguiseTest::ToggleAnswering(int button) {
  platform::test::ScriptDialog(kQuestionDialogId, {platform::test::Click(button)});
  return TDISGUISE_factory();
}

std::u16string DisguiseTest::Title() {
  // At most 255 characters fit beside the closing NUL; a longer title comes back cut.
  char16_t text[256]{};
  const int length = GetWindowTextW(tovrane::ShellGlobals().MainWindow, text, 256);
  return std::u16string(text, static_cast<std::size_t>(length));
}

HICON DisguiseTest::ClassIcon(HWND window) { return reinterpret_cast<HICON>(GetClassLongPtrW(window, GCL_HICON)); }

HICON DisguiseTest::Icon(int resource) {
  // The tests compare icon handles, so they rely on the same number giving the same handle at each
  // call.
  return LoadIconW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(resource)));
}

bool DisguiseTest::DialogLeft() { return FindWindowW(WC_DIALOG, nullptr) != nullptr; }

std::vector<platform::test::DialogCall> DisguiseTest::TakeDialogs() {
  // The calls are copied before the record is cleared, so the next check sees only later dialogs.
  std::vector<platform::test::DialogCall> calls = platform::test::DialogCalls();
  platform::test::ClearDialogs();
  return calls;
}

std::u16string DisguiseTest::Caption(HWND dialog) {
  char16_t text[256]{};
  return std::u16string(text, static_cast<std::size_t>(GetWindowTextW(dialog, text, 256)));
}

std::u16string DisguiseTest::Question(HWND dialog) {
  char16_t text[256]{};
  return std::u16string(text, static_cast<std::size_t>(GetDlgItemTextW(dialog, kQuestionText, text, 256)));
}

}  // namespace disguise_test
