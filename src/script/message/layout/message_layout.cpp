// The message text layout's segmentation and line breaking: graphemes and spans become segments
// with their break flags, and each flush lays the collected segments out as display lines.
#include "script/message/layout/message_layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwctype>
#include <map>
#include <utility>

#include "app/settings/settings_values.h"
#include "device/fonts/d3d_font.h"
#include "script/message/message_log.h"
#include "script/message/message_metrics.h"
#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/message/layout/message_layout_call.h"
#include "script/message/layout/message_words.h"
#include "script/state/message_typing.h"
#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"
#include "tlib/text/grapheme_icu.h"

namespace tovrane::script {

using layout_detail::LayoutCall;
using layout_detail::Run;

namespace {

// Segments looked at in one go before the line is searched from its start instead.
constexpr std::size_t kWholeCheckLimit = 256;

std::vector<TextSegment>& ThreadSegments() {
  thread_local std::vector<TextSegment> list;
  return list;
}

std::u16string SystemText(const std::uint32_t number) {
  const WCHAR* const text = text_table_get(SystemTexts(), number);
  return text ? std::u16string(text) : std::u16string();
}

bool ContainsAny(const LayoutCall& c, const TextSegment& s, const std::u16string& set) {
  if (set.empty()) return false;
  for (std::int32_t i = s.begin; i < s.end; ++i)
    if (set.find(c.text[i]) != std::u16string::npos) return true;
  return false;
}

GRAPHEME::SSEGMENT Span(const TextSegment& s) { return {s.begin, s.end}; }

void MarkTextSegment(LayoutCall& c, const GRAPHEME::SSEGMENT& g) {
  if (g.end <= g.start) return;
  std::vector<TextSegment>& list = *c.list;
  list.push_back({g.start, g.end});
  TextSegment& s = list.back();
  if (c.wrap && ContainsAny(c, s, c.no_line_start)) {
    s.glued = s.no_line_start = true;
    return;
  }
  if (list.size() == 1) return;
  const GRAPHEME::SSEGMENT previous = Span(list[list.size() - 2]);
  if (c.worddivider) {
    const bool space = g.end - g.start == 1 && c.text[g.start] == u' ';
    s.glued = is_word_character(c.text, previous) && (space || is_word_character(c.text, g));
  } else {
    s.glued = is_digit_character(c.text, previous) && is_digit_character(c.text, g);
  }
}

// Consecutive segments belong to one run when they touch, carry no reading and agree on glue.
std::vector<Run> RunsOf(const LayoutCall& c, const std::size_t first, const std::size_t count) {
  const std::vector<TextSegment>& list = *c.list;
  std::vector<Run> runs;
  for (std::size_t i = first; i < first + count; ++i) {
    const TextSegment& s = list[i];
    if (!runs.empty() && i > first) {
      const TextSegment& p = list[i - 1];
      if (s.begin == p.end && !s.has_reading && !p.has_reading && s.glued == p.glued) {
        runs.back().last = i;
        continue;
      }
    }
    runs.push_back({i, i, 0});
  }
  return runs;
}

// The runs of the first n remaining segments with their widths. Every run but the last is the
// same for each n it belongs to, so its width is measured once per flush.
class RunMeasure {
 public:
  explicit RunMeasure(LayoutCall& c) : c_(c) {}
  std::int64_t Total(const std::size_t first, const std::size_t n) {
    runs_ = RunsOf(c_, first, n);
    std::int64_t total = 0;
    for (Run& r : runs_) {
      const auto key = std::make_pair(r.first, r.last);
      if (const float pen = SummedPen(r); pen >= 0.0f) {
        r.width = layout_detail::WidthOfPen(c_.font, pen);
      } else if (const auto found = widths_.find(key); found != widths_.end()) {
        r.width = found->second;
      } else {
        const std::vector<TextSegment>& list = *c_.list;
        r.width = layout_detail::Measure(c_.font, c_.text + list[r.first].begin, c_.text + list[r.last].end);
        widths_.emplace(key, r.width);
      }
      total += r.width;
    }
    first_ = first;
    count_ = n;
    return total;
  }
  // The runs of the first n remaining segments (measured again only when the last call differs).
  const std::vector<Run>& Runs(const std::size_t first, const std::size_t n) {
    if (first != first_ || n != count_) Total(first, n);
    return runs_;
  }

 private:
  // The run's pen summed over its segments when each may be (added in text order, as the font's
  // walk adds them), else -1. Each segment is measured once per flush.
  float SummedPen(const Run& r) {
    const std::vector<TextSegment>& list = *c_.list;
    float pen = 0.0f;
    for (std::size_t i = r.first; i <= r.last; ++i) {
      if (list[i].has_reading) return -1.0f;
      const float own = layout_detail::PenOf(c_, i);
      if (own < 0.0f) return -1.0f;
      pen += own;
    }
    return pen;
  }

  LayoutCall& c_;
  std::map<std::pair<std::size_t, std::size_t>, std::int32_t> widths_;
  std::vector<Run> runs_;
  std::size_t first_ = SIZE_MAX, count_ = 0;
};

void Indent(LayoutCall& c, const TextSegment& s) {
  const char16_t* const t = c.indent.c_str();
  const auto width_of_indent = [&] { return layout_detail::Measure(c.font, t, t + c.indent.size()); };
  bool aligned = !c.wrap_given;
  if (c.wrap_given) {
    const std::u16string_view own(c.text + s.begin, static_cast<std::size_t>(s.end - s.begin));
    if (c.first_line && own == c.indent) {
      c.x += width_of_indent();
    } else if (ContainsAny(c, s, c.no_indent)) {
      aligned = true;
    } else {
      c.x += width_of_indent();
    }
  }
  if (aligned && (c.style & 0x2))
    c.x += width_of_indent() - layout_detail::Measure(c.font, c.text + s.begin, c.text + s.end);
  c.first_line = false;
}

// The segment counts a line may end after, smallest first: before every unglued segment from the
// second on, and all of them last. They are found as the search asks for them.
class LineEnds {
 public:
  LineEnds(const std::vector<TextSegment>& list, const std::size_t first, const std::size_t remaining)
      : list_(list), first_(first), remaining_(remaining) {}
  bool Has(const std::size_t i) {
    while (ends_.size() <= i && !done_) {
      if (next_ > remaining_) {
        ends_.push_back(remaining_);
        done_ = true;
      } else {
        const std::size_t k = next_++;
        if (!list_[first_ + k - 1].glued) ends_.push_back(k - 1);
      }
    }
    return i < ends_.size();
  }
  std::size_t size() const { return ends_.size(); }
  std::size_t operator[](const std::size_t i) const { return ends_[i]; }

 private:
  const std::vector<TextSegment>& list_;
  std::size_t first_, remaining_;
  std::size_t next_ = 2;
  bool done_ = false;
  std::vector<std::size_t> ends_;
};

// The largest index whose line end passes `fits` (which holds up to some index and then fails),
// galloping from `start` in either direction, so the cost follows the line, not the text; -1: none.
template <typename Fits>
std::ptrdiff_t LargestFitting(LineEnds& ends, std::size_t start, Fits fits) {
  if (!ends.Has(start)) start = ends.size() - 1;
  std::size_t good = 0, bad = 0, step = 1;
  if (fits(ends[start])) {
    good = start;
    while (true) {
      const std::size_t probe = good + step;
      if (!ends.Has(probe)) {
        bad = ends.size();
        break;
      }
      if (!fits(ends[probe])) {
        bad = probe;
        break;
      }
      good = probe;
      step *= 2;
    }
  } else {
    bad = start;
    while (true) {
      if (bad == 0) return -1;
      const std::size_t probe = bad > step ? bad - step : 0;
      if (fits(ends[probe])) {
        good = probe;
        break;
      }
      bad = probe;
      step *= 2;
    }
  }
  while (bad - good > 1) {
    const std::size_t mid = good + (bad - good) / 2;
    if (fits(ends[mid])) good = mid;
    else bad = mid;
  }
  return static_cast<std::ptrdiff_t>(good);
}

// How many of the remaining segments form the next display line. A line takes the most
// segments that end where a break may fall and stay within the wrap limit (the hard limit when
// the last must not begin a line); a group that starts the line is never split. The search starts
// where the widths measured so far say the line ends.
std::size_t ChooseLine(LayoutCall& c, RunMeasure& measure, const std::size_t first, double& unit) {
  const std::vector<TextSegment>& list = *c.list;
  const std::size_t remaining = list.size() - first;
  const auto total = [&](const std::size_t n) {
    const std::int64_t t = measure.Total(first, n);
    if (n > 0 && t > 0) unit = static_cast<double>(t) / static_cast<double>(n);
    return t;
  };
  const auto fits_within = [&](const std::size_t n, const std::int32_t limit) { return c.x + total(n) <= limit; };
  const auto fits = [&](const std::size_t n) {
    return fits_within(n, list[first + n - 1].no_line_start ? c.hard_limit : c.wrap_limit);
  };
  if (unit <= 0.0 && remaining <= kWholeCheckLimit && fits(remaining)) return remaining;
  LineEnds ends(list, first, remaining);
  std::size_t guess = 0;
  if (unit > 0.0) {
    const double room = (static_cast<double>(c.wrap_limit) - c.x) / unit;
    const std::size_t want = room <= 1.0 ? 1 : static_cast<std::size_t>(std::min(room, 1e9));
    while (ends.Has(guess + 1) && ends[guess + 1] <= want) ++guess;
  }
  const std::ptrdiff_t wrap = LargestFitting(ends, guess, [&](std::size_t n) { return fits_within(n, c.wrap_limit); });
  // The hard limit matters only past the wrap limit's line end; that end's successor was measured
  // already, and when it passes the hard limit too the search goes on from there.
  std::ptrdiff_t hard = wrap;
  const std::size_t next = wrap < 0 ? 0 : static_cast<std::size_t>(wrap) + 1;
  if (ends.Has(next) && fits_within(ends[next], c.hard_limit))
    hard = LargestFitting(ends, next, [&](std::size_t n) { return fits_within(n, c.hard_limit); });
  std::ptrdiff_t best = wrap;
  for (std::ptrdiff_t i = hard; i > wrap; --i) {
    if (list[first + ends[static_cast<std::size_t>(i)] - 1].no_line_start) {
      best = i;
      break;
    }
  }
  if (best < 0) return ends[0];
  return ends[static_cast<std::size_t>(best)];
}

void FlushLayoutSegments(LayoutCall& c) {
  std::vector<TextSegment>& list = *c.list;
  c.x = c.line_start_x;
  std::size_t first = 0;
  RunMeasure measure(c);
  // The mean width of a segment measured so far; at first the font's advance.
  const D3DFont::SSharedObject* const shared = c.font ? c.font->Shared().get() : nullptr;
  double unit = shared && shared->advance > 0 ? static_cast<double>(shared->advance) : 0.0;
  while (first < list.size()) {
    if (c.x <= c.line_start_x) Indent(c, list[first]);
    const std::size_t n = ChooseLine(c, measure, first, unit);
    const std::vector<Run> runs = measure.Runs(first, n);
    for (const Run& run : runs) {
      layout_detail::DrawRun(c, run);
      c.x = pixel_sum(c.x, run.width);
    }
    c.segments += static_cast<std::int32_t>(n);
    if (c.line_ended) {
      c.line_ended = false;
      ++c.lines;
    }
    first += n;
    if (first < list.size()) {
      c.x = c.line_start_x;
      c.y = pixel_sum(c.y, c.line_advance);
      c.line_ended = true;
    }
  }
  list.clear();
  c.pens.clear();
}

void ReadLanguage(LayoutCall& c) {
  const INTERNATIONAL::LocalizeInfoEx& info = get_localize_info();
  c.wrap = info.wrap[0] != 0;
  c.wrap_given = info.wrap_given != 0;
  c.worddivider = info.worddivider != 0;
  c.no_line_start = SystemText(10);
  c.no_indent = SystemText(11);
  c.indent = SystemText(223);
}

// The columns, scaled when the font's line height is not the message line height.
std::int32_t Columns(const std::int32_t line_height) {
  std::int32_t columns = pixel_sum(text_column(), 2);
  const std::int32_t message_line = message_metrics().line;
  if (line_height != 0 && line_height != message_line)
    columns = clamp_to_int32(std::int64_t{columns} * message_line / line_height);
  return columns;
}

}  // namespace

double text_delay_seconds() {
  const double own = message_typing_state().text_draw_time;
  return own >= 0.0 ? own : text_speed_seconds(Settings().TextSpeed);
}

bool is_word_character(const char16_t* const text, const GRAPHEME::SSEGMENT& segment) {
  const std::int32_t n = segment.end - segment.start;
  const GRAPHEME::CodePointResult cp = GRAPHEME::GetSegmentCodePoint(text + segment.start, n);
  bool word = false;
  if (cp.status >= 0) {
    if (const GRAPHEME::IcuCharClasses* const classes = GRAPHEME::GetIcuCharClasses())
      word = classes->test[GRAPHEME::IcuCharClasses::alnum](cp.code_point) != 0;
    else
      word = cp.code_point >= 0xFFFF || std::iswalnum(static_cast<std::wint_t>(cp.code_point)) != 0;
  }
  if (word || n != 1) return word;
  const char16_t unit = text[segment.start];
  return unit == 0x00A0 || unit == 0x2007 || unit == 0x202F;
}

bool is_digit_character(const char16_t* const text, const GRAPHEME::SSEGMENT& segment) {
  const GRAPHEME::CodePointResult cp =
      GRAPHEME::GetSegmentCodePoint(text + segment.start, segment.end - segment.start);
  if (cp.status < 0) return false;
  if (const GRAPHEME::IcuCharClasses* const classes = GRAPHEME::GetIcuCharClasses())
    return classes->test[GRAPHEME::IcuCharClasses::digit](cp.code_point) != 0;
  return cp.code_point >= 0xFFFF || std::iswdigit(static_cast<std::wint_t>(cp.code_point)) != 0;
}

const std::vector<TextSegment>& layout_segments() { return ThreadSegments(); }

bool layout_message_text(const std::int32_t x, const std::int32_t y, const std::int32_t line_advance,
                         const char16_t* const text, const std::uint32_t colour, const MessageLineRoutine routine,
                         D3DFont* const font, const bool typing, std::int32_t* const lines,
                         std::int32_t* const segments) {
  if (lines) *lines = 1;
  if (segments) *segments = 0;
  if (!text || !text[0]) return true;
  LayoutCall c;
  c.text = text;
  c.length = static_cast<std::int32_t>(std::char_traits<char16_t>::length(text));
  c.font = font ? font : current_message_window().font.get();
  c.routine = routine;
  c.delay = text_delay_seconds();
  c.typing = typing && c.delay > 0.0;
  const D3DFont::SSharedObject* const shared = c.font ? c.font->Shared().get() : nullptr;
  c.flags = c.font ? c.font->DrawFlags() : 0;
  c.style = shared ? shared->description.flags : 0;
  c.selector = message_selector(c.font);
  const std::int32_t own_height = shared ? shared->line_height : 0;
  const std::int32_t lh = own_height != 0 ? own_height : message_metrics().line;
  // A column count from a script can be anything: the limits are held within 32 bits.
  c.wrap_limit = pixel_sum(x, pixel_product(lh, Columns(own_height)));
  c.hard_limit = pixel_sum(c.wrap_limit, std::int64_t{lh} * 150 / 100);
  ReadLanguage(c);
  c.list = &ThreadSegments();
  c.list->clear();
  c.x = c.line_start_x = x;
  c.y = y;
  c.line_advance = line_advance;
  c.colour = c.carried = colour;

  // The walk only collects; the layout measures afterwards, outside the walk's callbacks, where
  // each measure would otherwise open a break iterator of its own.
  struct Event {
    int kind;  // 0 grapheme, 1 line break, else the closing character of a span
    GRAPHEME::SSEGMENT span;
  };
  std::vector<Event> events;
  const int result = GRAPHEME::SplitGraphemes(
      text, c.length,
      [&events](const GRAPHEME::SSEGMENT& g) {
        events.push_back({0, g});
        return true;
      },
      [&events](const GRAPHEME::SSEGMENT& g) {
        events.push_back({1, g});
        return true;
      },
      &c.selector,
      [&events](const int closing, const GRAPHEME::SSEGMENT& span) {
        events.push_back({closing, span});
        return true;
      });
  for (const Event& e : events) {
    if (e.kind == 0 || e.kind == u']') c.pieces.push_back({e.kind, e.span});
    if (e.kind == 0) {
      MarkTextSegment(c, e.span);
    } else if (e.kind == 1) {
      FlushLayoutSegments(c);
      c.x = c.line_start_x;
      c.y = pixel_sum(c.y, c.line_advance);
      c.line_ended = true;
    } else if (e.kind != u'}') {
      c.list->push_back({e.span.start - 1, std::min(e.span.end + 1, c.length)});
    } else if (const auto token = split_brace_token(e.kind, e.span, c.text)) {
      TextSegment s{token->base.start, token->base.end};
      s.brace = true;
      if (token->reading) {
        s.has_reading = true;
        s.reading_begin = token->reading->start;
        s.reading_end = token->reading->end;
      }
      c.list->push_back(s);
    }
  }
  FlushLayoutSegments(c);
  if (lines) *lines = c.lines;
  if (segments) *segments = c.segments;
  return result >= 0;
}

}  // namespace tovrane::script
