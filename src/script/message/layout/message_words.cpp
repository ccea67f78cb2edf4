// The global words, the mark-up selector, brace tokens, plain text and message lengths.
#include "script/message/layout/message_words.h"

#include <climits>
#include <locale>
#include <sstream>

#include "device/fonts/d3d_font.h"
#include "script/message/message_window.h"
#include "script/variables/script_variables.h"
#include "tlib/language/localize.h"
#include "tlib/sys/log.h"
#include "tlib/text/trans_code.h"

namespace tovrane::script {

namespace {

// Readings above a base text are shown: the scene's ruby switch is never turned off.
constexpr bool kRubyOn = true;

// Copies each char by value, which is right only for ASCII; the digits, signs, "." and "e" that
// Format produces all qualify.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

template <typename T>
std::u16string Format(const T value) {
  // The classic locale keeps digit grouping and a decimal comma out of the text. The stream's
  // default precision applies to doubles, so 1234567 as a double prints "1.23457e+06".
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return Widen(out.str());
}

bool IsDigit(const char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(const char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Without a window font the flags are 0, under which Script_QualifySelector still opens "{" and
// "[" but not "<".
std::uint32_t CurrentDrawFlags() {
  const auto& font = current_message_window().font;
  return font ? font->DrawFlags() : 0;
}

}  // namespace

// `p` must be NUL-terminated and not null, since the scan stops only at a character that doesn't
// fit.
long global_word_number(const char16_t* const p, const char16_t** const end) {
  const char16_t* q = p;
  while (IsBlank(*q)) ++q;
  const bool negative = *q == u'-';
  if (*q == u'-' || *q == u'+') ++q;
  if (!IsDigit(*q)) {
    // The scan goes back to `p`, so skipped blanks and a sign stay in the message: "# -x" becomes
    // word 0 followed by " -x".
    if (end) *end = p;
    return 0;
  }
  long long value = 0;
  for (; IsDigit(*q); ++q) {
    // Accumulation stops once the value passes INT_MAX + 1, so a long digit run can't overflow;
    // its remaining digits are still consumed and don't leak into the text.
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*q - u'0');
  }
  if (end) *end = q;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<long>(value);
}

std::u16string GetGlobalWord(const long number) {
  // Even numbers read "Result", odd ones "Code"; each pair of cases below then differs only in
  // format. A stored -1 gives "-1" for word 0 and "4294967295" for word 2.
  const char* const name = number % 2 == 0 ? "Result" : "Code";
  switch (number) {
    case 0:
    case 1: return Format(get_script_var(name));
    case 2:
    case 3: return Format(static_cast<std::uint32_t>(get_script_var(name)));
    case 4:
    case 5: return Format(static_cast<double>(get_script_var(name)));
    default: LogPrintfA("GetGlobalWord: error. no(%d)", static_cast<int>(number)); return {};
  }
}

std::u16string expand_global_words(const char16_t* const text) {
  std::u16string out;
  if (!text) return out;
  for (const char16_t* p = text; *p;) {
    if (*p != u'#') {
      out.push_back(*p++);
      continue;
    }
    const char16_t* end = nullptr;
    // Digits are taken greedily: "#12" asks for word 12, which logs and leaves nothing, not word 1
    // followed by "2".
    const long number = global_word_number(p + 1, &end);
    out += GetGlobalWord(number);
    // `end` is at least p + 1, so the loop always moves on, even for a lone "#". The inserted word
    // is not scanned again.
    p = end;
  }
  return out;
}

// Returns the closing character for an opening one, or 0 when it is plain text. "{" is tested
// before the no-markup flag, so that flag can't switch braces off.
int Script_QualifySelector(const std::uint32_t draw_flags, const int opening) {
  if (opening == u'{') return u'}';
  if (draw_flags & kDrawNoMarkup) return 0;
  if (opening == u'[') return u']';
  if (opening == u'<' && (draw_flags & kDrawTransformTags)) return u'>';
  return 0;
}

GRAPHEME::Selector message_selector(const D3DFont* const font) {
  const std::uint32_t flags = font ? font->DrawFlags() : CurrentDrawFlags();
  // The flags are captured by value, so the selector doesn't depend on the font staying alive and
  // doesn't follow later flag changes.
  return [flags](const int opening) { return Script_QualifySelector(flags, opening); };
}

std::optional<BraceToken> split_brace_token(const int closing, const GRAPHEME::SSEGMENT& span,
                                            const char16_t* const text) {
  if (closing != u'}' || span.end <= span.start || text[span.start] == u'/') return std::nullopt;
  // The base starts as the whole content and is cut at the first "/". For "{ab/cd}" at offset 0
  // the span is [1, 6), the base [1, 3) and the reading [4, 6). "{ab/}" has a base but no reading,
  // and in "a/b/c" the reading is "b/c".
  BraceToken token{span, std::nullopt};
  for (std::int32_t i = span.start; i < span.end; ++i) {
    if (text[i] != u'/') continue;
    token.base.end = i;
    if (kRubyOn && i + 1 < span.end) token.reading = GRAPHEME::SSEGMENT{i + 1, span.end};
    break;
  }
  return token;
}

std::u16string message_plain_text(const char16_t* const text, const std::int32_t length) {
  std::u16string out;
  if (!text) return out;
  const GRAPHEME::Selector selector = message_selector(nullptr);
  GRAPHEME::SplitGraphemes(
      text, length,
      [&](const GRAPHEME::SSEGMENT& g) {
        out.append(text + g.start, text + g.end);
        return true;
      },
      [&](const GRAPHEME::SSEGMENT&) {
        out.push_back(u'\n');
        return true;
      },
      &selector,
      [&](const int closing, const GRAPHEME::SSEGMENT& span) {
        // The base is copied as it stands, without another mark-up pass; "{ab/cd}x" gives "abx".
        if (const auto token = split_brace_token(closing, span, text))
          out.append(text + token->base.start, text + token->base.end);
        return true;
      });
  return out;
}

std::int32_t message_length(const std::int32_t length, const char16_t* const text, const std::int32_t type) {
  if (!text || length == 0 || text[0] == 0) return 0;
  if (type == 1) {
    // Bytes are counted by encoding the whole plain text in one go, as their number depends on the
    // code page; a failed encoding counts as 0.
    const std::u16string plain = message_plain_text(text, length);
    std::string bytes;
    TRANS_CODE::StringWriter<char> writer(&bytes);
    DWORD mode = 0;
    const TRANS_CODE::Result r =
        TRANS_CODE::EncodeToWriter(TRANS_CODE::MLANG::instance(), &mode, false, writer, ResolveLanguageCodePage(0),
                                   plain.c_str(), static_cast<int>(plain.size()));
    return r.hr < 0 ? 0 : static_cast<std::int32_t>(bytes.size());
  }
  const bool graphemes = type == 2;
  std::int64_t count = 0;
  // Measures a brace base, which the walk below reports as part of one span rather than grapheme
  // by grapheme. A letter with a combining accent is 2 code units but 1 grapheme.
  const auto units = [&](const std::int32_t begin, const std::int32_t end) -> std::int64_t {
    if (!graphemes) return end - begin;
    std::int64_t n = 0;
    GRAPHEME::CountGraphemes(text + begin, end - begin, [&n](const GRAPHEME::SSEGMENT&) {
      ++n;
      return true;
    });
    return n;
  };
  const GRAPHEME::Selector selector = message_selector(nullptr);
  GRAPHEME::SplitGraphemes(
      text, length,
      [&](const GRAPHEME::SSEGMENT& g) {
        count += graphemes ? 1 : g.end - g.start;
        return true;
      },
      [&](const GRAPHEME::SSEGMENT&) {
        ++count;
        return true;
      },
      &selector,
      [&](const int closing, const GRAPHEME::SSEGMENT& span) {
        // Readings, colour spans and rejected braces such as "{/x}" add nothing, matching what
        // message_plain_text leaves out.
        if (const auto token = split_brace_token(closing, span, text)) count += units(token->base.start, token->base.end);
        return true;
      });
  // The sum is kept in 64 bits so that it can be clamped here instead of wrapping.
  return count > INT_MAX ? INT_MAX : static_cast<std::int32_t>(count);
}

}  // namespace tovrane::script
