// The "SystemMenu" process: on top of the process stack while a top-level menu is open. It
// freezes the screen below (a blurred, darkened picture of the last frame as the backdrop; the
// framed menus dimmed and locked; text boxes hidden; sprite animations stopped) and hands the
// window messages and the per-frame advance to the open menus, newest first. Made by the first
// top-level menu, it puts back everything it froze when the last one lets it go. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app/process/process.h"
#include "gui/framed/framed_menu.h"
#include "gui/menu2/menu/menu2.h"
#include "platform/kernel/types.h"

class CBalloon;

namespace tovrane {

class D3DPlane;
class D3DTexture;
class ISprite;

namespace frontend {

inline constexpr char kToplevelProcessName[] = "SystemMenu";
// The per-frame message the process hands its handlers; lparam points to the frame time (double).
inline constexpr UINT kToplevelAdvanceMessage = 0x450;
// Posted when the battle texts' visibility is toggled; posted again after the menus.
inline constexpr UINT kToggleRepostMessage = 0x416;

using message_handler_t = std::function<bool(HWND window, UINT message, WPARAM wparam, LPARAM lparam)>;

class toplevel_t;

// A handler's place in its host: key 0 when nothing was registered.
struct handler_registration_t {
  std::weak_ptr<toplevel_t> host;
  std::int32_t key = 0;
};

class toplevel_t : public CProcess, public std::enable_shared_from_this<toplevel_t> {
 public:
  struct framed_menu_record_t {
    CMenu* menu = nullptr;
    bool saved = false;
    std::int32_t flag_2_sign = 1;     // -1: flag 0x2 was set
    std::int32_t flag_8000_sign = 1;  // -1: flag 0x8000 was set
    std::map<const CMenu::Item*, std::uint32_t> item_colours;
  };
  struct sprite_record_t {
    bool shown;    // bit 0x1
    bool playing;  // SPRITE_PLAYING
  };

  // Only through get_toplevel: the process is owned by shared pointers.
  toplevel_t();
  ~toplevel_t() override;

  int advance(double seconds) override;
  int draw() override;
  int message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  void hook() override;

  // The handlers by ascending key (newest first); the first false answer ends the walk and is
  // the result. The process stays alive for the walk, even when a handler closes the last menu.
  bool dispatch_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  std::int32_t next_key = 0;
  std::map<std::int32_t, message_handler_t> handlers;
  D3DPlane* backdrop = nullptr;  // one reference; null when the capture failed
  D3DTexture* composed_backdrop = nullptr;  // the backdrop as drawn over black, at the back buffer's size
  CMenu* saved_active_menu = nullptr;
  std::map<CMenu*, framed_menu_record_t> saved_menus;
  menu2::menu2_ptr focus_holder;
  std::map<CBalloon*, bool> saved_text_boxes;  // true: the box was visible
  std::map<ISprite*, sprite_record_t> saved_sprites;
  bool repost_toggle = false;
  bool ended = false;  // what it froze is put back (at its end hook or its destruction)

 private:
  void end();
  void capture_backdrop();
  void draw_backdrop();
  void blur_backdrop();
  bool compose_backdrop();
  static void forget_composed_backdrop(int, int, void* self);
  void dim_framed_menus();
  void restore_framed_menus();
  void make_focus_holder();
  void release_focus_holder();
  void hide_text_boxes();
  void restore_text_boxes();
  void stop_sprites();
  void restore_sprites();
};

// The living process, or a new one (which enters the process stack).
std::shared_ptr<toplevel_t> get_toplevel();

// Registers a handler with the host (std::bad_weak_ptr when the host is gone). An empty function
// registers nothing and gets key 0.
std::unique_ptr<handler_registration_t> add_message_handler(const std::weak_ptr<toplevel_t>& host,
                                                             message_handler_t handler);
// Empties the handler's entry (the key stays used) and frees the handle; null does nothing.
void remove_message_handler(std::unique_ptr<handler_registration_t> handle);

}  // namespace frontend
}  // namespace tovrane
