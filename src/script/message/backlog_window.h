// The backlog window's record: the full-screen view of earlier messages that the message system
// owns (`MessageSystem::backlog`), with its rows, planes, buttons, scroll bar and the state it
// puts back when it closes. The message log reads `open`, `top` and `rows`. Main thread only.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cfloat>
#include <memory>
#include <vector>

#include "platform/kernel/types.h"
#include "script/message/message_window.h"

class CMenu;

namespace tovrane::script {

struct LogEntry;

// Lets go of a plane's reference.
struct PlaneRelease {
  void operator()(D3DPlane* plane) const;
};
using PlaneHandle = std::unique_ptr<D3DPlane, PlaneRelease>;

struct BacklogButton {
  std::uint8_t visible = 0;
  PlaneHandle plane;
  std::uint8_t is_up = 0;
  RECT rect{};
};

inline constexpr std::int32_t kNotDragging = 0x7FFFFFFF;

struct BacklogScrollBar {
  std::uint8_t visible = 0;
  PlaneHandle thumb_plane, thumb_top_plane, thumb_bottom_plane;
  RECT thumb_rect{};
  RECT thumb_rect_at_origin{};
  RECT track_rect{};
  std::int32_t position = 0;
  std::int32_t maximum = 1;  // at least 1
  std::int32_t track_top = 0;
  std::int32_t track_length = 0;
  std::int32_t drag_anchor = kNotDragging;
  std::int32_t drag_start_y = 0;
  std::int32_t drag_offset = 0;
};

struct BacklogWindow {
  std::uint8_t open = 0;  // 1 while open, 0 while fading out
  std::int64_t top = 0;   // start offset + index of the entry in row 0
  // The entries of rows 0-3 (null: an empty row). Entries are only added at the back of the
  // log's deque, which keeps them in place, and the log is emptied only with the window gone.
  std::array<const LogEntry*, 4> rows{};
  std::array<OwnedSprite, 4> row_voice_sprites;
  BacklogButton up_button, down_button;
  BacklogScrollBar scroll_bar;
  std::int32_t selected = -1;
  PlaneHandle back_plane;  // "BACK MSG BACK"
  double back_alpha_cache = DBL_MAX;
  double highlight_alpha_cache = DBL_MAX;
  PlaneHandle highlight_plane;  // "BACK MSG HILIGHT"
  std::uint8_t highlight_dirty = 1;
  POINT last_cursor{INT_MAX, INT_MAX};
  // Menus listed as open when they were hidden; one may be gone when the backlog closes, so
  // each is looked up in the open list before it is touched.
  std::vector<CMenu*> hidden_menus;
  double fade_time = 0.0;
  std::array<std::uint8_t, 2> shown_windows{};
  std::uint8_t indicator_shown = 0;
  PlaneHandle page_plane;  // "BACK MSG MESSAGE", a render target of the back buffer's size
  bool page_plane_valid = false;
};

}  // namespace tovrane::script
