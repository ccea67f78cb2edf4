// Dialog fonts that follow the DPI of the monitor a dialog is on: a font description scaled
// for the dialog's DPI, sent to the dialog (and its controls when asked) and made again when
// WM_DPICHANGED says the DPI changed.
#pragma once

#include <memory>

#include "platform/kernel/types.h"
#include "tlib/fonts/font_description.h"

namespace tovrane::shell {

// The vertical DPI scale (DPI / 96) of the monitor of the window's top-level window: the walk
// climbs parents as long as a window has the WS_CHILD style.
float GetWindowDpiScale(HWND window);

// The font one dialog or control owns. attach replaces what was attached before.
class scaled_font_t {
 public:
  scaled_font_t();
  ~scaled_font_t();
  scaled_font_t(const scaled_font_t&) = delete;
  scaled_font_t& operator=(const scaled_font_t&) = delete;

  // Makes the font for the window's DPI (anti-aliased quality becomes ClearType) and sends it
  // with WM_SETFONT; false (and nothing attached anew) when it cannot be made.
  bool attach(HWND window, const FontDescription& description, bool apply_to_children);
  // dpi_word: WM_DPICHANGED's wParam (the new DPI in its high word), or anything below
  // 0x10000 to ask the window (1.0 without one). Unless forced, nothing happens while the scale is unchanged
  // and the window still uses this font. Answers whether the font was made again.
  bool rescale(WPARAM dpi_word, BOOL redraw, bool force);
  // Takes the font back from the window (when it still exists) and deletes it.
  void detach();

  HFONT font() const;
  float scale() const;
  // The logical font the current font was made from.
  const LOGFONTW* logfont() const;

 private:
  struct record_t;
  bool make_font(record_t& record, float scale);
  void send(const record_t& record, HFONT font, BOOL redraw) const;
  std::unique_ptr<record_t> record_;
};

}  // namespace tovrane::shell
