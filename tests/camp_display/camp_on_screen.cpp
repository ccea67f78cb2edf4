// The camp on a real screen: the fixture (see the header).
#include "camp_display/camp_on_screen.h"

#include "app/cursor_glide.h"
#include "camp/menu/menu_node.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/kernel/strings.h"
#include "platform/windows/window.h"
#include "platform/windows/windows.h"
#include "platform/windows/x11_input.h"

namespace camp_display {

// A target below zero stands for no glide, as a glide under way has a point on the screen to go
// to.
bool GlideOver() { return tovrane::CursorGlide().target_x < 0; }

namespace {
HWND Main() { return tovrane::ShellGlobals().MainWindow; }
}  // namespace

void CampOnScreen::SetUp() {
  // GTEST_SKIP returns from SetUp at once, but TearDown still runs, so x_ may be null there and is
  // tested before it is closed.
  if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
  x_ = XOpenDisplay(nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!x_ || !XTestQueryExtension(x_, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTEST";
  // The shell state and the settings belong to the whole process, so they are reset before each
  // test and again after it.
  tovrane::ShellState() = tovrane::ShellStateRecord{};
  tovrane::Settings() = tovrane::SettingsRecord{};
}

void CampOnScreen::TearDown() {
  platform::test::DestroyAllWindows();
  tovrane::ShellState() = tovrane::ShellStateRecord{};
  tovrane::Settings() = tovrane::SettingsRecord{};
  tovrane::CursorGlide() = {};
  if (x_) XCloseDisplay(x_);
}

std::string CampOnScreen::Log() const { return platform::Utf16ToUtf8(log_.Text()); }

std::size_t CampOnScreen::CountLogged(const std::string& text) const {
  const std::string log = Log();
  std::size_t count = 0;
  // The search goes on one character past the last hit, so overlapping hits count: "aa" is found
  // twice in "aaa".
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

void CampOnScreen::KeyDown(const KeySym key, const bool down) const {
  // X sends keys to the window with the focus, so the main window takes it before every key event.
  // The flush at the end matters too: without it the requests could wait in Xlib's buffer.
  XSetInputFocus(x_, platform::test::XWindowOf(Main()), RevertToParent, CurrentTime);
  XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, key), down ? True : False, CurrentTime);
  XFlush(x_);
}

void CampOnScreen::Key(const KeySym key) const {
  KeyDown(key, true);
  KeyDown(key, false);
}

void CampOnScreen::MoveTo(POINT at) const {
  ClientToScreen(Main(), &at);
  // The point has been turned from client into screen coordinates above; -1 means the screen the
  // pointer is already on.
  XTestFakeMotionEvent(x_, -1, at.x, at.y, CurrentTime);
  XFlush(x_);
}

void CampOnScreen::Button(const unsigned button, const bool down) const {
  XTestFakeButtonEvent(x_, button, down ? True : False, CurrentTime);
  XFlush(x_);
}

void CampOnScreen::Click(std::vector<PlayStep>& steps, std::function<bool()> ready, std::function<POINT()> where,
                         const unsigned button, const bool rest) const {
  // A click is four steps: wait for ready, move, press, release. The point is asked for only in
  // the second, long after this method has returned, so the later steps share it through a
  // shared_ptr.
  steps.push_back({std::move(ready), [] {}});
  // {-1, -1}: nothing to click there now; the click is left out.
  auto at = std::make_shared<POINT>();
  // A hand on the mouse usually waits until the pointer rests before it takes over.
  steps.push_back({[after = After(6), rest] { return after() && (!rest || GlideOver()); }, [this, where, at] {
                     *at = where();
                     if (at->x >= 0) MoveTo(*at);
                   }});
  steps.push_back({After(3), [this, button, at] {
                     if (at->x >= 0) Button(button, true);
                   }});
  // Let go once the game has seen the button down (X input arrives in its own time).
  const int seen = button == 1 ? 0 : button == 3 ? 1 : 2;
  steps.push_back({[seen, at] {
                     // The bit 0x80 marks a button as down. When the click was left out no press
                     // will ever show, so a point below zero lets the step pass at once.
                     return at->x < 0 || (tovrane::DIApplication::Instance()->mouse_state.buttons[seen] & 0x80) != 0;
                   },
                   [this, button, at] {
                     if (at->x >= 0) Button(button, false);
                   }});
}

void CampOnScreen::KeyStep(std::vector<PlayStep>& steps, const KeySym key, std::function<bool()> ready) const {
  steps.push_back({std::move(ready), [this, key] { Key(key); }});
}

void CampOnScreen::KeyUntil(std::vector<PlayStep>& steps, const KeySym key, std::function<bool()> done) const {
  // Starting from 6, the first check comes on the sixth call, and after each key on the fifth. The
  // counter is shared because copies of the step's function must count together.
  auto wait = std::make_shared<int>(6);
  steps.push_back({[this, key, done = std::move(done), wait] {
                     if (--*wait > 0) return false;
                     // The goal is checked before the key, so no key is sent when it already
                     // holds, and each key has had a few frames to take effect.
                     if (done()) return true;
                     Key(key);
                     *wait = 5;
                     return false;
                   },
                   [] {}});
}

namespace {
// The centre of the cursor's row of the front camp menu ({-1, -1} without one).
POINT FrontMenuRow() {
  const auto menu = camp_menus::NewestMenu<tovrane::camp::menu_node_t>();
  return menu ? camp_menus::RowCentre<tovrane::camp::menu_node_t>(menu->widget->control().GetCursor().y)
              : POINT{-1, -1};
}
}  // namespace

// The number of clicks is not known beforehand, so the whole loop lives in one step's condition:
// phase 0 checks and moves, phase 1 presses, phase 2 releases and pauses before the next check.
void CampOnScreen::BackUntil(std::vector<PlayStep>& steps, std::function<bool()> done) const {
  struct hand_t {
    int phase = 0, wait = 6;
  };
  auto hand = std::make_shared<hand_t>();
  steps.push_back({[this, done = std::move(done), hand] {
                     if (--hand->wait > 0) return false;
                     switch (hand->phase) {
                       case 0:
                         if (done()) return true;
                         // Without a front menu the pointer stays where it is, and the right click
                         // still follows.
                         if (const POINT at = FrontMenuRow(); at.x >= 0) MoveTo(at);
                         hand->phase = 1, hand->wait = 3;
                         return false;
                       case 1:
                         Button(3, true);
                         hand->phase = 2;
                         return false;
                       default:
                         // The wait has run out by now, so this looks every frame until the game
                         // has seen the press; an earlier release could be missed.
                         if ((tovrane::DIApplication::Instance()->mouse_state.buttons[1] & 0x80) == 0) return false;
                         Button(3, false);
                         hand->phase = 0, hand->wait = 8;
                         return false;
                     }
                   },
                   [] {}});
}

void CampOnScreen::WheelUntil(std::vector<PlayStep>& steps, const bool down, std::function<bool()> done) const {
  // The hand rests over the front menu's cursor row and turns the wheel, a notch at a time.
  steps.push_back({After(4), [this] {
                     if (const POINT at = FrontMenuRow(); at.x >= 0) MoveTo(at);
                   }});
  auto wait = std::make_shared<int>(6);
  steps.push_back({[this, down, done = std::move(done), wait] {
                     if (--*wait > 0) return false;
                     if (done()) return true;
                     // X reports one notch of the wheel as a press and release of button 4 for up
                     // or 5 for down.
                     Button(down ? 5 : 4, true);
                     Button(down ? 5 : 4, false);
                     *wait = 5;
                     return false;
                   },
                   [] {}});
}

story_test::PlayResult CampOnScreen::Play(std::vector<PlayStep> steps, const std::u16string& script,
                                          const std::string& label, const int frame_limit) {
  story_test::PlayOptions options;
  options.script = script;
  options.enter = label;
  options.frame_limit = frame_limit;
  // Counted before the steps are moved away, to compare with the number taken. A smaller number
  // means that a step's condition never came true before the play ended.
  const std::size_t count = steps.size();
  story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
  EXPECT_EQ(result.steps_taken, count) << "stopped after " << result.frames << " frames\n" << Log();
  RecordProperty("frames", result.frames);
  return result;
}

}  // namespace camp_display
