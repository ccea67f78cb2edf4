// Saving and loading as a player does it in the whole program: the system menu's save menu writes
// a slot on the story's second page, the load menu shows it, and a second start of the program
// loads it back to the same page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/cursor_glide.h"
#include "device/d3d/shell_globals.h"
#include "frontend/menus/save_load_menus.h"
#include "frontend/menus/system_menu.h"
#include "frontend/menus/toplevel_menu.h"
#include "platform/files/files.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "platform/windows/messages.h"
#include "platform/windows/windows.h"
#include "script/message/message_log.h"
#include "script/message/message_window.h"
#include "script/save/slot_files.h"
#include "script/state/scene_state.h"
#include "shell/shell_fixture.h"
#include "shell/story_player.h"
#include "support/golden_picture.h"

namespace shell_test {
namespace {

using story_test::After;
using story_test::PageShown;
using story_test::PlayStep;
using story_test::ShownFrame;
using tovrane::frontend::toplevel_menu_stack;

// SDL scan codes (USB usage numbers).
constexpr int kEnter = 40, kEscape = 41, kDown = 81, kF6 = 63, kY = 28, kLeftCtrl = 224;
// 2026-12-14 15:04:05 UTC as file-time ticks.
constexpr std::int64_t kSavedAt = 134417342450000000;

// Down and up are queued back to back, so the key is never held across frames. Keys that must stay
// down, such as Ctrl in the drag, are pushed as separate events instead.
void Press(const int scancode) {
  const HWND window = tovrane::ShellGlobals().MainWindow;
  platform::test::PushKeyEvent(window, scancode, true);
  platform::test::PushKeyEvent(window, scancode, false);
}

// Used directly as a step's condition. An empty stack gives false, and so does a front menu of
// another type, because the pointer cast then yields null.
template <class Menu>
bool FrontIs() {
  const auto& stack = toplevel_menu_stack();
  return !stack.empty() && dynamic_cast<Menu*>(stack.front().get()) != nullptr;
}

// A directory at the path would count as well, since only the lookup of its attributes has to
// succeed.
bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool NoMenu() { return !tovrane::frontend::toplevel_menu_open(); }

// Call this only once FrontIs has held for the load menu: front() needs a stack that isn't empty,
// and the reference cast throws std::bad_cast for another type of menu.
tovrane::frontend::load_menu_t& LoadMenu() {
  return dynamic_cast<tovrane::frontend::load_menu_t&>(*toplevel_menu_stack().front());
}

// The client point `dx` pixels right of the centre of a cell of the load menu's page.
POINT PointOf(const menu2::GridT<int, int>& cell, const int dx = 0) {
  // Cells are looked up on the page the menu shows now, so points have to be computed inside the
  // steps, not while the list of steps is built.
  tovrane::frontend::load_menu_t& menu = LoadMenu();
  const menu2::rect_f r = menu.page_menus[static_cast<std::size_t>(menu.current_page)]->GetCellRect(cell);
  return POINT{static_cast<LONG>((r.left + r.right) / 2) + dx, static_cast<LONG>((r.top + r.bottom) / 2)};
}

// The pointer moved to a client point, the left button pressed or released there (the game's
// window has no menu bar: its screen is its client area).
void MoveTo(const POINT at) { platform::test::PushMouseMotion(tovrane::ShellGlobals().MainWindow, at.x, at.y, 0, 0); }
// Press and release are separate calls so that a drag can spread over several steps.
void Button(const POINT at, const bool down) {
  platform::test::PushMouseButton(tovrane::ShellGlobals().MainWindow, 1, down, at.x, at.y);
}

// The save has to be on disk already, because OPEN_EXISTING creates nothing. A failed ASSERT_NE
// leaves only this helper, and the calling step goes on.
void SetSaveTime(const int slot) {
  const std::u16string path = tovrane::script::slot_save_path(slot);
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // FILETIME holds the tick count as two 32-bit halves, low half first.
  const FILETIME time{static_cast<DWORD>(kSavedAt), static_cast<DWORD>(kSavedAt >> 32)};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
}

// How many colour channels of two pictures differ by more than 8.
int DifferentChannels(const test_support::Picture& a, const test_support::Picture& b) {
  // Pictures of unequal size give -1, which would pass an upper limit, so the caller also checks
  // that the count is at least 0.
  if (a.width != b.width || a.height != b.height) return -1;
  int count = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8) {
      // The shifts 0, 8 and 16 cover the low three bytes of a pixel; the top byte is not compared.
      // Values 100 and 108 count as equal, 100 and 109 as different.
      const int x = static_cast<int>((a.pixels[i] >> shift) & 0xff), y = static_cast<int>((b.pixels[i] >> shift) & 0xff);
      if (std::abs(x - y) > 8) ++count;
    }
  return count;
}

class SlotMenuProgram : public ShellTest {
 protected:
  // The zone is fixed so that the load menu's golden picture doesn't depend on the machine: with
  // EST5 a save stamped 15:04:05 UTC is 10:04:05 in local time. The old zone is copied into a
  // string, since setenv may invalidate what getenv returned.
  void SetUp() override {
    ShellTest::SetUp();
    const char* const zone = std::getenv("TZ");
    had_zone_ = zone != nullptr;
    if (had_zone_) zone_ = zone;
    setenv("TZ", "EST5", 1);
    tzset();
    GetCursorPos(&pointer_);
  }
  void TearDown() override {
    // The menus moved the pointer onto their cursors: the next test finds it where it was.
    SetCursorPos(pointer_.x, pointer_.y);
    tovrane::CursorGlide() = {};
    // had_zone_ tells an empty TZ from an unset one, so each is put back as it was. The C library
    // picks up the change through tzset.
    if (had_zone_) setenv("TZ", zone_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    ShellTest::TearDown();
  }

  // For runs in which every step is expected to be taken. The count is read before the vector is
  // moved away.
  story_test::PlayResult Play(std::vector<PlayStep> steps) {
    const std::size_t count = steps.size();
    const story_test::PlayResult result = story_test::PlayStory(std::move(steps));
    EXPECT_EQ(result.steps_taken, count) << "stopped after " << result.frames << " frames\n"
                                         << platform::Utf16ToUtf8(log_.Text());
    return result;
  }

 private:
  bool had_zone_ = false;
  std::string zone_;
  POINT pointer_{};
};

// The first run saves page 2 to slot 1, checks and copies the slot in the load menu, then quits.
// The second run loads slot 1 and compares its frame with the one taken before saving, so the
// picture is declared outside both lists of steps that refer to it.
TEST_F(SlotMenuProgram, ASaveOnTheSecondPageLoadsBackInTheNextRun) {
  test_support::Picture before_saving;
  std::vector<PlayStep> first;
  first.push_back({[] { return PageShown(1); }, [] { Press(kEnter); }});
  first.push_back({[] { return PageShown(2); }, [] {}});
  first.push_back({After(10), [&before_saving] {
                     before_saving = ShownFrame();
                     Press(kF6);
                   }});
  first.push_back({FrontIs<tovrane::frontend::system_menu_t>, [] { Press(kEnter); }});
  first.push_back({FrontIs<tovrane::frontend::save_menu_t>, [] { Press(kDown); }});
  first.push_back({After(3), [] { Press(kEnter); }});
  // The save menu has gone but another menu is in front: the notice. By now slot 1 is written, and
  // its time must be set before the load menu is opened for the golden picture.
  first.push_back({[] { return !FrontIs<tovrane::frontend::save_menu_t>() && !NoMenu(); }, [] {
                     EXPECT_TRUE(tovrane::frontend::system_menu_open() == false) << "the save closed the system menu";
                     SetSaveTime(1);
                     Press(kEnter);  // the notice
                   }});
  first.push_back({NoMenu, [] { Press(kF6); }});
  first.push_back({FrontIs<tovrane::frontend::system_menu_t>, [] { Press(kDown); }});
  first.push_back({After(3), [] { Press(kEnter); }});
  first.push_back({FrontIs<tovrane::frontend::load_menu_t>, [] {}});
  first.push_back({After(20), [] {
                     EXPECT_TRUE(test_support::MatchesGolden(ShownFrame(), "program_load_menu.png", 8, 0.002));
                   }});
  // Slot 1 dragged onto slot 3 with Ctrl held: a copy, asked nothing over an empty slot.
  first.push_back({After(2), [] { MoveTo(PointOf({0, 1})); }});
  first.push_back({After(2), [] { Button(PointOf({0, 1}), true); }});
  // Ctrl goes down after the button but before the pointer has moved far enough to start a drag.
  first.push_back({After(3), [] {
                     platform::test::PushKeyEvent(tovrane::ShellGlobals().MainWindow, kLeftCtrl, true);
                     MoveTo(PointOf({0, 1}, 15));
                   }});
  // The threshold is checked from both sides: 15 pixels from the press leave dragged_slot at -1,
  // 16 make it 1.
  first.push_back({After(3), [] {
                     EXPECT_EQ(LoadMenu().dragged_slot, -1) << "15 pixels are no drag";
                     MoveTo(PointOf({0, 1}, 16));
                   }});
  first.push_back({After(3), [] {
                     EXPECT_EQ(LoadMenu().dragged_slot, 1);
                     EXPECT_EQ(LoadMenu().operation, tovrane::frontend::kOperationCopyDestination) << "Ctrl copies";
                     MoveTo(PointOf({0, 3}));
                   }});
  // The button is released before Ctrl, so the drop still happens with Ctrl held.
  first.push_back({After(3), [] {
                     Button(PointOf({0, 3}), false);
                     platform::test::PushKeyEvent(tovrane::ShellGlobals().MainWindow, kLeftCtrl, false);
                   }});
  first.push_back({After(5), [] {
                     EXPECT_TRUE(FrontIs<tovrane::frontend::load_menu_t>()) << "no question over an empty slot";
                     EXPECT_EQ(LoadMenu().dragged_slot, -1);
                     EXPECT_TRUE(Exists(tovrane::script::slot_save_path(3))) << "copied";
                     EXPECT_TRUE(Exists(tovrane::script::slot_save_path(1))) << "and kept";
                     Press(kEscape);
                   }});
  first.push_back({FrontIs<tovrane::frontend::system_menu_t>, [] { Press(kEscape); }});
  // The message is posted rather than sent, so the step returns before the quit question is
  // handled and a later step can answer it.
  first.push_back({NoMenu, [] { PostMessageW(tovrane::ShellGlobals().MainWindow, WM_CLOSE, 0, 0); }});
  first.push_back({After(10), [] { Press(kY); }});
  // The program ends by the answer, before this step.
  first.push_back({[] { return false; }, [] {}});
  // The last step's condition is never true, so the expected count is one less than the size. This
  // is why the run calls PlayStory itself instead of Play.
  const std::size_t ending = first.size() - 1;
  const story_test::PlayResult ended = story_test::PlayStory(std::move(first), {true, 2000});
  EXPECT_EQ(ended.steps_taken, ending) << platform::Utf16ToUtf8(log_.Text());
  EXPECT_LT(ended.frames, 2000) << "ended by the quit question's answer";
  EXPECT_EQ(ended.exit_code, 0);

  std::vector<PlayStep> second;
  // No key here turns the story's page, so page 2 can only appear through the load.
  second.push_back({[] { return PageShown(1); }, [] { Press(kF6); }});
  second.push_back({FrontIs<tovrane::frontend::system_menu_t>, [] { Press(kDown); }});
  second.push_back({After(3), [] { Press(kEnter); }});
  second.push_back({FrontIs<tovrane::frontend::load_menu_t>, [] { Press(kDown); }});
  second.push_back({After(3), [] { Press(kEnter); }});
  second.push_back({After(10), [] { Press(kY); }});  // the load question
  // Both conditions are needed: the menus must have closed and the loaded page must be up.
  second.push_back({[] { return NoMenu() && PageShown(2); }, [] {
                      EXPECT_EQ(tovrane::script::scene_state().page_count, 2);
                      EXPECT_EQ(tovrane::script::message_system_instance().log.size(), 2u) << "the pages replayed";
                    }});
  second.push_back({After(10), [&before_saving] {
                      const int different = DifferentChannels(ShownFrame(), before_saving);
                      EXPECT_GE(different, 0);
                      // The limit is 2764800 / 500 in integers, so 5529 channels may differ.
                      EXPECT_LE(different, 1280 * 720 * 3 / 500) << "the frame before saving";
                    }});
  Play(std::move(second));
}

}  // namespace
}  // namespace shell_test
