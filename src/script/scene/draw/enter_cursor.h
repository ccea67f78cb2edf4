// The enter cursor: the small sprite "dibo" (or, without it, the bobbing text 9) that waits at
// the end of a message. Its state word is the scene frame's indicator flags (bit 0: exists or is
// not to be made, bit 1: to be shown); the sprite itself is the wait indicator's. Main thread.
#pragma once

#include <cstdint>

namespace tovrane::script {

// `_SetEnterCursor`'s three switches.
struct EnterCursorSwitches {
  bool enabled = true;
  bool follows_text_end = true;
  bool text_instead_of_sprite = false;
};
EnterCursorSwitches& enter_cursor_switches();

// The cursor's state word: bit 0 keeps it from being made again, bit 1 shows it.
std::uint32_t& enter_cursor_flags();

void create_enter_cursor();
void destroy_enter_cursor();
void show_enter_cursor(bool visible);
// Once a frame from the story draw: makes or drops the sprite by the switches and places it, or
// draws the text variant.
void draw_enter_cursor();
void set_enter_cursor(bool enabled, bool follows_text_end, bool text_instead_of_sprite);

namespace test {
// Switches back to their defaults, the sprite dropped and the "dibo" file test forgotten.
void ResetEnterCursor();
}  // namespace test

}  // namespace tovrane::script
