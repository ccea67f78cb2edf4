// The message windows' text targets: each window renders its text into a texture of its own
// (the upper band holds the glyph coverage, the lower band the coloured glyphs) and shows it
// through three planes (shadow, mask, word). This unit builds the target on first use, makes it
// the render target, starts pages and draws one text run at the window's current line. Main
// thread only; the target lives with the window record until the program ends or a build fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/types.h"

class D3DFont;

namespace tovrane::script {

struct MessageWindow;

// Size of a window's text target for the visual width and the window's top (the smaller of frame
// top and text top), given the device's texture capabilities (POW2 0x2, SQUAREONLY 0x20).
struct TargetSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
TargetSize text_target_size(std::int32_t visual_width, std::int32_t top, DWORD texture_caps);

// Where a text run starts inside the target: without a draw point from the text
// left and the two tops, with one from the font height alone.
struct TextStart {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
TextStart text_run_start(std::int32_t font_height, std::int32_t text_left, std::int32_t text_top,
                         std::int32_t frame_top, bool face_right, bool draw_point_set);

// The run's arguments as the text layout takes them.
struct TextRun {
  std::int32_t x = 0, y = 0;
  std::int32_t line_advance = 0;
  const std::u16string* text = nullptr;
  std::uint32_t colour = 0;
  D3DFont* font = nullptr;
  bool typing = false;
};
struct TextRunResult {
  std::uint8_t answer = 1;
  std::int32_t lines = 0;
  std::int32_t segments = 0;
};
// Replaces the layout that draws a run (tests); empty: the message layout with the window's line
// routine.
using MessageTextLayout = TextRunResult (*)(const TextRun& run);
MessageTextLayout& message_text_layout();

// Builds the current window's target and planes when missing and makes the target the render
// target with the text states; false when the build fails (everything built is released). The
// target is taller than the screen (two bands of the window's height), and no device draws into
// a target larger than the bound depth-stencil surface: the surface is unbound while text is
// drawn (no depth test runs there) and bound again by end_message_draw.
bool begin_message_draw();
// The back buffer becomes the render target again with its depth-stencil surface.
void end_message_draw();
// A device reset makes a new depth-stencil surface: one unbound before it is forgotten.
void forget_unbound_depth_stencil();
// The states text is drawn into the target with: point filtering, "over" blending, no alpha
// test, no depth.
void set_text_target_states();
// Starts a new page of the current window when `new_page` is set: it stays set only while the
// window holds no lines, and then the target is cleared and the page's timing starts again.
void begin_message_page(bool& new_page);
// Draws one run at the current line; an empty text answers 1 without drawing.
std::uint8_t draw_message_text(const std::u16string& text, bool& new_page, D3DFont* font);

// Fills a window's target with opaque black when it has one.
void clear_text_target(MessageWindow& window);

// Releases a window's target and planes (a failed build, and shutdown).
void release_text_target(MessageWindow& window);

}  // namespace tovrane::script
