// The message text layout's drawing: a run drawn at once through the line routine, or typed out
// grapheme by grapheme as timed texts, and the reading placed over its base in the reading font.
#include <algorithm>

#include "app/message_font.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/text_markup.h"
#include "tlib/releaser.h"
#include "script/message/message_metrics.h"
#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/message/layout/message_layout.h"
#include "script/message/layout/message_layout_call.h"
#include "script/state/message_typing.h"

namespace tovrane::script {

namespace {

test::TextMeasure& MeasureOverride() {
  static test::TextMeasure measure = nullptr;
  return measure;
}

std::shared_ptr<D3DFont> Counted(D3DFont* const font) {
  if (!font) return nullptr;
  font->AddRef();
  return std::shared_ptr<D3DFont>(font, smart_ptr::releaser_t{});
}

// The window's reading font, made once from the message font at the reading height.
D3DFont* ReadingFont() {
  std::shared_ptr<D3DFont>& slot = current_message_window().font2;
  if (slot) return slot.get();
  FontDescription d = MessageFontRecord();
  d.logfont.lfHeight = message_geometry(message_metrics().base).reading;
  D3DFont* made = nullptr;
  const HRESULT hr = D3DFont::CreateShared(&made, d, 0);
  if (made) slot = std::shared_ptr<D3DFont>(made, smart_ptr::releaser_t{});
  if (FAILED(hr)) slot.reset();
  return slot.get();
}

struct Grapheme {
  std::int32_t start, end, width;
};

// Measured after the walk: a measure inside the walk's callback would open a break iterator of
// its own for every grapheme.
std::vector<Grapheme> GraphemesOf(const D3DFont* const font, const char16_t* const text, const std::int32_t begin,
                                  const std::int32_t end) {
  std::vector<Grapheme> out;
  GRAPHEME::CountGraphemes(text + begin, end - begin, [&](const GRAPHEME::SSEGMENT& g) {
    out.push_back({begin + g.start, begin + g.end, 0});
    return true;
  });
  for (Grapheme& g : out) g.width = layout_detail::Measure(font, text + g.start, text + g.end);
  return out;
}

// The graphemes of [begin, end) and its colour spans ("]"), in text order: the layout's own walk,
// except for a brace span's base, which that walk kept whole and which is split here.
std::vector<layout_detail::Piece> PiecesOf(const layout_detail::LayoutCall& c, const std::int32_t begin,
                                           const std::int32_t end, const bool brace) {
  std::vector<layout_detail::Piece> out;
  if (brace) {
    GRAPHEME::SplitGraphemes(
        c.text + begin, end - begin,
        [&](const GRAPHEME::SSEGMENT& g) {
          out.push_back({0, {begin + g.start, begin + g.end}});
          return true;
        },
        nullptr, &c.selector,
        [&](const int closing, const GRAPHEME::SSEGMENT& span) {
          if (closing == u']') out.push_back({closing, {begin + span.start, begin + span.end}});
          return true;
        });
    return out;
  }
  const auto first = std::lower_bound(c.pieces.begin(), c.pieces.end(), begin,
                                      [](const layout_detail::Piece& p, const std::int32_t at) { return p.outer_begin() < at; });
  for (auto p = first; p != c.pieces.end() && p->outer_end() <= end; ++p) out.push_back(*p);
  return out;
}

void DrawReading(layout_detail::LayoutCall& c, const TextSegment& s, const std::int32_t x, const std::int32_t base) {
  if (!s.has_reading || s.reading_end <= s.reading_begin) return;
  D3DFont* const font = ReadingFont();
  if (!font) return;
  const std::vector<Grapheme> graphemes = GraphemesOf(font, c.text, s.reading_begin, s.reading_end);
  std::int32_t total = 0;
  for (const Grapheme& g : graphemes) total += g.width;
  const std::int32_t spare = base - total;
  const float spacing = spare >= 1 ? static_cast<float>(spare) / static_cast<float>(graphemes.size() + 1) : 0.0f;
  float p = static_cast<float>(x) + spacing + 0.5f * static_cast<float>(std::min(spare, 0));
  const std::int32_t y = pixel_sum(c.y, -std::int64_t{message_geometry(message_metrics().base).reading_room});
  std::uint32_t carried = c.colour;
  for (const Grapheme& g : graphemes) {
    const std::int32_t gx = saturate_to_int32(p);
    const std::int32_t n = g.end - g.start;
    if (c.typing) {
      TimedText t;
      t.due = message_typing_state().page_typing_time;
      t.draw = c.routine;
      t.x = gx;
      t.y = y;
      t.font = Counted(font);
      t.colour = c.colour;
      t.text.assign(c.text + g.start, c.text + g.end);
      message_typing_state().timed_texts.push_back(std::move(t));
      text_cursor_after(gx, y, font, n);
    } else {
      text_cursor_after(gx, y, font, n);
      if (c.routine) c.routine(gx, y, font, c.colour, &carried, c.text + g.start, n);
    }
    p += static_cast<float>(g.width) + spacing;
  }
}

// The width of grapheme g of a run: its segment's pen when the line search measured it (a grapheme
// that is a segment of its own), else measured here.
std::int32_t GraphemeWidth(layout_detail::LayoutCall& c, const layout_detail::Run& run, std::size_t& segment,
                           const GRAPHEME::SSEGMENT& g) {
  const std::vector<TextSegment>& list = *c.list;
  while (segment <= run.last && list[segment].begin < g.start) ++segment;
  if (segment <= run.last && list[segment].begin == g.start && list[segment].end == g.end && !list[segment].brace) {
    const float pen = layout_detail::PenOf(c, segment);
    if (pen >= 0.0f) return layout_detail::WidthOfPen(c.font, pen);
  }
  return layout_detail::Measure(c.font, c.text + g.start, c.text + g.end);
}

void TypeRun(layout_detail::LayoutCall& c, const layout_detail::Run& run, const std::int32_t begin,
             const std::int32_t end, const bool brace) {
  std::int32_t x = c.x;
  const char16_t* const p = c.text;
  std::size_t segment = run.first;
  for (const layout_detail::Piece& piece : PiecesOf(c, begin, end, brace)) {
    const GRAPHEME::SSEGMENT& g = piece.span;
    if (piece.closing != 0) {
      c.carried = device_fonts::ColourFromSpan(
          std::u16string_view(p + g.start, static_cast<std::size_t>(g.end - g.start)), c.colour, c.flags);
      continue;
    }
    queue_typed_text(c.routine, x, c.y, c.font, c.carried, std::u16string(p + g.start, p + g.end), true);
    x += GraphemeWidth(c, run, segment, g);
  }
}

// Not typing: the end point follows each grapheme (only when text is shown gradually), then the
// routine draws the run at once.
void DrawRunNow(layout_detail::LayoutCall& c, const layout_detail::Run& run, const std::int32_t begin,
                const std::int32_t end, const bool brace) {
  if (c.delay > 0.0) {
    std::int32_t x = c.x;
    std::size_t segment = run.first;
    for (const layout_detail::Piece& piece : PiecesOf(c, begin, end, brace)) {
      if (piece.closing != 0) continue;
      const GRAPHEME::SSEGMENT& g = piece.span;
      text_cursor_after(x, c.y, c.font, g.end - g.start);
      x += GraphemeWidth(c, run, segment, g);
    }
  }
  if (c.routine) c.routine(c.x, c.y, c.font, c.colour, &c.carried, c.text + begin, end - begin);
}

}  // namespace

namespace layout_detail {

std::int32_t Measure(const D3DFont* const font, const char16_t* const begin, const char16_t* const end) {
  if (const test::TextMeasure measure = MeasureOverride()) return measure(font, begin, end);
  if (!font || !font->Shared() || begin >= end) return 0;
  // The draw's own advance, not the padded width: pieces placed one after another must sit where
  // drawing the whole line at once puts them.
  const float pen = D3DFont::Advance(*font->Shared(), begin, end, font->DrawFlags(), font->user_icon);
  return static_cast<std::int32_t>(pen * font->scale_x);
}

float SegmentPen(const D3DFont* const font, const char16_t* const text, const std::int32_t begin,
                 const std::int32_t end, const std::int32_t length) {
  if (MeasureOverride() || !font || !font->Shared() || end <= begin) return -1.0f;
  const GRAPHEME::Selector selector = device_fonts::QualifySelector(font->DrawFlags());
  if (end - begin == 1) {
    const char16_t u = text[begin];
    if (u == 0 || u == u'\n' || u == u'\r' || (u >= 0xD800 && u <= 0xDFFF) || selector(u) != 0) return -1.0f;
    return D3DFont::Advance(*font->Shared(), text + begin, text + end, font->DrawFlags(), font->user_icon);
  }
  // "[...]": the walk takes it whole and moves nothing, when nothing inside opens, closes or
  // joins a neighbour, and no "]" follows to make its own "]" literal.
  if (text[begin] != u'[' || text[end - 1] != u']' || selector(u'[') != u']') return -1.0f;
  if (end < length && text[end] == u']') return -1.0f;
  for (std::int32_t i = begin + 1; i < end - 1; ++i)
    if (text[i] < 0x20 || text[i] > 0x7E || text[i] == u'[' || text[i] == u']') return -1.0f;
  return 0.0f;
}

float PenOf(LayoutCall& c, const std::size_t i) {
  const std::vector<TextSegment>& list = *c.list;
  if (c.pens.size() < list.size()) c.pens.resize(list.size(), kUnknownPen);
  if (c.pens[i] == kUnknownPen) c.pens[i] = SegmentPen(c.font, c.text, list[i].begin, list[i].end, c.length);
  return c.pens[i];
}

std::int32_t WidthOfPen(const D3DFont* const font, const float pen) {
  return static_cast<std::int32_t>(pen * font->scale_x);
}

void DrawRun(LayoutCall& c, const Run& run) {
  const std::vector<TextSegment>& list = *c.list;
  const std::int32_t begin = list[run.first].begin, end = list[run.last].end;
  const bool brace = list[run.first].brace;
  if (c.typing) TypeRun(c, run, begin, end, brace);
  else DrawRunNow(c, run, begin, end, brace);
  if (run.first == run.last) DrawReading(c, list[run.first], c.x, run.width);
}

}  // namespace layout_detail

void queue_typed_text(const MessageLineRoutine routine, const std::int32_t x, const std::int32_t y, D3DFont* const font,
                      const std::uint32_t colour, const std::u16string& text, const bool advance) {
  MessageTyping& typing = message_typing_state();
  TimedText t;
  t.due = typing.page_typing_time;
  t.draw = routine;
  t.x = x;
  t.y = y;
  t.font = Counted(font);
  t.colour = colour;
  t.text = text;
  typing.timed_texts.push_back(std::move(t));
  if (advance) typing.page_typing_time += text_delay_seconds();
  text_cursor_after(x, y, font, static_cast<std::int32_t>(text.size()));
}

namespace test {
void SetTextMeasure(const TextMeasure measure) { MeasureOverride() = measure; }
}  // namespace test

}  // namespace tovrane::script
