// The state of one message layout call, shared by its line breaking (message_layout.cpp) and its
// drawing of runs and readings (message_layout_draw.cpp). Private to those two files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/message/layout/message_layout.h"
#include "tlib/text/grapheme.h"

namespace tovrane::script::layout_detail {

// Consecutive segments [first, last] drawn as one piece, with their measured width.
struct Run {
  std::size_t first = 0, last = 0;
  std::int32_t width = 0;
};

// A grapheme (closing 0) or a colour span ("]": its content) of the layout's walk; offsets into the
// laid-out text.
struct Piece {
  int closing = 0;
  GRAPHEME::SSEGMENT span{};
  // Where the piece starts and ends in the text, a span's brackets included.
  std::int32_t outer_begin() const { return closing == 0 ? span.start : span.start - 1; }
  std::int32_t outer_end() const { return closing == 0 ? span.end : span.end + 1; }
};

struct LayoutCall {
  const char16_t* text = nullptr;
  std::int32_t length = 0;
  D3DFont* font = nullptr;
  MessageLineRoutine routine = nullptr;
  bool typing = false;
  double delay = 0.0;
  GRAPHEME::Selector selector;
  std::uint32_t flags = 0;  // the font's draw flags
  std::uint32_t style = 0;  // the flags of the font's description (bit 1: right-align the first character)

  std::int32_t x = 0, line_start_x = 0, y = 0, line_advance = 0;
  std::int32_t wrap_limit = 0, hard_limit = 0;
  bool first_line = true, line_ended = false;
  std::uint32_t colour = 0, carried = 0;
  std::int32_t lines = 1, segments = 0;

  // The language's rules: "wrap" (value, given), "worddivider", texts 10, 11 and 223.
  bool wrap = false, wrap_given = false, worddivider = true;
  std::u16string no_line_start, no_indent, indent;

  std::vector<TextSegment>* list = nullptr;
  // The walk's graphemes and colour spans in text order: typing and the text end reuse them rather
  // than splitting the text again.
  std::vector<Piece> pieces;
  // The pen of each collected segment once measured (kUnknownPen: not yet; below 0: the segment's
  // pen may not be summed), for the line search and the typed pieces alike; cleared with the list.
  std::vector<float> pens;
};

inline constexpr float kUnknownPen = -2.0f;
// The pen of collected segment `i` (SegmentPen), measured once per flush.
float PenOf(LayoutCall& call, std::size_t i);

// How far text with a font moves the pen (0 without one): where the next piece starts.
std::int32_t Measure(const D3DFont* font, const char16_t* begin, const char16_t* end);
// The unscaled pen of segment [begin, end) of text (length units) measured alone, or -1 when
// pens may not be summed into a run's width: a test measure is set, there is no font, or the
// segment is neither one plain unit (not mark-up, a line break or half of a pair) nor a colour
// span of printable ASCII that the font's walk also takes for one. Such segments split the same
// alone as within a run, so a run of them advances by their sum.
float SegmentPen(const D3DFont* font, const char16_t* text, std::int32_t begin, std::int32_t end,
                 std::int32_t length);
// The width a summed pen gives, as Measure scales it.
std::int32_t WidthOfPen(const D3DFont* font, float pen);
// Draws (or queues) one run at the call's x and y.
void DrawRun(LayoutCall& call, const Run& run);

}  // namespace tovrane::script::layout_detail
