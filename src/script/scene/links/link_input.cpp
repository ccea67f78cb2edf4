// The script process's window messages: the wheel turned into Up and Down presses, and in link
// mode the hover under the pointer, the arrow keys' move to the best link in their direction,
// the decision and the cancel. `CScriptProcess::message` is defined here.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"
#include "script/protocol/script_process.h"
#include "script/scene/links/link_steps.h"
#include "script/scene/links/links.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_runner.h"
#include "script/state/message_typing.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "tlib/rounding.h"

namespace tovrane::script {

namespace {

constexpr WPARAM kLinkVkReturn = 0x0D, kLinkVkEscape = 0x1B, kLinkVkSpace = 0x20;
constexpr WPARAM kLinkVkLeft = 0x25, kLinkVkUp = 0x26, kLinkVkRight = 0x27, kLinkVkDown = 0x28;
constexpr std::int32_t kWheelNotch = 120;
constexpr LPARAM kRepeatBit = 0x40000000;
constexpr double kHintShowSeconds = 2.0;
constexpr double kHintFadeSeconds = 1.0;

// Points as 64-bit integers: the pointer of an inactive window is -2147483648, and differences
// and squares of such points overflow 32 bits.
struct Point {
  std::int64_t x = 0, y = 0;
};

Point Truncated(const float x, const float y) { return {saturate_to_int32(x), saturate_to_int32(y)}; }

std::int64_t SquaredDistance(const Point a, const Point b) {
  const std::int64_t dx = a.x - b.x, dy = a.y - b.y;
  // At most 2 x (2^32)^2 would not fit: the sum saturates (no hit rectangle reaches that far).
  const double d2 = static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * static_cast<double>(dy);
  return d2 >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(d2);
}

// The pointer in the main window's client coordinates; far outside while the window is inactive.
Point Pointer() {
  const HWND main = ShellGlobals().MainWindow;
  if (GetActiveWindow() != main) return {INT32_MIN, INT32_MIN};
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(main, &point);
  return {point.x, point.y};
}

bool ValidLink(const StorySceneState& s, const std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < s.link_list.size();
}

// The links take input: link mode, no message being typed, and input allowed unless `hover`.
bool Listening(const StorySceneState& s, const bool hover) {
  return s.link_mode != 0 && !message_typing() && (hover || s.flags.DisableInput != 1);
}

void PostKey(const HWND window, const WPARAM key) { PostMessageW(window, WM_KEYDOWN, key, 0); }

void Wheel(const HWND window, const WPARAM wparam) {
  StorySceneState& s = scene_state();
  s.wheel_rest += GET_WHEEL_DELTA_WPARAM(wparam);
  if (s.wheel_rest <= -kWheelNotch) {
    PostKey(window, kLinkVkDown);
    s.wheel_rest = -(-s.wheel_rest % kWheelNotch);
  }
  if (s.wheel_rest >= kWheelNotch) {
    PostKey(window, kLinkVkUp);
    s.wheel_rest %= kWheelNotch;
  }
}

// The link under the point: of the sprites whose bounds hold it, the one whose position is
// nearest; a layer holding it takes the link at once; the last taken wins. -1 when none.
std::int32_t LinkUnder(const StorySceneState& s, const Point point) {
  std::int32_t choice = -1;
  std::int64_t nearest = INT32_MAX;
  for (std::size_t i = 0; i < s.link_list.size(); ++i) {
    const std::u16string& name = s.link_list[i].name;
    if (const SceneObject* object = find_sprite(name)) {
      const CSprite& sprite = *object->sprite;
      RECT bounds{};
      sprite.get_bounds(&bounds);
      if (point.x < bounds.left || point.x >= bounds.right || point.y < bounds.top || point.y >= bounds.bottom) continue;
      const std::int64_t d2 = SquaredDistance(point, Truncated(sprite.position.x, sprite.position.y));
      if (d2 >= nearest) continue;
      nearest = d2;
      choice = static_cast<std::int32_t>(i);
    } else if (const SceneObject* object = find_layer(name)) {
      const CLayer& layer = *object->layer;
      const Point corner = Truncated(layer.position[0] - layer.pivot[0], layer.position[1] - layer.pivot[1]);
      const Point size = Truncated(2.0f * layer.pivot[0], 2.0f * layer.pivot[1]);
      if (point.x >= corner.x && point.x < corner.x + size.x && point.y >= corner.y && point.y < corner.y + size.y)
        choice = static_cast<std::int32_t>(i);
    }
  }
  return choice;
}

// The hints beside the links (sprites named "_" and the link's name): the selected link's hint
// goes at once; the others show and fade out 2 s after the pointer rests.
void UpdateHints(const StorySceneState& s) {
  const std::u16string* selected =
      ValidLink(s, s.link_selected) ? &s.link_list[static_cast<std::size_t>(s.link_selected)].name : nullptr;
  for (SceneObject& object : scene_object_list()) {
    if (!object.sprite || object.name.empty() || object.name[0] != u'_') continue;
    CSprite& hint = *object.sprite;
    if (selected && lstrcmpiW(object.name.c_str() + 1, selected->c_str()) == 0) {
      hint.colour &= 0x00FFFFFFu;
      continue;
    }
    hint.colour |= 0xFF000000u;
    std::vector<TweenItem> items;
    items.push_back(tween_make_int(7, 0, kHintShowSeconds));
    items.push_back(tween_make_int(TWEEN_ALPHA, 0, kHintFadeSeconds));
    attach_tween_items(hint, items, 0);
  }
}

void Hover(StorySceneState& s) {
  SetCursorShape(kCursorNormal);
  if (!Listening(s, true)) return;
  const std::int32_t choice = s.link_list.empty() ? -1 : LinkUnder(s, Pointer());
  const bool selected = ValidLink(s, s.link_selected);
  const auto group = [&s](const std::int32_t index) { return s.link_list[static_cast<std::size_t>(index)].group; };
  if (selected && choice != s.link_selected && (choice == -1 || group(choice) != group(s.link_selected)))
    leave_link();
  if (choice != -1) {
    if (!selected || group(choice) != group(s.link_selected)) hover_link(choice);
    SetCursorShape(kCursorPointing);
  }
  s.link_selected = choice;
  UpdateHints(s);
}

// A link's object as a point: a sprite's position, else a layer's; none without an object.
std::optional<Point> LinkPoint(const LinkEntry& link) {
  if (const SceneObject* object = find_sprite(link.name))
    return Truncated(object->sprite->position.x, object->sprite->position.y);
  if (const SceneObject* object = find_layer(link.name))
    return Truncated(object->layer->position[0], object->layer->position[1]);
  return std::nullopt;
}

// The arrow keys: the cheapest link lying strictly in the key's direction from the selected
// sprite (or the pointer), where the cost (1.01 - c^2) x d^2 favours links straight ahead; with
// nothing selected and nothing that way, the nearest. The pointer goes there; the hover follows
// with the next mouse move.
void Arrow(const StorySceneState& s, const WPARAM key) {
  Point from = Pointer();
  const bool selected = ValidLink(s, s.link_selected);
  if (selected) {
    if (const SceneObject* object = find_sprite(s.link_list[static_cast<std::size_t>(s.link_selected)].name))
      from = Truncated(object->sprite->position.x, object->sprite->position.y);
  }
  const int axis_x = key == kLinkVkLeft ? -1 : key == kLinkVkRight ? 1 : 0;
  const int axis_y = key == kLinkVkUp ? -1 : key == kLinkVkDown ? 1 : 0;
  std::optional<Point> best, nearest;
  double best_cost = 0.0;
  std::int64_t nearest_d2 = 0;
  for (std::size_t i = 0; i < s.link_list.size(); ++i) {
    const std::optional<Point> point = LinkPoint(s.link_list[i]);
    if (!point) continue;
    const std::int64_t d2 = SquaredDistance(*point, from);
    if (!nearest || d2 < nearest_d2) {
      nearest = point;
      nearest_d2 = d2;
    }
    if (selected && static_cast<std::int32_t>(i) == s.link_selected) continue;
    const std::int64_t dx = point->x - from.x, dy = point->y - from.y;
    const std::int64_t along = axis_x != 0 ? dx * axis_x : dy * axis_y;
    if (along <= 0) continue;
    const double length2 = static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * static_cast<double>(dy);
    const double c = static_cast<double>(along) / std::sqrt(length2);
    const double cost = (1.01 - c * c) * length2;
    if (!best || cost < best_cost) {
      best = point;
      best_cost = cost;
    }
  }
  if (!best && !selected) best = nearest;
  if (!best) return;
  POINT target{static_cast<LONG>(best->x), static_cast<LONG>(best->y)};
  ClientToScreen(ShellGlobals().MainWindow, &target);
  SetCursorPos(target.x, target.y);
  reset_link_glide(0);
  SetCursorShape(kCursorPointing);
}

void Cancel() {
  decide_link(-1);
  --scene_waits().link_hold;
}

int KeyDown(StorySceneState& s, const WPARAM key, const LPARAM lparam) {
  if (s.flags.DisableInput == 1) return 0;
  const bool listening = Listening(s, false);
  const bool repeat = (lparam & kRepeatBit) != 0;
  switch (key) {
    case kLinkVkReturn:
      if (listening && !repeat && ValidLink(s, s.link_selected)) decide_link(s.link_selected);
      return 0;
    case kLinkVkEscape:
    case kLinkVkSpace:
      if (listening && !repeat && s.link_cancel_ok && !s.link_cancel_held) Cancel();
      return 0;
    case kLinkVkLeft:
    case kLinkVkUp:
    case kLinkVkRight:
    case kLinkVkDown:
      if (listening && !s.link_list.empty()) Arrow(s, key);
      return 0;
    default:
      return 1;
  }
}

}  // namespace

int link_input_message(const HWND window, const UINT message, const WPARAM wparam, const LPARAM lparam) {
  if (ShellState().dialog_box_mode != 0) return 1;
  StorySceneState& s = scene_state();
  switch (message) {
    case WM_MOUSEWHEEL:
      Wheel(window, wparam);
      return 0;
    case WM_MOUSEMOVE:
      Hover(s);
      return 0;
    case WM_LBUTTONDOWN:
      if (Listening(s, false) && ValidLink(s, s.link_selected)) decide_link(s.link_selected);
      return 0;
    case WM_RBUTTONDOWN:
      if (Listening(s, false) && s.link_cancel_ok) Cancel();
      return 0;
    case WM_KEYDOWN:
      return KeyDown(s, wparam, lparam);
    default:
      return 1;
  }
}

int CScriptProcess::message(const HWND window, const UINT message, const WPARAM wparam, const LPARAM lparam) {
  return link_input_message(window, message, wparam, lparam);
}

}  // namespace tovrane::script
