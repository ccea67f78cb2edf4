// The camp as a player meets it on a real screen: the whole program in this process on the built
// game data under a virtual X server, with the default settings (the pointer glides onto a menu's
// cursor), played with real X input (XTEST) for the pointer and the keys. The test player's steps
// run once a frame (story_test::PlayStory).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's macros that meet the layer's names.
#undef None
#undef Bool
#undef Status

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/debug_output.h"
#include "platform/kernel/types.h"
#include "shell/camp_menus.h"
#include "shell/story_player.h"
#include "support/temp_home.h"

namespace camp_display {

using story_test::After;
using story_test::PlayStep;

// The pointer has come to rest: no glide is under way.
bool GlideOver();

class CampOnScreen : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Log() const;
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
  std::size_t CountLogged(const std::string& text) const;

  // The main window takes the X keyboard, then the key goes down and up.
  void Key(KeySym key) const;
  void KeyDown(KeySym key, bool down) const;
  // The pointer to a client point of the main window.
  void MoveTo(POINT at) const;
  void Button(unsigned button, bool down) const;
  // The pointer where `where` says once `ready` holds (and the pointer rests), then the button
  // pressed and released there, as a player's hand does it; `where` answers {-1, -1} when there
  // is nothing to click now. `rest` false: the hand does not wait for a glide to end.
  void Click(std::vector<PlayStep>& steps, std::function<bool()> ready, std::function<POINT()> where,
             unsigned button = 1, bool rest = true) const;
  // A click on a row of the newest camp menu of the kind (none when there is no such menu or
  // the row is below 0).
  template <class Menu>
  void ClickRow(std::vector<PlayStep>& steps, std::function<int()> row, unsigned button = 1) const {
    Click(steps, After(1), [row] { return camp_menus::RowCentre<Menu>(row()); }, button);
  }
  template <class Menu>
  void ClickRow(std::vector<PlayStep>& steps, const int row, const unsigned button = 1) const {
    ClickRow<Menu>(steps, [row] { return row; }, button);
  }
  // A key pressed once `ready` holds, a few frames later.
  void KeyStep(std::vector<PlayStep>& steps, KeySym key, std::function<bool()> ready = After(6)) const;
  // The key pressed every few frames until `done` holds, as a player walks a cursor to a row.
  void KeyUntil(std::vector<PlayStep>& steps, KeySym key, std::function<bool()> done) const;
  // Down until the cursor of the newest menu of the kind stands on `row`.
  template <class Menu>
  void DownTo(std::vector<PlayStep>& steps, std::function<int()> row) const {
    KeyUntil(steps, XK_Down, [row] {
      const std::shared_ptr<Menu> menu = camp_menus::NewestMenu<Menu>();
      return menu && menu->widget->control().GetCursor().y == row();
    });
  }
  template <class Menu>
  void DownTo(std::vector<PlayStep>& steps, const int row) const {
    DownTo<Menu>(steps, [row] { return row; });
  }

  // Right clicks over the front camp menu until `done` holds, as a player backs out of menus.
  void BackUntil(std::vector<PlayStep>& steps, std::function<bool()> done) const;
  // Wheel steps (down, or up) over the front camp menu until `done` holds.
  void WheelUntil(std::vector<PlayStep>& steps, bool down, std::function<bool()> done) const;

  // Plays the steps from the label of the script (the quay's camp by default) and expects every
  // one taken.
  story_test::PlayResult Play(std::vector<PlayStep> steps, const std::u16string& script = u"quay",
                              const std::string& label = "camp", int frame_limit = 4000);

  Display* x_ = nullptr;
  test_support::TempHome home_;
  platform::test::DebugOutputCapture log_;
};

}  // namespace camp_display
