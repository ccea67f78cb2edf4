// Advancing the current framed menu once a frame: keys, pad, the key-release wait, mouse and
// wheel, thumb drag, key repeat, the pointer's shape, the key actions with their messages, the
// help balloon and message 17. Every message that may end the menu is followed by a look into
// the open-menu list; a menu that is gone is not touched again.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "app/shell_calls.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "gui/framed/framed_menu.h"
#include "gui/framed/framed_menu_state.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/base/pixel_round.h"
#include "gui/menu2/base/screen.h"
#include "gui/menu2/resources/standard_metrics.h"
#include "platform/input/keyboard.h"
#include "platform/windows/windows.h"

using namespace framed_menu;

namespace {

// Stored in menu.held_part between frames. PlacePointer tests held_part against a plain 0, so
// kNoPart must stay 0.
constexpr int kNoPart = 0, kUpPart = 1, kDownPart = 2, kThumbPart = 3;
constexpr UINT kKeypadEnter = tovrane::KeypadEnterVk;
// A stick has to pass this share of its extent to give a key. Half of it, 0.45, is the dead zone
// in StickKey.
constexpr double kStickRange = 0.9;

// The key table in the order it is scanned, each key with the key it acts as.
struct table_key_t {
  // In kKeyTable this is a virtual key that indexes the key state; in kPadButtons it is a button
  // index.
  UINT vk;
  UINT acts_as;
};
// The order is also the priority: ReadKeys takes the first entry that counts, so Up wins when Up
// and Down are held together.
constexpr table_key_t kKeyTable[] = {
    {VK_UP, VK_UP},         {VK_NUMPAD8, VK_UP},      {VK_DOWN, VK_DOWN},   {VK_NUMPAD2, VK_DOWN},
    {VK_LEFT, VK_LEFT},     {VK_NUMPAD4, VK_LEFT},    {VK_RIGHT, VK_RIGHT}, {VK_NUMPAD6, VK_RIGHT},
    {VK_PRIOR, VK_PRIOR},   {VK_NEXT, VK_NEXT},       {VK_RETURN, VK_RETURN}, {kKeypadEnter, kKeypadEnter},
    {VK_ESCAPE, VK_ESCAPE}, {VK_BACK, VK_BACK},       {VK_SPACE, VK_SPACE}};

// Pad buttons and the keys they give, each on the frame it is pressed.
constexpr table_key_t kPadButtons[] = {{0, VK_RETURN}, {3, VK_RETURN}, {1, VK_ESCAPE}, {2, VK_ESCAPE},
                                       {4, VK_PRIOR},  {6, VK_PRIOR},  {5, VK_NEXT},   {7, VK_NEXT}};

bool Down(const BYTE state) { return (state & 0x80) != 0; }

// These keys count on the frame they go down; the rest of the table counts as long as it is held
// and is paced by Repeat.
bool OneShot(const UINT vk) {
  return vk == VK_BACK || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE || vk == kKeypadEnter;
}

bool IsArrow(const UINT vk) { return vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT; }

struct frame_input_t {
  UINT key = 0;
  bool held_any = false;    // a key of the table or a mapped pad input is down
  bool arrow_made = false;  // up or down made by holding the mouse on a scroll arrow
};

// The stick beyond 0.9 of its range on its larger axis, as an arrow key; 0 otherwise.
UINT StickKey(const tovrane::DIApplication& in) {
  // Each side of an axis is measured against its own extent, so uneven ranges still reach 1 at
  // both ends. An extent of 0 gives 0 instead of a division by zero. With a maximum of 1000, 950
  // gives 0.95 and 400 falls into the dead zone.
  const auto share = [&in](const double v) {
    const double extent = v < 0 ? -static_cast<double>(in.axis_minimum) : in.axis_maximum;
    if (extent <= 0) return 0.0;
    const double s = v / extent;
    return std::abs(s) < kStickRange / 2 ? 0.0 : s;
  };
  const double x = share(in.pad.stick_x), y = share(in.pad.stick_y);
  // On a tie the horizontal axis wins: x and y both at 0.95 give VK_RIGHT.
  if (std::abs(x) >= std::abs(y)) {
    if (x > kStickRange) return VK_RIGHT;
    if (x < -kStickRange) return VK_LEFT;
  } else {
    if (y > kStickRange) return VK_DOWN;
    if (y < -kStickRange) return VK_UP;
  }
  return 0;
}

// The first source with a key wins: keyboard, then stick, then pad buttons. held_any goes on being
// gathered after a key is chosen, because the release wait in Run has to know of everything that
// is still down.
frame_input_t ReadKeys(const tovrane::DIApplication& in) {
  frame_input_t f;
  for (const table_key_t& k : kKeyTable) {
    const bool down = Down(in.keys[k.vk]);
    f.held_any = f.held_any || down;
    // A held Escape gives its key once, yet held_any stays true until it is let go.
    const bool counts = OneShot(k.vk) ? down && !Down(in.previous_keys[k.vk]) : down;
    if (counts && f.key == 0) f.key = k.acts_as;
  }
  if (!in.xinput && !in.pad_device) return f;
  const UINT stick = StickKey(in);
  f.held_any = f.held_any || stick != 0;
  if (f.key == 0) f.key = stick;
  for (const table_key_t& b : kPadButtons) {
    const bool down = Down(in.pad.joy.rgbButtons[b.vk]);
    f.held_any = f.held_any || down;
    // All mapped buttons work on the press alone, the paging ones too, so holding one does not
    // repeat the page.
    if (f.key == 0 && down && !Down(in.previous_pad.joy.rgbButtons[b.vk])) f.key = b.acts_as;
  }
  return f;
}

// Tests against the rectangles the last drawing left in the menu; where parts overlap, an arrow
// goes before the thumb.
int PartAt(const CMenu& menu, const POINT p) {
  if (menu2::RectContains(menu.up_arrow, p.x, p.y)) return kUpPart;
  if (menu2::RectContains(menu.down_arrow, p.x, p.y)) return kDownPart;
  if (menu2::RectContains(menu.thumb, p.x, p.y)) return kThumbPart;
  return kNoPart;
}

void CancelGlide() {
  tovrane::CursorGlideState& glide = tovrane::CursorGlide();
  glide.target_x = glide.target_y = -1;
  glide.current_x = glide.current_y = -1.0;
  glide.deviations = 0;
}

}  // namespace

// The steps of one advance; each answers false when the menu's frame has ended.
struct FramedMenuAdvance {
  CMenu& menu;
  // May be null. Then no keys are read, and Mouse and Wheel let the frame go on without input.
  tovrane::DIApplication* in;
  frame_input_t input;
  // INT_MIN means the pointer was not read this frame, as when the window is not active; DragThumb
  // tests for it.
  POINT pointer{INT_MIN, INT_MIN};
  bool over_part = false;

  bool Mouse();
  bool Wheel();
  bool DragThumb();
  UINT Repeat(double seconds);
  void PointerShape(UINT fired, bool from_keys);
  bool Act(UINT fired);
  void HelpBalloon();
  void Run(double seconds);

  // With kScrollKeys up and down go to the item just outside the visible part.
  int ScrollKeyTarget(const bool up) const {
    // With items 30 high, scroll 60 and 90 visible, up gives item 1 and down gives item 5. The
    // result can be -1 or n when nothing lies beyond that edge, so the step Act makes from it can
    // point past the list.
    const int n = static_cast<int>(menu.items.size());
    int i = 0;
    if (up) {
      while (i < n && menu.ItemTop(i) < menu.scroll) ++i;
      return i - 1;
    }
    while (i < n && menu.ItemTop(i) + menu.ItemHeight(i) <= menu.scroll + menu.VisibleHeight()) ++i;
    return i;
  }

  bool OverCurrentItem() const {
    RECT r{};
    return menu.GetItemRect(&r, -1) && menu2::RectContains(r, pointer.x, pointer.y);
  }
};

// Reads the pointer and turns clicks into keys, which then pass through Repeat and Act like typed
// ones. A key made here replaces the one from ReadKeys. When the window is not active, held_part
// keeps its value and the pointer stays unread.
bool FramedMenuAdvance::Mouse() {
  const HWND window = tovrane::ShellGlobals().MainWindow;
  if (!in || !window || GetActiveWindow() != window) return true;
  GetCursorPos(&pointer);
  ScreenToClient(window, &pointer);
  // Set, not added to, so wheel turns made under kNoInput do not pile up and scroll the menu
  // later.
  if (menu.flags & kNoInput) menu.wheel_accumulator = in->wheel_offset;
  else menu.wheel_accumulator += in->mouse_state.wheel;
  const int hit = PartAt(menu, pointer);
  over_part = hit != kNoPart;
  const BYTE left = in->mouse_state.buttons[0], right = in->mouse_state.buttons[1];
  // The part is noted on the press alone. Sliding onto an arrow or the thumb with the button
  // already down therefore starts nothing.
  if (Down(left) && !Down(in->previous_mouse.buttons[0]) && !menu.items.empty()) {
    menu.held_part = hit;
    // Keeps the grabbed spot under the pointer: thumb top 100 and pointer 112 give 12, which
    // DragThumb takes off again.
    if (hit == kThumbPart) menu.drag_offset = pointer.y - menu.thumb.top;
    if (hit == kNoPart) {
      if (OverCurrentItem()) {
        if (!(menu.GetItem(-1).flags & (kItemUnselectable | kItemUndecidable))) input.key = VK_RETURN;
      } else if ((menu.flags & (kClickOffDecides | kNoCursor)) && !(menu.flags & kInactive)) {
        // Index -1 tells the owner that the click was off the current item. A nonzero answer ends
        // this frame's input even if the menu is still open.
        const int answer = menu.CallCallback(kDecided, -1);
        if (!IsOpen(&menu) || answer != 0) return false;
      }
    }
  }
  if (!Down(left)) {
    // While the button stays down on the arrow it was pressed on, the key is made anew each frame
    // and Repeat paces it. Moving off the arrow stops it, and coming back resumes it.
    menu.held_part = kNoPart;
  } else if (menu.held_part == hit && (hit == kUpPart || hit == kDownPart)) {
    input.key = hit == kUpPart ? VK_UP : VK_DOWN;
    input.arrow_made = true;
  }
  if (Down(right) && !Down(in->previous_mouse.buttons[1])) input.key = VK_ESCAPE;
  return true;
}

// "Without a wheel" the notch, threshold and offset are 0: then there is no wheel input at all.
bool FramedMenuAdvance::Wheel() {
  if (!in || !tovrane::Settings().WheelEnable || in->wheel_threshold <= 0 || in->wheel_notch <= 0) return true;
  const std::int32_t accumulated = menu.wheel_accumulator, threshold = in->wheel_threshold;
  if (accumulated >= -threshold && accumulated <= threshold) return true;
  // Rounds to whole notches, at least one. With notch 120 and threshold 60, an accumulated 240
  // gives (240 + 60) / 120 = 2, and the positive sign makes it -2, towards the top of the list.
  int steps = std::max(1, (std::abs(accumulated) + threshold) / in->wheel_notch);
  if (accumulated > threshold) steps = -steps;
  // Starts again on the far side of zero, so another step the same way needs more travel than a
  // step back.
  menu.wheel_accumulator = accumulated > threshold ? -in->wheel_offset : in->wheel_offset;
  const int answer = menu.CallCallback(kWheel, steps);
  if (!IsOpen(&menu)) return false;
  // An answer of 0 leaves the scrolling to the menu. The value may now be out of range; DragThumb,
  // the next step in Run, clamps it.
  if (answer == 0) {
    menu.scroll += steps * menu.item_height;
    menu.flags |= kMovedByKeys;
  }
  return true;
}

// Clamps first even when nothing is dragged, since Wheel relies on it. The rest runs while the
// thumb is held and the content is taller than the view.
bool FramedMenuAdvance::DragThumb() {
  menu.ClampScroll();
  const int visible = menu.VisibleHeight();
  if (menu.held_part != kThumbPart || pointer.y == INT_MIN || visible <= 0 || menu.content_height <= visible)
    return true;
  const float s = static_cast<float>(menu.item_height) / 30.0f;
  const double along = menu2::RoundAway(menu2::GetStandardMetrics().bar_along * s);
  // Undoes the thumb position of DrawScrollParts, so margin and scale must match there. With
  // client top 100, no margin, pointer 162 and drag offset 12 the thumb is 50 down; for 200
  // visible of 800 that is scroll 200.
  const double thumb_top = pointer.y - menu.drag_offset - along - menu.client_rect.top;
  double position = thumb_top * menu.content_height / visible;
  // Snaps to whole items: 200 with items 30 high becomes 210.
  if (!(menu.flags & kFreeScroll) && menu.item_height > 0)
    position = std::round(position / menu.item_height) * menu.item_height;
  menu.scroll = static_cast<std::int32_t>(std::lround(position));
  menu.ClampScroll();
  // The current item follows into view.
  const int n = static_cast<int>(menu.items.size());
  // Moves to the nearest item that fits. With items 30 high and scroll 210, current item 2 becomes
  // 7; with scroll 0 and 200 visible, item 9 becomes 5.
  int target = menu.current;
  if (menu.ItemTop(target) < menu.scroll) {
    while (target + 1 < n && menu.ItemTop(target) < menu.scroll) ++target;
  } else {
    while (target > 0 && menu.ItemTop(target) + menu.ItemHeight(target) > menu.scroll + visible) --target;
  }
  if (target != menu.current) {
    menu.MoveCursor(target - menu.current);
    if (!IsOpen(&menu)) return false;
  }
  return true;
}

// A new key fires at once and loads the delay; the same key on later frames fires when the timer
// runs out. Return and keypad Enter are never treated as repeats. Timer and last key sit in the
// shared state, not in the menu.
UINT FramedMenuAdvance::Repeat(const double seconds) {
  state_t& state = State();
  UINT fired = input.key;
  if (input.key != 0) {
    const bool repeating = static_cast<std::int32_t>(input.key) == state.last_key && input.key != VK_RETURN &&
                           input.key != kKeypadEnter;
    if (!repeating) {
      state.repeat_timer = in ? in->repeat_delay : 0.0;
    } else if ((state.repeat_timer -= seconds) <= 0.0) {
      const double interval = in ? in->repeat_interval : 0.0;
      // A long frame fires once and skips the missed repeats: timer 0.02, frame 0.25 and interval
      // 0.1 leave 0.07. Without the test an interval of 0 would loop forever; with it the key
      // fires every frame.
      if (interval > 0.0)
        while (state.repeat_timer <= 0.0) state.repeat_timer += interval;
    } else {
      fired = 0;
    }
  }
  // Stored for 0 as well, so a key let go and pressed again fires at once.
  state.last_key = static_cast<std::int32_t>(input.key);
  state.frame_key = static_cast<std::int32_t>(fired);
  return fired;
}

void FramedMenuAdvance::PointerShape(const UINT fired, const bool from_keys) {
  tovrane::SetCursorShape(from_keys ? 0 : (over_part || OverCurrentItem()) ? 2 : 1);
  // The request set here is carried out by PlacePointer during drawing. In the other case a fired
  // key stops a glide under way, so that the two do not compete for the pointer.
  if ((menu.flags & (kPointerJumps | kMovedByKeys)) && menu.held_part == kNoPart) {
    if (IsArrow(fired)) menu.flags |= kPlacePointer;
  } else if (fired != 0) {
    CancelGlide();
  }
}

// Sends the message for the fired key and makes the default move if the owner answers 0. Returns
// false once the menu is gone. The index is taken before any message, so a second message names
// the same item.
bool FramedMenuAdvance::Act(const UINT fired) {
  const int index = menu.current;
  // Whole items per page: 200 visible with items 30 high gives 6.
  const int page = menu.item_height > 0 ? menu.VisibleHeight() / menu.item_height : 0;
  const auto tell = [this](const int message, const std::intptr_t argument, int& answer) {
    answer = menu.CallCallback(message, argument);
    return IsOpen(&menu);
  };
  int answer = 0;
  switch (fired) {
    case VK_BACK:
    case VK_ESCAPE:
    case VK_SPACE:
      if (!(menu.flags & kInactive)) return tell(kCancelled, index, answer);
      return true;
    case VK_RETURN:
    case kKeypadEnter:
      if (index < 0 || index >= static_cast<int>(menu.items.size()) || (menu.flags & kInactive)) return true;
      if (menu.GetItem(-1).flags & (kItemUnselectable | kItemUndecidable)) return true;
      return tell(kDecided, index, answer);
    case VK_PRIOR:
    case VK_NEXT: {
      if (!tell(fired == VK_PRIOR ? kPageUp : kPageDown, index, answer)) return false;
      if (answer == 0) menu.MoveOrScroll(fired == VK_PRIOR ? -page : page);
      return IsOpen(&menu);
    }
    case VK_LEFT: return tell(kLeft, index, answer);
    case VK_RIGHT: return tell(kRight, index, answer);
    case VK_UP:
    case VK_DOWN: {
      const bool up = fired == VK_UP;
      // A scroll arrow sends its own message first. If that is answered with 0, the plain up or
      // down message follows, so the owner can stop the step at either one.
      if (input.arrow_made) {
        if (!tell(up ? kArrowUp : kArrowDown, index, answer)) return false;
        if (answer != 0) return true;
      }
      if (!tell(up ? kUp : kDown, index, answer)) return false;
      if (answer != 0) return true;
      int step = up ? -1 : 1;
      // ScrollKeyTarget gives an index, while MoveOrScroll takes a step: target 5 from item 3 is a
      // step of 2.
      if (menu.flags & kScrollKeys) step = ScrollKeyTarget(up) - menu.current;
      menu.MoveOrScroll(step);
      return IsOpen(&menu);
    }
    default: return true;
  }
}

void FramedMenuAdvance::HelpBalloon() {
  state_t& state = State();
  if (!tovrane::Settings().BalloonEnable || (menu.flags & kNoBalloon)) {
    state.balloon.reset();
    return;
  }
  const RECT& client = menu.client_rect;
  // A balloon already showing is left as it is; a new one waits for the countdown and a client
  // area that is not empty.
  if (state.balloon || state.balloon_countdown > 0.0 || client.right <= client.left || client.bottom <= client.top)
    return;
  if (menu.current < 0 || menu.current >= static_cast<int>(menu.items.size())) return;
  const CMenu::Item& item = menu.GetItem(-1);
  if (!item.help || item.help->empty()) return;
  const menu2::divisor_holder_t divisor(true);
  // From list to client coordinates: client top 100, item top 90 and scroll 60 give 130.
  const int anchor_y = client.top + menu.ItemTop(menu.current) - menu.scroll;
  state.balloon.reset(CBalloon::Create((client.left + client.right) / 2, anchor_y, item.help->c_str(), nullptr, 0));
}

void FramedMenuAdvance::Run(const double seconds) {
  state_t& state = State();
  if (in) input = ReadKeys(*in);
  // Taken before Mouse, so a key made by a click does not count as keyboard or pad use for the
  // pointer's shape.
  const bool from_keys = input.key != 0;
  if (input.key == VK_UP || input.key == VK_DOWN) menu.flags |= kMovedByKeys;
  // Until everything is let go, the frame ends here, mouse and wheel included. A Return held over
  // from before keeps the wait going although it gives no key.
  if (!input.held_any) state.key_release_wait = false;
  else if (state.key_release_wait) return;
  if (!Mouse() || !Wheel() || !DragThumb()) return;
  const UINT fired = Repeat(seconds);
  PointerShape(fired, from_keys);
  if (!Act(fired)) return;
  HelpBalloon();
  // Holds the frame time while kAfterInput is sent. An answer of 0 clears it again; any other
  // answer leaves it in place.
  menu.last_frame_time = seconds;
  if (menu.CallCallback(kAfterInput, menu.current) == 0 && IsOpen(&menu)) menu.last_frame_time = 0.0;
}

void CMenu::AdvanceCurrent(const double seconds) {
  state_t& state = State();
  state.balloon_countdown = std::max(0.0, state.balloon_countdown - seconds * 1000.0);
  state.blink_clock += seconds;
  // DrawInOrder passes over menus marked kDrawn, so this has to run before each frame's drawing or
  // they would be left out.
  for (CMenu* const menu : state.open) menu->flags &= ~kDrawn;
  CMenu* const menu = state.current;
  if (!menu || (menu->flags & kIdle)) {
    state.balloon.reset();  // its menu is gone or hidden
    return;
  }
  FramedMenuAdvance advance{*menu, tovrane::DIApplication::Instance(), {}};
  advance.Run(seconds);
}
