// The backlog: the full-screen view of earlier messages of the story scene, four log entries at
// a time, with a selection, a scroll bar with up and down buttons, and voice replay. Its record
// is `MessageSystem::backlog` (backlog_window.h). Tests that build no backlog put doubles in
// `test::message_doubles()` (message_doubles.h). Main thread only.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"
#include "script/message/backlog_window.h"

namespace tovrane::script {

inline constexpr double kBacklogFade = 0.2;

// Opens a new window unless one is open (a fading one is destroyed first); false when one was
// already open.
bool backlog_open(bool from_oldest);
// Opens at the newest page; closes an open backlog (its fade out follows); whether it is open;
// whether a window exists (an open backlog's "current entry", or one fading out).
bool backlog_open();
void backlog_close();
bool backlog_is_open();
bool backlog_window_exists();

// Modes: 0 the selection by a row, 1 the view by an entry, 2 a page of three rows, 3 the oldest
// or newest page. `backlog_prev` opens a closed backlog when it may (from the oldest entry for
// mode 3); `backlog_next` at the newest page with nothing below closes it.
bool backlog_prev(int mode);
bool backlog_next(int mode);
// `i` relative to the log's start, clamped to 0..R; true when the top changed.
bool backlog_scroll_to(std::int64_t i);
// Fills the rows from `top` (rotated to end at row 3 when short); the last filled row.
int backlog_refresh_rows();
bool backlog_can_replay(int row);
bool backlog_row_exists(int row);
// Whether the backlog may open now: "Script" on top, no system or top-level menu, input free,
// the backlog allowed and the log not empty.
bool backlog_may_open();

// Once a frame: `dt` the frame time; `handled` set when another handler took the input (and set
// here when the backlog did). Answers the frame time to pass on to the scene: the smallest
// positive double while open, so that the scene stands still. Without a window the keys, the
// wheel and the pad that go back through the log open the backlog (when it may open).
double backlog_update(POINT cursor, double dt, bool* handled);
// Once a frame after the scene: the overlay with its fade; the window goes when faded out.
void backlog_draw();

// Layout shared by the input and the drawing.
struct BacklogLayout {
  RECT scene{};
  std::int32_t line = 0, pitch = 0;
  std::int32_t row_height = 0;  // scene height / 4
};
BacklogLayout backlog_layout();
// The top-left of row r's text block, the scene's corner added when `screen`.
POINT backlog_text_origin(const BacklogLayout& layout, int row, bool screen);

// Scroll bar and buttons (backlog_controls.cpp): made from "frame4" when the log holds more than
// four entries; placed from the current top.
void backlog_controls_create(BacklogWindow& w);
void backlog_controls_update(BacklogWindow& w);
// Largest relative top R and the relative top of the window.
std::int64_t backlog_max_top();
std::int64_t backlog_relative_top(const BacklogWindow& w);

namespace test {
// Forgets the key being repeated, and whether the "voice" sprite exists.
void ResetBacklogInput();
void ResetBacklogLookups();
}  // namespace test

}  // namespace tovrane::script
