// The notification-area disguise (type 3): the game window is hidden and an icon in the
// notification area stands for it. A left click on the icon asks to restore; a right click opens
// its menu (menu 153): "restore", or "exit", which quits without showing the window again.
#pragma once

#include <memory>

#include "frontend/disguise/disguise.h"

namespace tovrane::frontend {

class TDISGUISE_HIDE : public TDISGUISE {
 public:
  // No title, the disguise mark; hides the main window (full_screen: the game was not in a
  // window when it began).
  explicit TDISGUISE_HIDE(bool full_screen);
  // Shows the main window again when this disguise hid it, removes the icon, then the base.
  ~TDISGUISE_HIDE() override;

  // Adds the icon (main window, id 1, callback 0x40B, the mark, the product text as its tip);
  // true when the notification area took it.
  bool AddTrayIcon();
  // Deletes the icon when it was added; whether the shell call succeeded (true without one).
  bool RemoveTrayIcon();

  // False while the window is hidden by a disguise begun in full screen: nothing is asked then.
  bool CanAsk() override;
  int ShowCommand(int command) override;  // SW_HIDE
  LRESULT FilterMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  bool started() const { return started_; }
  bool icon_added() const { return icon_added_; }
  bool window_hidden() const { return window_hidden_; }
  bool full_screen() const { return full_screen_; }

 private:
  // The depth of FilterMessage calls. A call holds the record, so a restore confirmed from the
  // icon may destroy the disguise while its call is still on the stack.
  struct filter_state_t {
    int depth = 0;
    bool alive = true;
  };
  LRESULT OnTrayMenu(const filter_state_t& state);

  bool started_ = false;
  std::shared_ptr<filter_state_t> filter_ = std::make_shared<filter_state_t>();
  bool icon_added_ = false;
  bool window_hidden_ = true;
  bool full_screen_ = false;
};

// Shows menu 153 at the cursor (after bringing the main window to the front in a window) and
// answers the command chosen, 0 when it was dismissed.
UINT TrackTrayMenu();

}  // namespace tovrane::frontend
