// The title's keyboard cursor: its frames, the neighbour search and the keys.
#include "frontend/title/title_cursor.h"

#include <algorithm>
#include <limits>

#include "app/cursor_glide.h"
#include "device/input/hover_refresh.h"
#include "frontend/title/title_items.h"
#include "platform/input/keyboard.h"
#include "platform/windows/windows.h"

namespace tovrane::frontend {
namespace {

// Strictly on the side of the direction from the point, by the frame's centre.
bool OnSide(const int direction, const CursorFrame& frame, const std::int64_t x, const std::int64_t y) {
  // Screen y grows downward, so up means a smaller y. A frame whose centre is level with the point
  // on this axis is on neither side.
  switch (direction) {
    case CCursor::kLeft: return frame.cx < x;
    case CCursor::kUp: return frame.cy < y;
    case CCursor::kRight: return frame.cx > x;
    default: return frame.cy > y;
  }
}

// The extents across the direction overlap (their edges included).
bool Beside(const int direction, const RECT& a, const RECT& b) {
  // A move to the left or right compares the vertical extents, a move up or down the horizontal
  // ones. Frames in rows 0 to 40 and 40 to 80 touch and so count as beside each other.
  if (direction == CCursor::kLeft || direction == CCursor::kRight) return a.top <= b.bottom && b.top <= a.bottom;
  return a.left <= b.right && b.left <= a.right;
}

// Squared distances: in integers, exact (a sum past 64 bits stands at the largest value), and in
// single precision.
std::uint64_t SquaredDistance(const std::int64_t x0, const std::int64_t y0, const std::int64_t x1,
                              const std::int64_t y1) {
  // Subtracting the smaller from the larger keeps the difference positive before it becomes
  // unsigned. Between 32-bit coordinates it is below 2^32, so each square fits in 64 bits and only
  // the sum can overflow.
  const std::uint64_t dx = static_cast<std::uint64_t>(x1 > x0 ? x1 - x0 : x0 - x1);
  const std::uint64_t dy = static_cast<std::uint64_t>(y1 > y0 ? y1 - y0 : y0 - y1);
  std::uint64_t sum = 0;
  if (__builtin_add_overflow(dx * dx, dy * dy, &sum)) return std::numeric_limits<std::uint64_t>::max();
  return sum;
}
float SquaredDistanceFloat(const std::int64_t x0, const std::int64_t y0, const std::int64_t x1, const std::int64_t y1) {
  // The subtraction is done in 64-bit integers and rounded only afterwards. Distances that differ
  // slightly can become equal in single precision, and then the earlier frame wins.
  const float dx = static_cast<float>(x1 - x0), dy = static_cast<float>(y1 - y0);
  return dx * dx + dy * dy;
}

// The first index with the strictly smallest distance among those `eligible` admits.
template <typename Distance, typename Eligible>
std::optional<std::size_t> Nearest(const std::size_t count, const Eligible& eligible, const Distance& distance) {
  std::optional<std::size_t> best;
  decltype(distance(std::size_t{0})) best_distance{};
  for (std::size_t j = 0; j < count; ++j) {
    if (!eligible(j)) continue;
    const auto d = distance(j);
    // `best` also tells whether best_distance holds a real distance yet, so the first eligible
    // index is taken whatever its distance is.
    if (!best || d < best_distance) {
      best = j;
      best_distance = d;
    }
  }
  return best;
}

// Posted and not sent: on_key returns before the click is handled, and the two messages keep their
// order. They carry the point 0,0, so the place of the click has to come from the real pointer.
void PostClick(const HWND window, const UINT down, const UINT up) {
  PostMessageW(window, down, 0, 0);
  PostMessageW(window, up, 0, 0);
}

}  // namespace

void CCursor::add_frame(const RECT& rect, const std::int32_t hot_key) {
  CursorFrame frame;
  frame.rect = rect;
  // The sum is made in 64 bits so that two large edges cannot overflow. Edges 10 and 25 give 17.
  frame.cx = static_cast<std::int32_t>((std::int64_t{rect.left} + rect.right) / 2);
  frame.cy = static_cast<std::int32_t>((std::int64_t{rect.top} + rect.bottom) / 2);
  frame.hot_key = hot_key;
  frames.push_back(frame);
}

std::optional<RECT> CCursor::frame_rect(const std::size_t n) const {
  if (n >= frames.size()) return std::nullopt;
  return frames[n].rect;
}

// Prefers a frame in the same row or column to a closer diagonal one. Going right from centre
// 50,20 in rows 0 to 40, a frame at 250,20 in those rows (distance 40000) beats one at 100,70 in
// rows 50 to 90 (distance 5000), because the second is not beside the start.
std::int32_t CCursor::neighbour(const std::size_t i, const int direction) const {
  const CursorFrame& from = frames[i];
  const auto centre = [&](const std::size_t j) {
    return SquaredDistance(from.cx, from.cy, frames[j].cx, frames[j].cy);
  };
  const auto on_side = [&](const std::size_t j) { return j != i && OnSide(direction, frames[j], from.cx, from.cy); };
  std::optional<std::size_t> found = Nearest(
      frames.size(), [&](const std::size_t j) { return on_side(j) && Beside(direction, from.rect, frames[j].rect); },
      centre);
  if (!found) {
    found = Nearest(frames.size(), on_side, [&](const std::size_t j) {
      return SquaredDistanceFloat(from.cx, from.cy, frames[j].cx, frames[j].cy);
    });
  }
  // A frame with nothing on that side is its own neighbour, so the key still counts as handled and
  // the pointer stays in that frame.
  return static_cast<std::int32_t>(found.value_or(i));
}

// Needs all frames to be present, so it has to run again after add_frame; a new frame's neighbours
// are out of range until then.
void CCursor::compute_neighbours() {
  for (std::size_t i = 0; i < frames.size(); ++i)
    for (int direction = 0; direction < 4; ++direction) frames[i].neighbours[direction] = neighbour(i, direction);
}

// Used when no frame holds the pointer or when the holder has no valid neighbour.
std::optional<std::size_t> CCursor::target_from_pointer(const POINT pointer, const int direction) const {
  const std::optional<std::size_t> beside = Nearest(
      frames.size(),
      [&](const std::size_t j) {
        return !title_rect_contains(frames[j].rect, pointer.x, pointer.y) &&
               OnSide(direction, frames[j], pointer.x, pointer.y);
      },
      [&](const std::size_t j) { return SquaredDistance(pointer.x, pointer.y, frames[j].cx, frames[j].cy); });
  if (beside) return beside;
  // With no frame on that side, the nearest one anywhere is taken, so the result is empty only
  // when there are no frames.
  return Nearest(
      frames.size(), [](std::size_t) { return true; },
      [&](const std::size_t j) { return SquaredDistanceFloat(pointer.x, pointer.y, frames[j].cx, frames[j].cy); });
}

bool CCursor::on_key(const HWND window, const POINT pointer, const std::int32_t key) {
  if (frames.empty()) return false;
  // Frames without a hot key store 0, so a key of 0 would match the first of them.
  if (key != 0) {
    const auto hot = std::find_if(frames.begin(), frames.end(), [&](const CursorFrame& f) { return f.hot_key == key; });
    if (hot != frames.end()) {
      // The pointer must move before the click is posted, since the click itself carries no
      // position.
      move_pointer_to_frame(window, hot->rect);
      PostClick(window, WM_LBUTTONDOWN, WM_LBUTTONUP);
      return true;
    }
  }
  // The index of the key in `keys` is its role, so the array has to follow the order of Role. Hot
  // keys were tried first and win over a role on the same key.
  const auto role = std::find(keys.begin(), keys.end(), key);
  if (role == keys.end()) return false;
  const int direction = static_cast<int>(role - keys.begin());
  if (direction == kDecide) {
    PostClick(window, WM_LBUTTONDOWN, WM_LBUTTONUP);
    return true;
  }
  if (direction == kCancel) {
    PostClick(window, WM_RBUTTONDOWN, WM_RBUTTONUP);
    return true;
  }
  std::optional<std::size_t> target;
  const auto holder = std::find_if(frames.begin(), frames.end(), [&](const CursorFrame& f) {
    return title_rect_contains(f.rect, pointer.x, pointer.y);
  });
  if (holder != frames.end()) {
    const std::int32_t next = holder->neighbours[direction];
    // Refuses the INT_MAX of neighbours not computed yet; the search from the pointer then takes
    // over.
    if (next >= 0 && static_cast<std::size_t>(next) < frames.size()) target = static_cast<std::size_t>(next);
  }
  if (!target) target = target_from_pointer(pointer, direction);
  if (!target) return false;
  move_pointer_to_frame(window, frames[*target].rect);
  return true;
}

bool build_cursor_frames(CTitleData& data) {
  CCursor& cursor = data.cursor;
  cursor.frames.clear();
  for (const std::unique_ptr<CTitleItem>& item : data.items) {
    // Items without a left result get no frame, so a frame's index is not its item's index.
    if (item->left_result == -1) continue;
    const std::int32_t hot_key = item->left_result == 1001 ? VK_PRIOR : (item->left_result == 1002 ? VK_NEXT : 0);
    cursor.add_frame(item->rect, hot_key);
  }
  cursor.compute_neighbours();
  return !cursor.frames.empty();
}

void move_pointer_to_frame(const HWND window, const RECT& rect) {
  // The bottom edge lies outside the rectangle, so the lowest row inside is one above it: a frame
  // from 100 to 140 puts the pointer at 139. On the edge itself the next key press would not find
  // the frame holding the pointer.
  const std::int64_t bottom = std::max<std::int64_t>(std::int64_t{rect.bottom} - 1, INT32_MIN);
  POINT point{static_cast<LONG>((std::int64_t{rect.left} + rect.right) / 2), static_cast<LONG>(bottom)};
  // Frames are in client coordinates, while SetCursorPos expects screen coordinates.
  ClientToScreen(window, &point);
  SetCursorPos(point.x, point.y);
  CursorGlide() = CursorGlideState{};
  post_hover_refresh(window);
}

}  // namespace tovrane::frontend
