// The title's keyboard cursor: keys move the real mouse pointer from one clickable item to the
// nearest one in their direction and turn decide and cancel into clicks, so that the title's one
// mouse path serves every device. One frame per clickable item, rebuilt when a batch of items
// ends.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/kernel/types.h"

namespace tovrane::frontend {

struct CTitleData;

// Inside when left <= x < right and top <= y < bottom.
inline bool title_rect_contains(const RECT& rect, const LONG x, const LONG y) {
  return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

struct CursorFrame {
  std::int32_t cx = 0, cy = 0;  // centre, halves truncated toward zero
  RECT rect{};
  std::int32_t hot_key = 0;     // a key that clicks this frame directly, 0 none
  std::array<std::int32_t, 4> neighbours{INT_MAX, INT_MAX, INT_MAX, INT_MAX};  // left, up, right, down
};

class CCursor {
 public:
  // Key roles: 0 left, 1 up, 2 right, 3 down, 4 decide, 5 cancel.
  enum Role { kLeft, kUp, kRight, kDown, kDecide, kCancel };

  explicit CCursor(const std::array<std::int32_t, 6>& keys) : keys(keys) {}
  virtual ~CCursor() = default;

  void add_frame(const RECT& rect, std::int32_t hot_key);
  std::optional<RECT> frame_rect(std::size_t n) const;
  // Each frame's neighbour in each direction: the nearest frame beside it on that side, else the
  // nearest on that side at all, else itself.
  void compute_neighbours();
  // One key press with the pointer at `pointer` (client coordinates): true when it acted.
  bool on_key(HWND window, POINT pointer, std::int32_t key);

  std::vector<CursorFrame> frames;
  std::array<std::int32_t, 6> keys;

 private:
  std::int32_t neighbour(std::size_t frame, int direction) const;
  std::optional<std::size_t> target_from_pointer(POINT pointer, int direction) const;
};

// Rebuilds the frames from the items with a left result (Page Up clicks the one of result 1001,
// Page Down the one of 1002); false when there is none.
bool build_cursor_frames(CTitleData& data);
// Puts the pointer on the frame's bottom middle, cancels the pointer's glide and posts a move
// there so that hover follows at once.
void move_pointer_to_frame(HWND window, const RECT& rect);

}  // namespace tovrane::frontend
