// A slot item of the slot menu: what it shows of one save slot (number, title, description,
// date and label texts at their places in the item, the thumbnail, the quick or new icon) and
// whether it may be chosen; and the drawing of a picture or a box the way the slot menu draws
// them. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "frontend/menus/save_load_layout.h"
#include "gui/menu2/resources/frame_pictures.h"

namespace tovrane::frontend {

// Kinds of slot items.
inline constexpr std::int16_t kSlotOrdinary = 1;
inline constexpr std::int16_t kSlotAutoLabel = 2;
inline constexpr std::int16_t kSlotInterruptLabel = 3;
inline constexpr std::int16_t kSlotQuick = 4;
inline constexpr std::int16_t kSlotNew = 5;

struct slot_text_t {
  std::u16string text;
  float x = 0.0f, y = 0.0f;  // from the item's top-left corner
  int width = 0, height = 0;  // measured in its font
};

class slot_text_cache_t;

struct slot_view_t {
  bool has_data = false;
  bool selectable = false;
  std::int16_t kind = kSlotOrdinary;
  int slot = 0;
  std::array<slot_text_t, kFieldCount> fields;
  menu2::texture_ptr thumbnail;
  bool point_filter = false;  // drawn with point filtering and without mipmaps
  menu2::texture_ptr icon;    // "quick" or "new"
  float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x, y, width, height when last drawn
  std::shared_ptr<slot_text_cache_t> texts;  // the picture of the texts as drawn last
};

// Text colours and outline colours of the five fields (0: no outline).
inline constexpr std::uint32_t kFieldColours[kFieldCount] = {0xffffffff, 0xffc0ffc0, 0xffffffff, 0xffffff80,
                                                             0xffffff80};
inline constexpr std::uint32_t kFieldOutlines[kFieldCount] = {0xff000000, 0xff000000, 0xff000000, 0, 0xff000000};

// Draws a picture at (x, y) in w x h pixels: the vertex colour's alpha 255 x alpha, its grey
// (255, or 128 in draw state 2) x brightness; linear filtering, or point with `point`; clamped
// addressing, blended, the depth test passing always, no depth writes. Every state it changes is
// put back. Nothing without a texture.
void draw_picture(tovrane::D3DTexture* texture, float x, float y, float w, float h, int state, float alpha,
                  float brightness, bool point);
// Fills a box in `colour` (RGB halved in draw state 2), blended over what lies below, or added
// to it when `blend` is negative.
void fill_box(float x, float y, float w, float h, int state, std::uint32_t colour, int blend);

}  // namespace tovrane::frontend
