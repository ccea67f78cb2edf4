// One line of message text drawn into the current message window's text target: grey glyph
// coverage into the upper band (the shadow and mask planes show it) and the coloured glyphs into
// the lower band (the word plane adds them). Main thread; the caller has made the target current.
#pragma once

#include <cstdint>
#include <memory>

class D3DFont;

namespace tovrane::script {

struct MessageWindow;

// The window's line routine: the text (length units, -1 up to the NUL) at (x, y) of the upper
// band and (x, y + band height) of the lower one, with the font (null: the window's default).
// A non-zero `carried` colour starts the coloured pass, and receives the colour in force at its end.
void draw_window_text(std::int32_t x, std::int32_t y, D3DFont* font, std::uint32_t colour, std::uint32_t* carried,
                      const char16_t* text, std::int32_t length);

// While one is open on the thread, the line routine's draws (the runs of a line laid out at
// once) share one alpha reference and one text scope, so their quads go to the device together:
// nothing else may be drawn and no device setting changed until it closes. One opened while
// another is open joins it.
class WindowTextScope {
 public:
  WindowTextScope();
  ~WindowTextScope();
  WindowTextScope(const WindowTextScope&) = delete;
  WindowTextScope& operator=(const WindowTextScope&) = delete;

  struct Shared;  // what the draws share (window_text.cpp)

 private:
  std::unique_ptr<Shared> owned_;  // null when it joined an open one
};

// The height of each band of a window's text target: the logical screen height less the higher
// of its frame top and text top.
std::int32_t window_text_band_height(const MessageWindow& w);

}  // namespace tovrane::script
