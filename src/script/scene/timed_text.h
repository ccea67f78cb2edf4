// One timed text of the message window: a grapheme typed out when the scene's text clock reaches
// its due time, drawn by the layout's routine with the font it was laid out with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class D3DFont;

namespace tovrane::script {

using TimedTextDraw = void (*)(std::int32_t x, std::int32_t y, D3DFont* font, std::uint32_t colour,
                               const std::u16string& text);

struct TimedText {
  double due = 0.0;  // seconds of the scene's text clock; negative once drawn
  TimedTextDraw draw = nullptr;
  std::int32_t x = 0, y = 0;
  std::shared_ptr<D3DFont> font;  // one reference while queued
  std::uint32_t colour = 0xFFFFFFFFu;
  std::u16string text;
};

}  // namespace tovrane::script
