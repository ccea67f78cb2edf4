// One timed text of the message window: a grapheme typed out when the scene's text clock reaches
// its due time, drawn by the layout's routine with the font it was laid out with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class D3DFont;

namespace tovrane::script {

// The message window's line drawing routine: text (length units) at (x, y) with the font, in the
// colour; `carried` (null: none) starts the drawing when not 0 and receives the colour in force at
// the end, so a colour set by mark-up goes on into the next run.
using MessageLineRoutine = void (*)(std::int32_t x, std::int32_t y, D3DFont* font, std::uint32_t colour,
                                    std::uint32_t* carried, const char16_t* text, std::int32_t length);
using TimedTextDraw = MessageLineRoutine;

struct TimedText {
  double due = 0.0;  // seconds of the scene's text clock; negative once drawn
  TimedTextDraw draw = nullptr;
  std::int32_t x = 0, y = 0;
  std::shared_ptr<D3DFont> font;  // one reference while queued
  std::uint32_t colour = 0xFFFFFFFFu;
  std::u16string text;
};

}  // namespace tovrane::script
