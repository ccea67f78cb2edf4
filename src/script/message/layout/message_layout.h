// The message text layout: a run of message text is split into graphemes and mark-up spans,
// readings ("{" base "/" reading "}") are placed over their base, display lines are broken at the
// wrap width by the language's rules, and each piece is either drawn at once through the window's
// line routine or, while typing, queued as a timed text the scene draws when its time comes.
// Game thread only; the segment list is kept per thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/message/layout_calls.h"
#include "script/state/timed_text.h"
#include "tlib/text/grapheme.h"

class D3DFont;

namespace tovrane::script {

struct TextSegment {
  std::int32_t begin = 0, end = 0;                  // UTF-16 offsets (a brace span: its base)
  std::int32_t reading_begin = 0, reading_end = 0;  // the reading of a brace span
  bool has_reading = false;
  bool brace = false;          // the base of a brace span: the layout's walk did not split it
  bool glued = false;          // no line break may fall before this segment
  bool no_line_start = false;  // the segment must not begin a display line
};

// `layout_message_text`, the layout of a run of text, is declared with the backlog's call up
// (script/message/layout_calls.h).

// Classification of a grapheme by its first code point (ICU's classes, else the C library's;
// code points from U+FFFF up count as both). U+00A0, U+2007 and U+202F alone are word characters.
bool is_word_character(const char16_t* text, const GRAPHEME::SSEGMENT& segment);
bool is_digit_character(const char16_t* text, const GRAPHEME::SSEGMENT& segment);

// Seconds per typed character: `_SetTextDrawTime`'s when not negative, else the "TextSpeed" table's.
double text_delay_seconds();

// One timed text for a typed grapheme, due at `page_typing_time` (which grows by the delay when
// `advance` is set); holds one reference to the font; moves the text end point.
void queue_typed_text(MessageLineRoutine routine, std::int32_t x, std::int32_t y, D3DFont* font,
                      std::uint32_t colour, const std::u16string& text, bool advance);


// The segments of this thread's layout (empty between layouts).
const std::vector<TextSegment>& layout_segments();

namespace test {
// Replaces the width measure of text with a font (null: the font's own measure).
using TextMeasure = std::int32_t (*)(const D3DFont* font, const char16_t* begin, const char16_t* end);
void SetTextMeasure(TextMeasure measure);
}  // namespace test

}  // namespace tovrane::script
