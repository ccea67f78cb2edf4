// The page, wait, frame and curtain commands of the story scene (`_page`, `_wait`, `_frame`,
// `_curtain`) and the helpers that show the queued text lines: the lines go through the current
// window's text target with the speaker's name drawn once a page, and each line adds to the
// page's auto wait. Main thread only.
#pragma once

#include <cstdint>
#include <string>

class D3DFont;

namespace tovrane::script {

// `_page`: shows the queued lines and makes the scene wait for the reader (`wait` seconds after
// the typing when positive; the auto-mode wait otherwise).
void page_command(std::int32_t number, double wait, bool mark_read);
// `_wait`: closes the windows; with a name answers 0 (no object), 1 (no timed changes) or 2 and
// sets no wait; without one waits `seconds` (1 ms while skipping) and answers 0.
std::int32_t wait_command(const std::u16string& name, double seconds, bool reset_page_text);
// `_frame`: new frame set and backdrop names for the current window; the windows are built again
// on the next frame. Nothing happens for the same names unless `force`.
void frame_command(const std::u16string& frame, const std::u16string& backdrop, bool force);
// `_curtain`: where the logical screen leaves a margin in the back buffer, the curtain closes (or
// opens) over `seconds` (0.5 when negative or not a number), holding the script meanwhile; in
// every case the page waits end and skip stops unless held through choices.
void curtain_command(bool close, double seconds);

// Shows every queued line of the current window and empties the queue.
void flush_text_lines();

// The typing clock moves on by `dt` and every timed text due by it is drawn into the window's text
// target; the enter cursor shows once the typing has ended.
void type_due_texts(double dt);
// Shows one line; false when the window does not take it.
bool present_text_line(const std::u16string& line);
// The current window's font for a style (the window's default font: it has no style table yet).
D3DFont* current_text_font(std::int32_t style);

// The milliseconds of a page's typing past its last character's delay (0 when shorter).
std::uint32_t page_text_ms(double typing_time, double per_character);

// Replace the drawing and measuring of a name in the current window's text target (tests).
// Empty: the window's line routine (draw_window_text) and the font's measure.
struct PageTextCalls {
  void (*draw_window_text)(std::int32_t x, std::int32_t y, const std::u16string& text, std::uint32_t colour,
                           D3DFont* font) = nullptr;
  std::int32_t (*text_width)(const std::u16string& text, D3DFont* font) = nullptr;
};
PageTextCalls& page_text_calls();


}  // namespace tovrane::script
