// The two message windows of the story scene (0 at the bottom, 1 near the top; the flag word
// `MsgUpper` selects the current one): their records, the reset, the lazily made frame sprite
// with its geometry and anchor points, the text queue `_text` fills, and whether the current
// window shows text. The frame's buttons live in window_buttons.h. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tlib/fonts/font_description.h"

class D3DFont;

namespace tovrane {
class ISprite;
class D3DPlane;
class D3DTexture;
}  // namespace tovrane

namespace tovrane::script {

struct WindowPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Deletes a sprite the record owns.
struct SpriteDeleter {
  void operator()(ISprite* sprite) const;
};
using OwnedSprite = std::unique_ptr<ISprite, SpriteDeleter>;

struct MessageWindow {
  std::u16string frame_name;       // empty: "message"; "*...": no frame
  std::u16string background_name;  // empty: "MsgBack.png"; "*...": no background
  OwnedSprite frame_sprite;         // plays "FRAME"
  std::int32_t frame_x = 0, frame_y = 0;
  // 0 page cursor, 1 name position, 2 first text line, 3 spare ((-1, -1) when unset).
  std::array<WindowPoint, 4> point{};
  std::uint8_t geometry_flag = 0;
  std::shared_ptr<D3DPlane> background_plane;
  std::shared_ptr<D3DPlane> face_plane;
  std::int32_t face_side = 0;
  std::int32_t face_base_line = 0;  // the y the face stands on (set with the face)
  std::shared_ptr<D3DFont> font, font2, font3;
  FontDescription font_desc{};
  std::uint32_t text_colour = 0xFFFFFFFFu;
  std::uint8_t font_follows_default = 1;
  std::int32_t state = 0;  // 0 closed, 1 hidden for the moment, 2 shown
  std::vector<std::u16string> text_queue;
  // The lines presented on the current page: above 0 while the window holds a page that waits
  // for the reader; -1 once the page ended (end_window_page).
  std::int32_t page_counter = -1;
  std::u16string speaker_name;     // "*...": neither shown nor logged
  // The text target and its planes (shadow, mask, word), built by the first text drawn and kept
  // for the run (script/scene/text/text_target.h); `has_texture` says the target exists.
  bool has_texture = false;
  std::shared_ptr<D3DTexture> text_target;
  // The band geometry the target and planes were built for (the visual width and the window's
  // top): when the window's geometry changes (`_frame`), they are built again.
  std::int32_t target_width = 0, target_top = 0;
  std::array<std::shared_ptr<D3DPlane>, 3> text_planes;
  // The display lines drawn on the current page, which place the next line; -1 once the page
  // ended (a negative count reads as 0): the next text clears the target and starts at the top.
  std::int32_t lines_drawn = -1;
  // The explicit backdrop position ((-1, -1): default placement), and the planes the scene draws
  // when present: the frame, the overlay and the three name plates (shadow, plate, name).
  std::int32_t explicit_x = -1, explicit_y = -1;
  std::shared_ptr<D3DPlane> frame_plane;
  std::shared_ptr<D3DPlane> overlay_plane;
  std::array<std::shared_ptr<D3DPlane>, 3> plate_planes;
};

// The two records (constructed on first use, kept for the program).
std::array<MessageWindow, 2>& message_windows();
// The index `MsgUpper` selects (0 or 1; any other value reads as 0) and its record.
int current_window_index();
MessageWindow& current_message_window();

// Releases the window's frame, planes and fonts and puts its fields back (font height P,
// point 3 unset, `page_counter` -1, `state` 0). Resetting window 0 also drops the buttons.
void message_window_reset(int window);
// The window's page is over: it holds nothing to wait on (`page_counter` -1), and its next text
// starts a new page at the top of a cleared target (`lines_drawn` -1).
void end_window_page(MessageWindow& window);
// Flag 19's setter step: both records `state` 0, `page_counter` -1, text queues emptied.
void message_window_pair_reset();
// Shutdown: both windows reset and the font cache emptied, before the device layer goes.
void release_message_windows();

// Makes the current window's frame (window 0's first when the current one is 1); false when the
// window has none. Computes the geometry when point 2's y is 0.
bool message_window_create_frame();
// The scene's step of the frames and buttons, which it alone advances and draws.
void advance_window_sprites(double dt);
// `_frame`: new names for the current window drop its frame, background and (window 0) buttons.
void message_window_set_frame_names(const std::u16string& frame, const std::u16string& background);

// `_text`: queues a line in the current window. Always true.
bool message_text(const std::u16string& text);

// The current window is shown, has its text target, holds text to page, has finished fading in
// and the backlog is closed.
bool window_shows_text();

// From window 0's geometry: the y below which the button bar counts as along the bottom (the
// first text line plus one pitch), and the line the choice menus stay above while it shows text.
struct WindowLimits {
  std::int32_t bar_threshold_y = 0;
  std::int32_t choice_area_bottom = 0;
};
WindowLimits& window_limits();

namespace test {
// Both records reset, the buttons dropped, the "message" look-up and the limits forgotten.
void ResetMessageWindows();
}  // namespace test

}  // namespace tovrane::script
