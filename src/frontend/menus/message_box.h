// The in-game message box: a top-level menu whose rows are the lines of a text followed by the
// buttons of a Windows-style button set, answered by the cursor, the hot keys or Space, and
// reporting a Windows-style result (1 OK .. 11 Continue) to a callback. While the system menu is
// blocked (system flag 7, the main window is closing) it shows the platform's message box instead.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "frontend/menus/toplevel_menu.h"

namespace tovrane::frontend {

// Type bit: no cancel sound for an answer of 2 or 7.
inline constexpr unsigned kMessageBoxSilent = 0x10000000;
// Posted to the main window after the platform's box answered; the box then finishes.
inline constexpr UINT kNativeBoxAnsweredMessage = 0x456;
// Row flags: a line of the text (text-only box or not), and one led by a '+'.
inline constexpr std::uint32_t kTextOnlyRowFlags = 0x402;
inline constexpr std::uint32_t kTextRowFlags = 0x41A;
inline constexpr std::uint32_t kPlusRowFlag = 0x10000;
inline constexpr std::uint32_t kTextOnlyRowColour = 0xFFFFFFFF;
inline constexpr std::uint32_t kTextRowColour = 0xFF7FF4FF;

// The box reaches its own shared pointer through the base's weak self reference: a second
// enable_shared_from_this base would leave both references empty (the library sets only an
// unambiguous one), and the widget's callbacks and handlers rely on the base's.
class messagebox_t : public toplevel_menu_ex {
 public:
  using callback_t = std::function<void(int)>;

  // text and caption may be null; type: the button set (0xF), the default button (0xF00),
  // kMessageBoxSilent. Open it with open_toplevel_menu.
  messagebox_t(bool family, const char16_t* text, const char16_t* caption, unsigned type, const callback_t& callback);

  // The box's only way of answering: closes it, then calls the callback with result. The
  // listeners see no closed notice between this box and one the callback opens.
  void finish_box(int result);

  void decide(menu2::CMenu2& menu, bool confirmed, const menu2::GridT<int, int>* position, bool alternate) override;
  bool on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

  callback_t callback;
  int native_result = 0;
  bool text_only;
  bool silent;
  bool native = false;
  bool cancel_answers_cancel = false;
  bool cancel_answers_no = false;
  std::int32_t pressed_row = -1;

 private:
  void show_native(const char16_t* text, const char16_t* caption, unsigned type);
  void build_rows(const char16_t* text, unsigned type);
  // The hot keys and Space of one frame; true when the box answered.
  bool hot_keys_answer();
  bool space_answers();
  std::shared_ptr<messagebox_t> hold();
};

// The quit question: found on the stack by its type.
class end_messagebox_t : public messagebox_t {
 public:
  using messagebox_t::messagebox_t;
};

// Key states of the boxes (shared by all): 0 pressed this frame, 1 held, 2 released this frame,
// 3 up, 4 not seen since the last box was made.
namespace message_box_keys {
inline constexpr int kSpace = 0;
inline constexpr int kCount = 9;
// The state of key slot i (kSpace, then the hot keys in table order).
std::uint8_t state(int slot);
// The next state of a key from its current one.
std::uint8_t next_state(std::uint8_t current, bool down);
}  // namespace message_box_keys

bool message_box_open();
bool quit_box_open();

}  // namespace tovrane::frontend
