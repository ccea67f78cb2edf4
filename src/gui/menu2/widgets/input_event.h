// Menu input: the input identifiers, one input event as the widget registry delivers it, the
// event's flag bits and the state word of one event's delivery.
#pragma once

#include <cstdint>

namespace menu2 {

// Ids above 20 are pointer events.
enum Input_ID : std::int32_t {
  None = 0,
  Up = 1,
  Down = 2,
  Left = 3,
  Right = 4,
  ScrollUp = 5,
  ScrollDown = 6,
  ScrollLeft = 7,
  ScrollRight = 8,
  PageUp = 9,
  PageDown = 10,
  PageLeft = 11,
  PageRight = 12,
  Top = 13,
  Bottom = 14,
  Leftmost = 15,
  Rightmost = 16,
  PrevWidget = 17,
  NextWidget = 18,
  Decide = 19,
  Cancel = 20,
  PointerLeft = 21,
  PointerRight = 22,
  WheelUp = 23,
  WheelDown = 24,
  PointerMove = 25,
};

inline constexpr int kInputIdCount = 25;

// The position of an event while the main window is not the active window.
inline constexpr std::int32_t kNoPointer = INT32_MIN;

struct input_event_t {
  std::int32_t id;
  std::uint32_t flags;
  std::int32_t x, y;
};

// Event flags: the low 16 bits are the modifier and button word.
inline constexpr std::uint32_t kShiftDown = 0x1;
inline constexpr std::uint32_t kCtrlDown = 0x2;
inline constexpr std::uint32_t kAltDown = 0x4;
inline constexpr std::uint32_t kPrimaryButtonDown = 0x8;
inline constexpr std::uint32_t kSecondaryButtonDown = 0x10;
inline constexpr std::uint32_t kMiddleButtonDown = 0x20;
inline constexpr std::uint32_t kEventPress = 0x10000;    // the id went down
inline constexpr std::uint32_t kEventRepeat = 0x30000;   // auto-repeat of a held id (press bit included)
inline constexpr std::uint32_t kEventRepeatBit = 0x20000;
inline constexpr std::uint32_t kEventUnmoved = 0x40000;  // a pointer event although the pointer did not move

// State word bits of one event's delivery.
inline constexpr std::uint32_t kStateTaken = 0x1;          // no later widget receives the event
inline constexpr std::uint32_t kStatePointerTaken = 0x2;   // a menu above took the pointer
inline constexpr std::uint32_t kStateDeliveredAbove = 0x4; // a widget above has received the event
inline constexpr std::uint32_t kStatePointerOver = 0x8;    // the pointer is over the returning widget

}  // namespace menu2
