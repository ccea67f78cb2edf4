// The registry's key, button and stick table.
#include "gui/menu2/widgets/input_keys.h"

#include <cmath>
#include <numbers>

#include "platform/input/keyboard.h"

namespace menu2 {
namespace {

// Turns one snapshot of keyboard, mouse and pad into a modifier word and an array of menu inputs
// that are down. Keys and buttons pass through one test of the state byte's high bit, while the
// stick is first reduced to a single direction and then counts like an arrow key. Opposites are
// cancelled last, once every source has been merged. Nothing is remembered between calls, so
// presses and repeats are not told apart here.
bool IsDown(const BYTE state) { return (state & 0x80) != 0; }

bool KeyDown(const tovrane::DIApplication& in, const UINT vk) { return IsDown(in.keys[vk]); }

bool PadDown(const tovrane::DIApplication& in, const int button) { return IsDown(in.pad.joy.rgbButtons[button]); }

bool ShiftDown(const tovrane::DIApplication& in) { return KeyDown(in, VK_LSHIFT) || KeyDown(in, VK_RSHIFT); }

constexpr int kMouseX1 = 3;
constexpr int kMouseX2 = 4;

// The pairs of opposites, as ids.
constexpr int kOpposites[][2] = {{Left, Right}, {Up, Down}, {Decide, Cancel}, {PageUp, PageDown},
                                 {PageLeft, PageRight}, {Top, Bottom}, {Leftmost, Rightmost},
                                 {PrevWidget, NextWidget}, {PointerLeft, PointerRight}};

}  // namespace

std::uint32_t ModifierWord(const tovrane::DIApplication& in) {
  std::uint32_t word = 0;
  if (ShiftDown(in)) word |= kShiftDown;
  if (KeyDown(in, VK_LCONTROL) || KeyDown(in, VK_RCONTROL)) word |= kCtrlDown;
  if (KeyDown(in, VK_LMENU) || KeyDown(in, VK_RMENU)) word |= kAltDown;
  if (IsDown(in.mouse_state.buttons[0])) word |= kPrimaryButtonDown;
  if (IsDown(in.mouse_state.buttons[1])) word |= kSecondaryButtonDown;
  if (IsDown(in.mouse_state.buttons[2])) word |= kMiddleButtonDown;
  return word;
}

Input_ID StickDirection(const tovrane::DIApplication& in) {
  const double x = in.pad.stick_x, y = in.pad.stick_y;
  // Each side of an axis is scaled by its own limit: with a minimum of -1000, x = -600 gives -0.6.
  const double x_range = x < 0 ? -static_cast<double>(in.axis_minimum) : in.axis_maximum;
  const double y_range = y < 0 ? -static_cast<double>(in.axis_minimum) : in.axis_maximum;
  // Keeps a missing axis range from being divided by.
  if (x_range <= 0 || y_range <= 0) return None;
  const double sx = x / x_range, sy = y / y_range;
  // The dead zone is a circle, not a square: 0.4 on both axes has length 0.57 and counts, though
  // neither axis reaches half.
  if (std::sqrt(sx * sx + sy * sy) < 0.5) return None;
  constexpr double pi = std::numbers::pi;
  double a = std::atan2(sy, sx);
  // Brings atan2's negative angles into 0 to 2 pi so the quarter tests can run upwards. A stick at
  // (0, -1) gives -pi/2, becomes 3 pi/2 and reads as Up; positive y is Down.
  if (a < 0) a += 2 * pi;
  if (a >= pi / 4 && a < 3 * pi / 4) return Down;
  if (a >= 3 * pi / 4 && a < 5 * pi / 4) return Left;
  if (a >= 5 * pi / 4 && a < 7 * pi / 4) return Up;
  // The quarter around angle 0 is split between both ends of the range, so it is what the other
  // tests leave over.
  return Right;
}

down_flags_t DownFlags(const tovrane::DIApplication& in) {
  const bool shift = ShiftDown(in);
  const Input_ID stick = StickDirection(in);
  // Starts all false, so ids that are not set below, such as the scroll and wheel ones, stay up.
  down_flags_t d{};
  auto set = [&d](const int id, const bool down) { d[static_cast<std::size_t>(id - 1)] = down; };
  set(Up, KeyDown(in, VK_UP) || KeyDown(in, VK_NUMPAD8) || stick == Up);
  set(Down, KeyDown(in, VK_DOWN) || KeyDown(in, VK_NUMPAD2) || stick == Down);
  set(Left, KeyDown(in, VK_LEFT) || KeyDown(in, VK_NUMPAD4) || stick == Left);
  set(Right, KeyDown(in, VK_RIGHT) || KeyDown(in, VK_NUMPAD6) || stick == Right);
  set(PageUp, (KeyDown(in, VK_PRIOR) && !shift) || PadDown(in, 4) || IsDown(in.mouse_state.buttons[kMouseX2]));
  set(PageDown, (KeyDown(in, VK_NEXT) && !shift) || PadDown(in, 5) || IsDown(in.mouse_state.buttons[kMouseX1]));
  set(PageLeft, KeyDown(in, VK_PRIOR) && shift);
  set(PageRight, KeyDown(in, VK_NEXT) && shift);
  set(Top, KeyDown(in, VK_HOME) && !shift);
  set(Bottom, KeyDown(in, VK_END) && !shift);
  set(Leftmost, KeyDown(in, VK_HOME) && shift);
  set(Rightmost, KeyDown(in, VK_END) && shift);
  set(PrevWidget, (KeyDown(in, VK_TAB) && shift) || PadDown(in, 6));
  set(NextWidget, (KeyDown(in, VK_TAB) && !shift) || PadDown(in, 7));
  set(Decide, KeyDown(in, VK_RETURN) || KeyDown(in, tovrane::KeypadEnterVk) || PadDown(in, 0) || PadDown(in, 3));
  set(Cancel, KeyDown(in, VK_ESCAPE) || KeyDown(in, VK_BACK) || KeyDown(in, VK_SPACE) || PadDown(in, 1) ||
                  PadDown(in, 2));
  set(PointerLeft, IsDown(in.mouse_state.buttons[0]));
  set(PointerRight, IsDown(in.mouse_state.buttons[1]));
  // Must run after all the sets, since opposites can come from different devices: the Up key with
  // the stick held down leaves neither.
  for (const auto& pair : kOpposites) {
    bool& a = d[static_cast<std::size_t>(pair[0] - 1)];
    bool& b = d[static_cast<std::size_t>(pair[1] - 1)];
    if (a && b) a = b = false;
  }
  return d;
}

}  // namespace menu2
