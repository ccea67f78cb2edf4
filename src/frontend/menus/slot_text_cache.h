// The texts of a slot item (each field with its outline copies) gathered into a picture of
// their own, made again only when what they show changes: their words, colours or places in
// whole pixels. A frame then draws one picture per slot instead of every glyph of every copy.
// The picture holds the texts premultiplied by their coverage (drawn onto a clear picture with
// their alpha by ONE / INVSRCALPHA) and is drawn ONE / INVSRCALPHA, which gives what drawing the
// copies one after another over the screen gives (within a step or two of rounding). Main thread
// only; the picture is dropped at a device reset and made again on the next draw.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "device/d3d/texture.h"
#include "frontend/menus/save_load_layout.h"

namespace tovrane::frontend {

// What the texts of a slot item look like: each field's words, text and outline colours (no
// outline: 0), its whole-pixel place from the item's whole-pixel corner and its measured size.
struct slot_text_look_t {
  std::array<std::u16string, kFieldCount> text;
  std::array<std::uint32_t, kFieldCount> colour{}, outline{};
  std::array<int, kFieldCount> x{}, y{}, width{}, height{};
  bool operator==(const slot_text_look_t&) const = default;
};

class slot_text_cache_t {
 public:
  slot_text_cache_t();
  ~slot_text_cache_t();
  slot_text_cache_t(const slot_text_cache_t&) = delete;
  slot_text_cache_t& operator=(const slot_text_cache_t&) = delete;

  // Draws the texts of `look` with the item's corner at whole pixel (x, y), from the picture,
  // made first (draw_texts(dx, dy) drawing each field at its place moved by (dx, dy)) when the
  // look changed. False, with nothing drawn, when no picture could be made.
  bool Draw(int x, int y, const slot_text_look_t& look, const std::function<void(int, int)>& draw_texts);

 private:
  static void OnReset(int phase, int succeeded, void* self);
  bool Make(const slot_text_look_t& look, const std::function<void(int, int)>& draw_texts);
  void Release();

  D3DTexture* texture_ = nullptr;
  slot_text_look_t look_;
  bool made_ = false;
  int left_ = 0, top_ = 0;  // the picture's corner from the item's
  int width_ = 0, height_ = 0;
};

}  // namespace tovrane::frontend
