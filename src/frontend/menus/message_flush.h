// The key or click that opened, decided or closed a top-level menu must not reach the next menu
// or the screen below: the pending key and mouse messages of the main window are dropped.
#pragma once

namespace tovrane::frontend {

// Remove the main window's pending messages WM_KEYDOWN to WM_UNICHAR (WM_LBUTTONDOWN to
// WM_MOUSEHWHEEL); a WM_QUIT met among them is posted again and the removal stops there.
void flush_key_messages();
void flush_mouse_messages();

// The input devices read again (cleared while the game is paused), then both flushes.
void refresh_input_and_flush();

}  // namespace tovrane::frontend
