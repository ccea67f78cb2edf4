// The printf formatter with Microsoft meanings. Numbers are converted with std::to_chars;
// no pattern ever reaches the C library's printf.
//
// Invariant: every argument is read with the promoted type its conversion and size prefix
// name, so a pattern that matches its arguments never reads past them.
#include "platform/kernel/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/strings.h"

namespace {

// Turns a printf pattern and its arguments into text, wide or narrow. Run walks the pattern, has
// ParseSpec fill a Spec for each conversion and passes it to the method for that kind of value,
// which reads the argument and, except for pointers, pads the result through Pad. The arguments
// come from one va_list, so they must be read strictly in pattern order. The whole text is built
// first, and copy_s or copy_cch then fits it to a caller's buffer. ArgumentKinds parses a pattern
// without reading arguments, so a change to what Run reads must be matched there.
enum class Size { kNone, kChar, kShort, kLong32, kLongLong, kPointer, kLongDouble };

// One conversion as parsed. Precision -1 means none was given, which differs from 0: "%.0f" drops
// the decimals while "%f" writes six.
struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;
  Size size = Size::kNone;
  bool narrow_prefix = false;  // h on s/c
  bool wide_prefix = false;    // l or w on s/c
  char conversion = 0;
};

// Reads digits and moves p past them; no digits give 0, so "%.f" has precision 0. Growth stops at
// nine digits, at most 999,999,999, which keeps the value inside int while the rest of a longer
// number is still skipped.
template <class P>
int parse_number(const P*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value < 100000000) value = value * 10 + (*p - '0');
    ++p;
  }
  return value;
}

// Reads one conversion's flags, width, precision, size prefix and letter; a `*` width or
// precision takes its value from read_star().
template <class P, class ReadStar>
bool ParseSpec(const P*& p, Spec& spec, ReadStar read_star) {
  // Flags come in any order. A leading 0 is taken here, before the width, so "%08d" is the zero
  // flag and width 8.
  for (;; ++p) {
    if (*p == '-') spec.left = true;
    else if (*p == '+') spec.plus = true;
    else if (*p == ' ') spec.space = true;
    else if (*p == '#') spec.alt = true;
    else if (*p == '0') spec.zero = true;
    else break;
  }
  if (*p == '*') {
    spec.width = read_star();
    // A negative `*` width means left-justify by its magnitude: -5 acts as "-5" in the pattern.
    // The lowest int has no positive counterpart, so it becomes 0.
    if (spec.width < 0) {
      spec.left = true;
      spec.width = spec.width == std::numeric_limits<int>::min() ? 0 : -spec.width;
    }
    ++p;
  } else {
    spec.width = parse_number(p);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      spec.precision = read_star();
      if (spec.precision < 0) spec.precision = -1;
      ++p;
    } else {
      spec.precision = parse_number(p);
    }
  }
  // Size prefixes, Microsoft spellings included.
  if (p[0] == 'h' && p[1] == 'h') spec.size = Size::kChar, p += 2;
  else if (p[0] == 'h') spec.size = Size::kShort, spec.narrow_prefix = true, ++p;
  else if (p[0] == 'l' && p[1] == 'l') spec.size = Size::kLongLong, p += 2;
  else if (p[0] == 'l' || p[0] == 'w') spec.size = Size::kLong32, spec.wide_prefix = true, ++p;
  else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') spec.size = Size::kLongLong, p += 3;
  else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') spec.size = Size::kLong32, p += 3;
  else if (p[0] == 'I' || p[0] == 'z' || p[0] == 't') spec.size = Size::kPointer, ++p;
  else if (p[0] == 'j') spec.size = Size::kLongLong, ++p;
  else if (p[0] == 'L') spec.size = Size::kLongDouble, ++p;
  // A failure leaves p on the unit that stopped it, possibly the terminator, which callers must
  // not step over. A negative char turns into a huge unsigned value here, so bytes from 0x80 up
  // are refused whether char is signed or not.
  if (*p == 0 || static_cast<std::uint32_t>(*p) > 0x7F) return false;
  spec.conversion = static_cast<char>(*p);
  return true;
}

// Appends to the caller's string and reads from its own copy of the argument list, which the
// destructor ends; a copied Formatter would end that list twice, so copying is forbidden. The
// caller's va_list stays the caller's to end.
template <class Out>
class Formatter {
 public:
  // narrow_code_page: the code page of narrow output, into which wide arguments are converted.
  Formatter(std::basic_string<Out>& out, va_list args, UINT narrow_code_page = CP_UTF8)
      : out_(out), narrow_code_page_(narrow_code_page) {
    va_copy(args_, args);
  }
  ~Formatter() { va_end(args_); }
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  template <class P>
  void Run(const P* pattern);

 private:
  void Integer(const Spec& spec);
  void Floating(const Spec& spec);
  void Text(const Spec& spec, bool pattern_is_wide);
  void Character(const Spec& spec, bool pattern_is_wide);
  void Pointer();
  void Pad(std::size_t length, const Spec& spec, std::basic_string_view<Out> body, std::string_view prefix = {});
  void AppendAscii(std::string_view text) {
    for (const char c : text) out_.push_back(static_cast<Out>(static_cast<unsigned char>(c)));
  }

  // Wide text in the output's encoding.
  std::basic_string<Out> FromWide(std::u16string_view wide) const;

  std::basic_string<Out>& out_;
  UINT narrow_code_page_;
  va_list args_;
};


template <class Out>
void Formatter<Out>::Pad(std::size_t length, const Spec& spec, std::basic_string_view<Out> body,
                         std::string_view prefix) {
  // Width counts output units, prefix included. Zeros go between sign and digits, spaces before
  // the sign: -42 in width 6 gives "-00042" or three spaces and "-42". Left-justifying overrides
  // the zero flag.
  const std::size_t total = length + prefix.size();
  const std::size_t fill = static_cast<std::size_t>(spec.width) > total ? spec.width - total : 0;
  if (!spec.left && !spec.zero) out_.append(fill, Out(' '));
  AppendAscii(prefix);
  if (!spec.left && spec.zero) out_.append(fill, Out('0'));
  out_.append(body.data(), body.size());
  if (spec.left) out_.append(fill, Out(' '));
}

template <class Out>
void Formatter<Out>::Integer(const Spec& spec) {
  const char c = spec.conversion;
  const bool is_signed = c == 'd' || c == 'i';
  std::uint64_t magnitude = 0;
  bool negative = false;
  if (is_signed) {
    std::int64_t v;
    switch (spec.size) {
      // A variadic char or short arrives as an int, so it is read as one and then cut down: 300
      // under "%hhd" prints 44.
      case Size::kChar: v = static_cast<signed char>(va_arg(args_, int)); break;
      case Size::kShort: v = static_cast<short>(va_arg(args_, int)); break;
      case Size::kLongLong: v = va_arg(args_, long long); break;
      case Size::kPointer: v = va_arg(args_, std::intptr_t); break;
      // Plain and `l` sizes both read 32 bits, since long has 32 bits in Microsoft patterns; a
      // 64-bit argument needs `ll` or `I64`.
      default: v = va_arg(args_, int); break;
    }
    negative = v < 0;
    // Negated as unsigned, so the lowest 64-bit value gives 2^63 without signed overflow.
    magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  } else {
    switch (spec.size) {
      case Size::kChar: magnitude = static_cast<unsigned char>(va_arg(args_, unsigned)); break;
      case Size::kShort: magnitude = static_cast<unsigned short>(va_arg(args_, unsigned)); break;
      case Size::kLongLong: magnitude = va_arg(args_, unsigned long long); break;
      case Size::kPointer: magnitude = va_arg(args_, std::uintptr_t); break;
      default: magnitude = va_arg(args_, unsigned); break;
    }
  }
  const int base = (c == 'x' || c == 'X') ? 16 : (c == 'o' ? 8 : 10);
  char digits[80];
  std::size_t n = 0;
  if (!(spec.precision == 0 && magnitude == 0)) {
    n = static_cast<std::size_t>(std::to_chars(digits, digits + 64, magnitude, base).ptr - digits);
    if (c == 'X')
      for (std::size_t i = 0; i < n; ++i)
        if (digits[i] >= 'a') digits[i] = static_cast<char>(digits[i] - 'a' + 'A');
  }
  std::string body;
  // Precision is a minimum number of digits: "%.5d" of 42 puts three zeros before the two digits.
  // The comparison is signed so that precision -1 adds none.
  if (spec.precision > static_cast<int>(n)) body.assign(spec.precision - n, '0');
  // `#` makes an octal number start with 0, once: 8 gives "010", while zeros from the precision or
  // the single digit of 0 already serve. With "%#.0o" a 0 has no digits and gets its 0 here.
  if (c == 'o' && spec.alt && (body.empty() && (n == 0 || digits[0] != '0'))) body.push_back('0');
  body.append(digits, n);
  std::string_view prefix;
  if (negative) prefix = "-";
  else if (is_signed && spec.plus) prefix = "+";
  else if (is_signed && spec.space) prefix = " ";
  else if (spec.alt && magnitude != 0 && c == 'x') prefix = "0x";
  else if (spec.alt && magnitude != 0 && c == 'X') prefix = "0X";
  Spec padding = spec;
  // A given precision cancels the zero flag: "%08.3d" of 5 is five spaces and "005".
  if (spec.precision >= 0) padding.zero = false;
  std::basic_string<Out> converted(body.begin(), body.end());
  Pad(converted.size(), padding, converted, prefix);
}

// Microsoft %g: shortest of fixed and scientific by the exponent, trailing zeros removed
// unless '#' is given.
std::string format_general(double v, int precision, bool alt) {
  const int p = precision == 0 ? 1 : precision;
  std::vector<char> buffer(static_cast<std::size_t>(p) + 400);
  // Written in scientific form first, because the choice depends on the exponent after rounding:
  // 999999.9 at precision 6 rounds to 1.00000e+06, so its exponent is 6, not 5, and it prints as
  // "1e+06".
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::scientific, p - 1);
  const std::string scientific(buffer.data(), result.ptr);
  const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
  std::string text;
  if (exponent < p && exponent >= -4) {
    // The digits after the point are those left over: 1234.5 at precision 6 has exponent 3, so 6 -
    // 1 - 3 = 2 and the text is "1234.50" before trimming.
    result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed, p - 1 - exponent);
    text.assign(buffer.data(), result.ptr);
  } else {
    text = scientific;
  }
  if (!alt) {
    // The exponent is set aside so that its zeros survive the trimming: "1.50000e+10" becomes
    // "1.5e+10".
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e), tail = e == std::string::npos ? "" : text.substr(e);
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    text = mantissa + tail;
  } else if (text.find('.') == std::string::npos) {
    // `#` promises a point even with no digits after it: "5" becomes "5." and "5e+10" becomes
    // "5.e+10".
    const std::size_t e = text.find('e');
    text.insert(e == std::string::npos ? text.size() : e, ".");
  }
  return text;
}

template <class Out>
void Formatter<Out>::Floating(const Spec& spec) {
  // Read as double for every size, `L` included, because Microsoft's long double is a double.
  const double v = va_arg(args_, double);
  const char c = spec.conversion;
  const bool upper = c == 'F' || c == 'E' || c == 'G' || c == 'A';
  // The sign bit is taken rather than v < 0, so -0.0 keeps its minus.
  const bool negative = std::signbit(v);
  const double magnitude = std::fabs(v);
  std::string body;
  Spec padding = spec;
  if (std::isnan(v) || std::isinf(v)) {
    body = std::isnan(v) ? "nan" : "inf";
    padding.zero = false;
  } else {
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    // The largest double has 309 digits before the point, so 400 chars beyond the precision hold
    // any fixed result with its point.
    std::vector<char> buffer(static_cast<std::size_t>(precision) + 400);
    char* const begin = buffer.data();
    char* const end = begin + buffer.size();
    if (c == 'f' || c == 'F') {
      body.assign(begin, std::to_chars(begin, end, magnitude, std::chars_format::fixed, precision).ptr);
      if (spec.alt && precision == 0) body.push_back('.');
    } else if (c == 'e' || c == 'E') {
      body.assign(begin, std::to_chars(begin, end, magnitude, std::chars_format::scientific, precision).ptr);
      if (spec.alt && precision == 0) body.insert(body.find('e'), ".");
    } else if (c == 'g' || c == 'G') {
      body = format_general(magnitude, precision, spec.alt);
    } else {
      // Thirteen hex digits hold the 52 fraction bits exactly. std::to_chars writes no 0x of its
      // own, so it is put in front.
      const int hex_precision = spec.precision < 0 ? 13 : spec.precision;
      body = "0x" + std::string(begin, std::to_chars(begin, end, magnitude, std::chars_format::hex, hex_precision).ptr);
    }
  }
  if (upper)
    for (char& ch : body)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  std::string_view prefix;
  if (negative) prefix = "-";
  else if (spec.plus) prefix = "+";
  else if (spec.space) prefix = " ";
  std::basic_string<Out> converted(body.begin(), body.end());
  Pad(converted.size(), padding, converted, prefix);
}

// The limit is tested before the unit is read, so a text with a precision needs no terminator
// within that many units.
template <class T>
std::size_t bounded_length(const T* text, int precision) {
  std::size_t n = 0;
  const std::size_t limit = precision < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(precision);
  while (n < limit && text[n]) ++n;
  return n;
}

// The source's unit width picks the overload. Equal widths copy the units as they are, so narrow
// text in narrow output is not converted, whatever the code page.
template <class Out>
std::basic_string<Out> convert_text(std::string_view narrow);
template <>
std::basic_string<char> convert_text<char>(std::string_view narrow) { return std::string(narrow); }
template <>
std::basic_string<char16_t> convert_text<char16_t>(std::string_view narrow) { return platform::Utf8ToUtf16(narrow); }

template <class Out>
std::basic_string<Out> convert_text(std::u16string_view wide);
template <>
std::basic_string<char> convert_text<char>(std::u16string_view wide) { return platform::Utf16ToUtf8(wide); }
template <>
std::basic_string<char16_t> convert_text<char16_t>(std::u16string_view wide) { return std::u16string(wide); }

template <class Out>
std::basic_string<Out> Formatter<Out>::FromWide(std::u16string_view wide) const {
  if constexpr (sizeof(Out) == 1) {
    if (narrow_code_page_ != CP_UTF8 && !wide.empty()) {
      const int units = static_cast<int>(wide.size());
      // The first call measures, the second writes. With an explicit length neither counts a
      // terminator; a failed measurement yields empty text.
      const int bytes = WideCharToMultiByte(narrow_code_page_, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
      std::string narrow(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
      if (bytes > 0) WideCharToMultiByte(narrow_code_page_, 0, wide.data(), units, narrow.data(), bytes, nullptr, nullptr);
      return narrow;
    }
  }
  return convert_text<Out>(wide);
}

template <class Out>
void Formatter<Out>::Text(const Spec& spec, bool pattern_is_wide) {
  const bool capital = spec.conversion == 'S';
  // `s` follows the pattern's width and `S` takes the other, then a prefix overrides both: in a
  // wide pattern "%s" reads wide text, while "%S" and "%hs" read narrow. ArgumentKinds repeats
  // this rule and must agree.
  bool wide = pattern_is_wide != capital;
  if (spec.narrow_prefix) wide = false;
  if (spec.wide_prefix) wide = true;
  Spec padding = spec;
  padding.zero = false;
  std::basic_string<Out> text;
  if (wide) {
    const char16_t* s = va_arg(args_, const char16_t*);
    // Precision counts units of the source, before conversion, so a narrow result can be longer in
    // bytes. Null prints as (null), itself cut by the precision.
    text = s ? FromWide(std::u16string_view(s, bounded_length(s, spec.precision)))
             : FromWide(std::u16string_view(u"(null)").substr(0, bounded_length(u"(null)", spec.precision)));
  } else {
    const char* s = va_arg(args_, const char*);
    if (!s) s = "(null)";
    text = convert_text<Out>(std::string_view(s, bounded_length(s, spec.precision)));
  }
  Pad(text.size(), padding, text);
}

template <class Out>
void Formatter<Out>::Character(const Spec& spec, bool pattern_is_wide) {
  const bool capital = spec.conversion == 'C';
  bool wide = pattern_is_wide != capital;
  if (spec.narrow_prefix) wide = false;
  if (spec.wide_prefix) wide = true;
  const int value = va_arg(args_, int);
  std::basic_string<Out> text;
  if (wide) {
    const char16_t unit = static_cast<char16_t>(value);
    text = FromWide(std::u16string_view(&unit, 1));
  } else {
    const char byte = static_cast<char>(value);
    // A narrow byte enters wide output by value, 0xE9 as U+00E9, with no UTF-8 decoding, unlike
    // the text of "%hs". A 0 is added too and counts in the length.
    if constexpr (sizeof(Out) == 1) text.assign(1, byte);
    else text.assign(1, static_cast<Out>(static_cast<unsigned char>(byte)));
  }
  Spec padding = spec;
  padding.zero = false;
  Pad(text.size(), padding, text);
}

template <class Out>
void Formatter<Out>::Pointer() {
  const auto value = reinterpret_cast<std::uintptr_t>(va_arg(args_, void*));
  char digits[32];
  char* const end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  const std::size_t n = static_cast<std::size_t>(end - digits);
  // Fills to two hex digits per byte, so a 64-bit address 0x1A2B prints as 0000000000001A2B.
  // Flags, width and precision have no effect.
  out_.append(sizeof(void*) * 2 - n, Out('0'));
  for (std::size_t i = 0; i < n; ++i)
    out_.push_back(static_cast<Out>(digits[i] >= 'a' ? digits[i] - 'a' + 'A' : digits[i]));
}

template <class Out>
template <class P>
void Formatter<Out>::Run(const P* pattern) {
  constexpr bool pattern_is_wide = sizeof(P) > 1;
  const P* p = pattern;
  while (*p) {
    if (*p != '%') {
      if constexpr (sizeof(P) == sizeof(Out)) out_.push_back(static_cast<Out>(*p));
      ++p;
      continue;
    }
    const P* const start = p++;
    if (*p == '%') {
      out_.push_back(Out('%'));
      ++p;
      continue;
    }
    Spec spec;
    const bool parsed = ParseSpec(p, spec, [this] { return va_arg(args_, int); });
    switch (parsed ? spec.conversion : 0) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': Integer(spec); break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': Floating(spec); break;
      case 's': case 'S': Text(spec, pattern_is_wide); break;
      case 'c': case 'C': Character(spec, pattern_is_wide); break;
      case 'p': Pointer(); break;
      // No argument is read for it beyond any `*`, so the next conversion takes the argument that
      // follows.
      default: {
        // Unknown, %n or cut short: the conversion's text stands for itself.
        const P* const stop = *p ? p + 1 : p;
        for (const P* q = start; q < stop; ++q) out_.push_back(static_cast<Out>(*q));
        p = stop;
        // Goes around the ++p below: p is already past the copied text, and after a pattern cut
        // short, such as "100%", one more step would pass the terminator.
        continue;
      }
    }
    ++p;
  }
}

// The arguments a pattern reads, as Run reads them: one letter per argument.
template <class P>
std::string ArgumentKinds(const P* pattern) {
  constexpr bool pattern_is_wide = sizeof(P) > 1;
  std::string kinds;
  for (const P* p = pattern; *p;) {
    if (*p++ != '%') continue;
    if (*p == '%') {
      ++p;
      continue;
    }
    Spec spec;
    // The letter matters here, not the value, so 0 stands in for the width or precision: "%*d %ls"
    // gives "iiW".
    const bool parsed = ParseSpec(p, spec, [&kinds] {
      kinds.push_back('i');
      return 0;
    });
    if (!parsed) {  // copied literally, after any `*` it read
      if (*p) ++p;
      continue;
    }
    const char c = spec.conversion;
    ++p;
    // A letter outside these branches, such as n, adds nothing, matching Run, which prints it and
    // reads no argument.
    if (std::strchr("diuxXocC", c)) {
      kinds.push_back(spec.size == Size::kLongLong ? 'L' : spec.size == Size::kPointer ? 'z' : 'i');
    } else if (std::strchr("fFeEgGaA", c)) {
      kinds.push_back('f');
    } else if (c == 's' || c == 'S') {
      bool wide = pattern_is_wide != (c == 'S');
      if (spec.narrow_prefix) wide = false;
      if (spec.wide_prefix) wide = true;
      kinds.push_back(wide ? 'W' : 'A');
    } else if (c == 'p') {
      kinds.push_back('p');
    }
  }
  return kinds;
}

// Returns the units added, not the total; a null pattern adds none. Pattern and output share one
// unit type, so Run copies the literal text as it stands.
template <class Out>
std::size_t append(std::basic_string<Out>& out, const Out* pattern, va_list args, UINT narrow_code_page = CP_UTF8) {
  const std::size_t before = out.size();
  if (!pattern) return 0;
  Formatter<Out> formatter(out, args, narrow_code_page);
  formatter.Run(pattern);
  return out.size() - before;
}

// Copies formatted text into a caller's buffer under the _s rules.
template <class C>
int copy_s(C* buffer, std::size_t size, std::size_t count, const std::basic_string<C>& text) {
  if (!buffer || size == 0) return -1;
  // With _TRUNCATE the text is cut to fit; a count that reaches the size demands that it fit
  // whole. For "hello" in 4 units, _TRUNCATE leaves "hel", count 2 leaves "he" and count 10 leaves
  // an empty string, each returning -1.
  const std::size_t limit = count == _TRUNCATE ? size - 1 : count;
  if (count != _TRUNCATE && limit >= size && text.size() >= size) {
    buffer[0] = 0;
    return -1;
  }
  const std::size_t n = std::min({text.size(), limit, size - 1});
  std::memcpy(buffer, text.data(), n * sizeof(C));
  buffer[n] = 0;
  return n < text.size() ? -1 : static_cast<int>(n);
}

template <class C>
HRESULT copy_cch(C* buffer, std::size_t capacity, const std::basic_string<C>& text) {
  if (capacity == 0 || capacity > 2147483647 || !buffer) return STRSAFE_E_INVALID_PARAMETER;
  // What fits is kept and terminated even when the result reports a failure: "hello" in 4 units
  // leaves "hel".
  const std::size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), n * sizeof(C));
  buffer[n] = 0;
  return n < text.size() ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}
}  // namespace

namespace platform {
std::string FormatArgumentKinds(const char16_t* pattern) { return pattern ? ArgumentKinds(pattern) : std::string(); }
std::string FormatArgumentKinds(const char* pattern) { return pattern ? ArgumentKinds(pattern) : std::string(); }

std::size_t FormatAppendV(std::u16string& out, const char16_t* pattern, va_list args) { return append(out, pattern, args); }
std::size_t FormatAppendV(std::string& out, const char* pattern, va_list args) { return append(out, pattern, args); }

std::u16string FormatV(const char16_t* pattern, va_list args) {
  std::u16string out;
  append(out, pattern, args);
  return out;
}
std::string FormatV(const char* pattern, va_list args) {
  std::string out;
  append(out, pattern, args);
  return out;
}
std::string FormatV(const char* pattern, va_list args, UINT code_page) {
  std::string out;
  append(out, pattern, args, code_page);
  return out;
}
std::u16string Format(const char16_t* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  std::u16string out = FormatV(pattern, args);
  va_end(args);
  return out;
}
std::string Format(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  std::string out = FormatV(pattern, args);
  va_end(args);
  return out;
}
}  // namespace platform

int _vsnwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* pattern, va_list args) {
  if (!pattern) {
    if (buffer && size) buffer[0] = 0;
    return -1;
  }
  return copy_s(buffer, size, count, platform::FormatV(pattern, args));
}
int _snwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const int result = _vsnwprintf_s(buffer, size, count, pattern, args);
  va_end(args);
  return result;
}
int vswprintf_s(WCHAR* buffer, std::size_t size, const WCHAR* pattern, va_list args) {
  // With count equal to size copy_s keeps no partial text: it either fits whole or the buffer is
  // emptied and -1 returned.
  return _vsnwprintf_s(buffer, size, size, pattern, args);
}
int swprintf_s(WCHAR* buffer, std::size_t size, const WCHAR* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const int result = vswprintf_s(buffer, size, pattern, args);
  va_end(args);
  return result;
}
int _vsnprintf_s(char* buffer, std::size_t size, std::size_t count, const char* pattern, va_list args) {
  if (!pattern) {
    if (buffer && size) buffer[0] = 0;
    return -1;
  }
  return copy_s(buffer, size, count, platform::FormatV(pattern, args));
}
int _snprintf_s(char* buffer, std::size_t size, std::size_t count, const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const int result = _vsnprintf_s(buffer, size, count, pattern, args);
  va_end(args);
  return result;
}
int vsprintf_s(char* buffer, std::size_t size, const char* pattern, va_list args) {
  return _vsnprintf_s(buffer, size, size, pattern, args);
}
int sprintf_s(char* buffer, std::size_t size, const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const int result = vsprintf_s(buffer, size, pattern, args);
  va_end(args);
  return result;
}

int wsprintfW(WCHAR* buffer, const WCHAR* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const std::u16string text = platform::FormatV(pattern, args);
  va_end(args);
  // No size is passed in, so the output stops at 1023 units and a terminator; the caller's buffer
  // must hold that or the whole text, if shorter.
  const std::size_t n = std::min<std::size_t>(text.size(), 1023);
  std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return static_cast<int>(n);
}
int wsprintfA(char* buffer, const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const std::string text = platform::FormatV(pattern, args);
  va_end(args);
  const std::size_t n = std::min<std::size_t>(text.size(), 1023);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

HRESULT StringCchVPrintfW(WCHAR* buffer, std::size_t capacity, const WCHAR* pattern, va_list args) {
  // Returns before the buffer is touched, unlike _vsnwprintf_s, which empties it on a null
  // pattern.
  if (!pattern) return STRSAFE_E_INVALID_PARAMETER;
  return copy_cch(buffer, capacity, platform::FormatV(pattern, args));
}
HRESULT StringCchPrintfW(WCHAR* buffer, std::size_t capacity, const WCHAR* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const HRESULT result = StringCchVPrintfW(buffer, capacity, pattern, args);
  va_end(args);
  return result;
}
HRESULT StringCchVPrintfA(char* buffer, std::size_t capacity, const char* pattern, va_list args) {
  if (!pattern) return STRSAFE_E_INVALID_PARAMETER;
  return copy_cch(buffer, capacity, platform::FormatV(pattern, args));
}
HRESULT StringCchPrintfA(char* buffer, std::size_t capacity, const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const HRESULT result = StringCchVPrintfA(buffer, capacity, pattern, args);
  va_end(args);
  return result;
}
