// Top-level menus: the menus that open above whatever screen runs (system menu, message boxes,
// slot menus) and take the player's input until they close. One global stack owns them, newest
// at the front; the first one opened brings the caller object (which tells the listeners) and
// the "SystemMenu" process (which freezes the screen below), and the last one to go takes both
// with it. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "app/dialogs/top_level_caller.h"
#include "gui/menu2/menu/menu2.h"
#include "platform/kernel/types.h"

namespace tovrane::frontend {

class toplevel_t;
struct handler_registration_t;

class toplevel_menu_t : public std::enable_shared_from_this<toplevel_menu_t> {
 public:
  // Lives while at least one top-level menu does: from the opened notice to the closed one.
  class caller_t : public shell::TopLevelCaller {
   public:
    caller_t() = default;
    // Tells the listeners the menus closed (with final), then releases the deferred objects
    // one by one from the front.
    ~caller_t() override;

    // The menus close because the scene below them is being replaced.
    bool final = false;
    // Objects whose release does deferred work, released when the last menu is gone.
    std::deque<std::shared_ptr<void>> deferred;
  };

  // Stores value under name in the script variables when its last owner lets it go.
  class variable_writer_t {
   public:
    variable_writer_t(const char* name, int value) : name(name), value(value) {}
    ~variable_writer_t();
    variable_writer_t(const variable_writer_t&) = delete;
    variable_writer_t& operator=(const variable_writer_t&) = delete;

    const char* name;
    int value;
  };

  // family: the menu belongs to the system menu and closes with it.
  explicit toplevel_menu_t(bool family);
  // Final into the caller; then the widget, the host, the caller go, in that order.
  virtual ~toplevel_menu_t();
  toplevel_menu_t(const toplevel_menu_t&) = delete;
  toplevel_menu_t& operator=(const toplevel_menu_t&) = delete;

  // Stores final and takes the menu off the stack (when it is there). The menu may be gone
  // when this returns unless the caller holds its own shared pointer.
  virtual void close(bool final);
  // The widget's report: the player confirmed (position = the item's cell, or null) or cancelled.
  virtual void decide(menu2::CMenu2& menu, bool confirmed, const menu2::GridT<int, int>* position,
                      bool alternate) = 0;

  std::shared_ptr<caller_t> caller;
  bool family;
  unsigned font_height;
  std::shared_ptr<toplevel_t> host;
  menu2::menu2_ptr menu;
  bool final_close = false;

 private:
  // The widget's decide callback reaches the menu through this link, which the destructor cuts:
  // the widget may outlive the menu in other hands.
  struct link_t {
    toplevel_menu_t* menu;
  };
  std::shared_ptr<link_t> link_;
};

// A top-level menu that also sees the window messages and the per-frame message 0x450 (its
// lparam points to the frame time, a double), newest menu first.
class toplevel_menu_ex : public toplevel_menu_t {
 public:
  explicit toplevel_menu_ex(bool family);
  // Removes the handler before the base's destructor runs.
  ~toplevel_menu_ex() override;

  // True lets the message go on to the older menus and the processes below; false consumes it.
  virtual bool on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;

  std::unique_ptr<handler_registration_t> registration;
};

using toplevel_menu_ptr = std::shared_ptr<toplevel_menu_t>;

// The open menus, newest at the front. Opening a menu: construct it owned by a shared pointer
// and push it to the front (open_toplevel_menu).
std::deque<toplevel_menu_ptr>& toplevel_menu_stack();
void open_toplevel_menu(toplevel_menu_ptr menu);

// The one caller object, made (and the listeners told "opened") when none lives.
std::shared_ptr<toplevel_menu_t::caller_t> get_caller();
// The living caller object, or none; never makes one.
std::shared_ptr<toplevel_menu_t::caller_t> current_caller();

// Queries over the stack, newest first.
bool toplevel_menu_open();
bool system_family_open();
bool save_load_menu_open();
bool standalone_save_load_menu_open();
// The first slot menu outside the system menu's family that saves (loads), or empty.
toplevel_menu_ptr standalone_save_menu();
toplevel_menu_ptr standalone_load_menu();

// Closes every menu of the system menu's family; whether one was closed.
bool close_system_family(bool final);
// Closes every menu, newest first, each with final true.
void close_all_toplevel_menus();

}  // namespace tovrane::frontend
