// The eight buttons of message window 0's frame (copies of its frame sprite): their states and
// animations, the rules that enable them, hovering and pressing with their sounds, the button
// bar that slides out of view, and moving the pointer off the buttons. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/kernel/types.h"
#include "script/message/message_window.h"

namespace tovrane::script {

enum WindowButton : int {
  kButtonSkip = 0,
  kButtonAuto,
  kButtonLog,
  kButtonMenu,
  kButtonSave,
  kButtonQuickSave,
  kButtonLoad,
  kButtonQuickLoad,
  kButtonCount,
  kActionRunAhead = 9,  // not a button: the scene's silent run-ahead
};

// 0 enabled, 1 hovered, 2 pressed, 3 on (active SKIP or AUTO).
struct ButtonRecord {
  OwnedSprite sprite;
  std::uint8_t enabled = 1;
  std::int32_t state = 0;
};

inline constexpr LONG kRectNotComputed = 0x7FFFFFFF;
inline constexpr RECT kRectUnknown{kRectNotComputed, 0, 0, 0};

struct ButtonBar {
  std::array<ButtonRecord, kButtonCount> buttons;
  // One rectangle per button and the union of all (index 8); left kRectNotComputed: not known.
  std::array<RECT, kButtonCount + 1> rects{kRectUnknown, kRectUnknown, kRectUnknown, kRectUnknown, kRectUnknown,
                                          kRectUnknown, kRectUnknown, kRectUnknown, kRectUnknown};
  std::int32_t side = 0;  // 0 not computed, 1 along the top, 2 along the bottom, -2 left, -1 right
  double shown = 1.0;     // 0 hidden .. 1 fully shown
  bool zone_known = false;
  RECT zone{};  // the reveal zone of the automatic hiding
};

ButtonBar& button_bar();
// True while window 0's frame has its buttons.
bool buttons_exist();

// "SKIP" ... "QLOAD"; null outside 0..7.
const char* button_name(int index);
// "<name>_ENABLE", "_OVER", "_DOWN" or "_DISABLE" as the button is.
std::string button_animation(int index);

// Makes the buttons anew as copies of window 0's frame (called by the frame's creation).
void buttons_create(const ISprite& frame);
void buttons_release();
void button_rect_cache_clear();

bool button_set_state(int index, std::int32_t state);
bool button_enabled(int index);
void buttons_refresh_enabled();
// The hovered button or 8.
int buttons_hover(bool mouse_active, bool ignore_enabled);
bool button_press(int index, bool open);
void log_toggle();
// The button's rectangle (index 8: the union); false when it has none.
bool button_rect(int index, bool keep, RECT* out);
int bar_side();
void bar_position();
void bar_auto_hide(POINT cursor, double dt);
bool button_snap_point(POINT* point);
void cursor_to_buttons();

}  // namespace tovrane::script
