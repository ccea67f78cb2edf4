// Grapheme walks: ICU's character break iterator, the built-in fallback rule, and the split of
// a text into segments, line breaks and bracketed spans.
#include "tlib/text/grapheme.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "tlib/text/grapheme_icu.h"

namespace GRAPHEME {
namespace {

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool in_combining_set(std::int32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
         (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0x180B && cp <= 0x180D) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) || cp == 0x3099 || cp == 0x309A;
}

// The code point at p and its width in units; a pair is read only when both halves lie before
// `end` (null: no bound).
struct code_point_at {
  std::int32_t value;
  int units;
};
code_point_at read_code_point(const WCHAR* p, const WCHAR* end) {
  if (is_high_surrogate(p[0]) && (!end || p + 1 < end) && is_low_surrogate(p[1]))
    return {0x10000 + ((p[0] - 0xD800) << 10) + (p[1] - 0xDC00), 2};
  return {p[0], 1};
}

const WCHAR* find_end(const WCHAR* p, const WCHAR* end) {
  if ((end && p >= end) || *p == 0) return p;
  p += read_code_point(p, end).units;
  while ((!end || p < end) && *p != 0) {
    const code_point_at next = read_code_point(p, end);
    if (!in_combining_set(next.value)) break;
    p += next.units;
  }
  return p;
}

int builtin_walk(const WCHAR* text, int length, const SegmentCallback& callback) {
  const WCHAR* const end = text + length;
  for (const WCHAR* p = text; p < end;) {
    const WCHAR* q = find_end(p, end);
    if (q == p) break;  // a NUL ends the walk
    if (q >= end) q = end;
    if (!callback({static_cast<std::int32_t>(p - text), static_cast<std::int32_t>(q - text)})) return kWalkStopped;
    p = q;
  }
  return kWalkComplete;
}

// The calling thread's character break iterator, kept between walks: opening one builds its
// rule tables, which costs more than walking a line of text. It is reopened when the default
// locale changes; a walk begun inside another walk's callback opens one of its own.
class cached_iterator {
 public:
  ~cached_iterator() {
    if (iterator_) api_->close(iterator_);
  }
  // An iterator for the locale, or null when this thread's is in use or cannot be opened.
  void* take(const IcuBreak& api, const char* locale) {
    if (busy_) return nullptr;
    const std::string_view name = locale ? locale : "";
    if (!iterator_ || &api != api_ || name != locale_) {
      if (iterator_) api_->close(iterator_);
      iterator_ = nullptr;
      IcuErrorCode status = 0;
      void* const opened = api.open(0, locale, nullptr, 0, &status);
      if (!opened || status > 0) {
        if (opened) api.close(opened);
        return nullptr;
      }
      iterator_ = opened;
      api_ = &api;
      locale_.assign(name);
    }
    busy_ = true;
    return iterator_;
  }
  void give_back() { busy_ = false; }

 private:
  void* iterator_ = nullptr;
  const IcuBreak* api_ = nullptr;
  std::string locale_;
  bool busy_ = false;
};

thread_local cached_iterator thread_iterator;

// Walks with an opened ICU text; failures before the first segment are negative results.
template <class Open>
int icu_walk(Open open_text, const SegmentCallback& callback) {
  const IcuText* const text_api = GetIcuText();
  const IcuBreak* const break_api = GetIcuBreak();
  const IcuLocale* const locale = GetIcuLocale();
  if (!text_api || !break_api || !locale) return E_NOTIMPL;
  IcuErrorCode status = 0;
  void* const ut = open_text(*text_api, &status);
  if (!ut || status > 0) {
    if (ut) text_api->close(ut);
    return E_FAIL;
  }
  const char* const locale_name = locale->getDefault();
  void* const cached = thread_iterator.take(*break_api, locale_name);
  void* const bi = cached ? cached : break_api->open(0, locale_name, nullptr, 0, &status);
  int result = E_FAIL;
  if (bi && status <= 0) {
    break_api->setUText(bi, ut, &status);
    if (status <= 0) {
      result = kWalkComplete;
      std::int32_t start = break_api->first(bi);
      for (std::int32_t end = break_api->next(bi); end != -1; end = break_api->next(bi)) {
        if (!callback({start, end})) {
          result = kWalkStopped;
          break;
        }
        start = end;
      }
    }
  }
  if (cached) {
    thread_iterator.give_back();
  } else if (bi) {
    break_api->close(bi);
  }
  text_api->close(ut);
  return result;
}

int text_length(const WCHAR* text) { return static_cast<int>(std::u16string_view(text).size()); }

thread_local std::uint64_t walks_on_this_thread = 0;

}  // namespace

const WCHAR* FindGraphemeEnd(const WCHAR* p) { return find_end(p, nullptr); }

int CountGraphemes(const WCHAR* text, int length, const SegmentCallback& callback) {
  if (!text) return E_INVALIDARG;
  if (length < 0) length = text_length(text);
  if (length == 0) return kWalkComplete;
  ++walks_on_this_thread;
  // Printable ASCII has no marks, joiners or CR LF: each unit is a grapheme under every rule
  // set, so a text of nothing else is walked without the break iterator.
  if (std::all_of(text, text + length, [](const WCHAR u) { return u >= 0x20 && u <= 0x7E; })) {
    for (std::int32_t i = 0; i < length; ++i)
      if (!callback({i, i + 1})) return kWalkStopped;
    return kWalkComplete;
  }
  const int result = icu_walk(
      [&](const IcuText& api, IcuErrorCode* status) { return api.openUChars(nullptr, text, length, status); }, callback);
  return result >= 0 ? result : builtin_walk(text, length, callback);
}

int CountGraphemesUtf8(const char* first, const char* last, const SegmentCallback& callback) {
  if (!first || !last || last <= first) return kWalkComplete;
  ++walks_on_this_thread;
  const int result = icu_walk(
      [&](const IcuText& api, IcuErrorCode* status) { return api.openUTF8(nullptr, first, last - first, status); },
      callback);
  if (result >= 0) return result;
  // Without ICU one byte is one segment; a NUL ends the walk.
  for (const char* p = first; p < last && *p != 0; ++p) {
    if (!callback({static_cast<std::int32_t>(p - first), static_cast<std::int32_t>(p + 1 - first)})) return kWalkStopped;
  }
  return kWalkComplete;
}

CodePointResult GetSegmentCodePoint(const WCHAR* segment, int length) {
  if (!segment) return {0, E_INVALIDARG};
  if (length <= 0) return {0, E_FAIL};
  if (length == 1) return {segment[0], S_OK};
  const code_point_at first = read_code_point(segment, segment + length);
  if (length == 2 && first.units == 2) return {first.value, S_OK};
  if (in_combining_set(first.value)) return {0, E_FAIL};
  return {first.value, 100};
}

bool IsPrintable(std::int32_t cp) {
  if (const IcuCharClasses* classes = GetIcuCharClasses()) return classes->test[IcuCharClasses::print](cp) != 0;
  if (cp >= 0xFFFF) return true;
  return cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F) && !(cp >= 0xD800 && cp <= 0xDFFF);
}

bool IsSpace(std::int32_t cp) {
  if (const IcuCharClasses* classes = GetIcuCharClasses()) return classes->test[IcuCharClasses::space](cp) != 0;
  if (cp >= 0xFFFF) return false;
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x2006) ||
         (cp >= 0x2008 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x205F || cp == 0x3000;
}

SegmentCallback AppendPrintableSegment(const WCHAR* text, std::u16string& output) {
  return [text, &output](const SSEGMENT& g) {
    const CodePointResult cp = GetSegmentCodePoint(text + g.start, g.end - g.start);
    if (cp.status >= 0 && IsPrintable(cp.code_point)) {
      output.append(text + g.start, text + g.end);
    } else if (cp.status >= 0 && IsSpace(cp.code_point)) {
      output.push_back(u' ');
    }
    return true;
  };
}

namespace {

// The state of one split: each segment is handled one step late, with its neighbours known.
class splitter {
 public:
  splitter(const WCHAR* text, int length, SegmentCallback segment, SegmentCallback line_break,
           const Selector* selector, SpanCallback span)
      : text_(text),
        length_(length),
        segment_(segment ? std::move(segment) : [](const SSEGMENT&) { return true; }),
        line_break_(line_break ? std::move(line_break) : [](const SSEGMENT&) { return true; }),
        selector_(selector && *selector ? selector : nullptr),
        span_(span ? std::move(span) : [](int, const SSEGMENT&) { return true; }) {}

  int run() {
    // One code unit is one segment whatever the rules (text drawn a grapheme at a time comes
    // so): it is handled without a walk through the segmenter, counted as one all the same.
    if (length_ == 1) {
      ++walks_on_this_thread;
      held_ = true;
      current_ = {{0, 1}, 0, 1};
    }
    int result = length_ == 1 ? kWalkComplete : CountGraphemes(text_, length_, [this](const SSEGMENT& next) {
      if (!held_) {
        held_ = true;
        current_ = {{next.start, next.end}, next.start, next.end};
        return true;
      }
      current_.next_end = next.end;
      const bool go_on = handle(current_);
      current_ = {{next.start, next.end}, current_.start, next.end};
      return go_on;
    });
    if (result == kWalkComplete && held_ && current_.start < length_) {
      // The last segment has no next one. (A walk that a NUL ended leaves the rest unread
      // rather than stretching the last segment over it.)
      current_.next_end = current_.end;
      if (!handle(current_)) result = kWalkStopped;
    }
    if (result != kWalkComplete) return result;
    if (span_code_ != 0) {
      span_(span_code_, {span_start_, length_});
      return kSpanUnclosed;
    }
    return kWalkComplete;
  }

 private:
  // The unit of a one-unit segment, else 0.
  int unit_of(std::int32_t start, std::int32_t end) const { return end - start == 1 ? text_[start] : 0; }

  bool handle(const SGRAPHEMEEX& g) {
    if (g.end <= g.start) return true;
    if (skip_next_) {
      skip_next_ = false;
      return true;
    }
    if (literal_next_) {
      literal_next_ = false;
      return segment_(g);
    }
    const int ch = unit_of(g.start, g.end);
    if (g.end - g.start == 1 && ch == 0) return true;
    if (g.end - g.start == 2 && text_[g.start] == u'\r' && text_[g.start + 1] == u'\n') return line_break_(g);
    const bool has_next = g.next_end > g.end;
    const int next_ch = has_next ? unit_of(g.end, g.next_end) : 0;
    if (span_code_ != 0) {
      if (ch != span_code_ || (has_next && next_ch == ch)) return true;
      const int code = span_code_;
      span_code_ = 0;
      return span_(code, {span_start_, g.start});
    }
    if (ch == u'\n') return line_break_(g);
    if (ch == u'\r') {
      if (has_next && next_ch == u'\n') {
        skip_next_ = true;
        return line_break_({g.start, g.next_end});
      }
      return line_break_(g);
    }
    if (ch != 0 && selector_) {
      if (const int closing = (*selector_)(ch); closing != 0) {
        if (has_next && next_ch == ch) {
          literal_next_ = true;
        } else {
          span_code_ = closing;
          span_start_ = g.end;
        }
        return true;
      }
    }
    return segment_(g);
  }

  const WCHAR* text_;
  int length_;
  SegmentCallback segment_;
  SegmentCallback line_break_;
  const Selector* selector_;
  SpanCallback span_;
  bool held_ = false;
  SGRAPHEMEEX current_{};
  bool skip_next_ = false;
  bool literal_next_ = false;
  int span_code_ = 0;
  std::int32_t span_start_ = 0;
};

}  // namespace

int SplitGraphemes(const WCHAR* text, int length, SegmentCallback segment, SegmentCallback line_break,
                   const Selector* selector, SpanCallback span) {
  if (!text) return E_INVALIDARG;
  if (length < 0) length = text_length(text);
  if (length == 0) return kWalkComplete;
  splitter split(text, length, std::move(segment), std::move(line_break), selector, std::move(span));
  return split.run();
}

namespace test {
std::uint64_t WalksOnThisThread() { return walks_on_this_thread; }
}  // namespace test

}  // namespace GRAPHEME
