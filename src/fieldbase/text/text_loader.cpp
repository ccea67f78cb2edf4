// The keyword text loader: tokenizer, comments, value readers and error lines.
#include "fieldbase/text/text_loader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/kernel/codepage.h"
#include "platform/kernel/format.h"
#include "platform/kernel/local_memory.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"

namespace tovrane {

// Cuts a keyword text into tokens and gives a derived Parse the readers for its values.
// ParseBuffer keeps two copies with equal offsets: SplitToken writes NULs into the working one,
// while the unchanged one still has the line breaks that SkipComments and CurrentLine need.
// NextToken supplies the Require and Optional readers, and their failures go through ErrorF and
// Error to the log with the line number. A word's position in this table is its keyword number,
// which the parsers hold as constants, so inserting or moving an entry shifts the meaning of those
// after it.
const std::array<const char*, TextKeywordCount> TextKeywordTable = {
    "@texture", "@material", "@blend", "none", "copy", "alpha", "add", "sub", "anti", "alpha2", "alpha3", "mask",
    "copym", "copya", "multi", "step", "alpha0", "add0", "@layer", "@zenable", "true", "false", "usew", "@zwrite",
    "only", "@cull", "cw", "ccw", "cw_ccw", "ccw_cw", "@poket", "@clip", "@trans", "@water", "@reflect",
    "@reflect_caster", "@bump", "@bumpmap", "@cubemap", "@normalmap", "@multi", "@scroll", "@anime", "@caster",
    "@receiver", "@zbias", "@trace", "@effect_only", "@normal_light", "@fog_disable", "@light_disable", "@title",
    "@bg_image", "@bg_color", "@bg_form", "flat", "pipe", "sphere", "landscape", "@sky", "@camera", "@camera_pos",
    "@camera_axis", "@camera_angle", "@camera_zoom", "@camera_speed", "@camera_offset", "@perspective", "@light",
    "@light_diffuse", "@light_specular", "@light_ambient", "@light_dir", "@ambient", "@specular", "@fog", "@shadow",
    "@shadowmap", "@glare"};

// Compares without case, so "@Blend" gives 2 like "@blend". Null and unknown words give -1, which
// lets callers pass NextToken's result unchecked.
int FindKeyword(const char* token) {
  if (token == nullptr) return -1;
  for (int i = 0; i < TextKeywordCount; ++i) {
    if (lstrcmpiA(token, TextKeywordTable[static_cast<std::size_t>(i)]) == 0) return i;
  }
  return -1;
}

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Takes one sign at most and does not skip blanks behind it.
const char* SkipSign(const char* at, bool& negative) {
  while (IsBlank(*at)) ++at;
  negative = *at == '-';
  if (*at == '+' || *at == '-') ++at;
  return at;
}

}  // namespace

// Reads the leading digits and ignores the rest, so "12.7" gives 12 and a token without digits
// gives 0. Values out of range saturate: "3000000000" becomes 2147483647 and "-3000000000" becomes
// -2147483648.
std::int32_t TextToInt(const char* token) {
  bool negative = false;
  const char* at = SkipSign(token, negative);
  std::int64_t value = 0;
  // One above the largest positive value, that is 2147483648, so that the lowest negative number
  // can be reached before the sign is applied.
  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  // Clamping at each digit keeps the 64-bit product from overflowing, however long the digit
  // string is.
  for (; *at >= '0' && *at <= '9'; ++at) value = std::min(limit, value * 10 + (*at - '0'));
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, limit - 1));
}

// The sign is handled apart because from_chars does not accept a leading plus. Its parsing does
// not depend on the locale, so the decimal point is a dot everywhere.
double TextToReal(const char* token) {
  bool negative = false;
  const char* at = SkipSign(token, negative);
  const char* end = at + std::strlen(at);
  double value = 0.0;
  const auto [stop, error] = std::from_chars(at, end, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone; atof gives infinity or zero by the exponent's sign.
    const char* e = at;
    while (e < stop && *e != 'e' && *e != 'E') ++e;
    // "1e-999" becomes 0 and "1e999" infinity; a number too large without an exponent also becomes
    // infinity.
    value = (e + 1 < stop && e[1] == '-') ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc{}) {
    value = 0.0;
  }
  return negative ? -value : value;
}

// The first call measures and the second converts. An empty result stands for an empty name as
// well as for a failed conversion.
std::u16string TextNameToWide(const char* name) {
  const int units = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (units <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), units) <= 0) return {};
  // With a length of -1 the count includes the closing NUL, which must not become part of the
  // string.
  wide.resize(static_cast<std::size_t>(units - 1));
  return wide;
}

CTextLoader::CTextLoader(const char* loader_name) : name(loader_name) {}

// The cursor members are left out because they point into the buffer of a parse running on the
// other loader.
CTextLoader::CTextLoader(const CTextLoader& other) : name(other.name), path(other.path), text(other.text) {}

CTextLoader::~CTextLoader() = default;

void CTextLoader::OutputMessage(const char16_t* message) {
  if (GetLogSwitch() == 0) return;
  WriteLog(message, true);
}

// The comma separates just like a blank, so "1,2" is two tokens and "1,,2" is two as well, with no
// empty one between.
const char* CTextLoader::GetDelimiters() const { return ", \t\r\n"; }
// Looks at the start of a token only: "a//b" is an ordinary token. Reading the second character is
// allowed because a token ends with a NUL.
bool CTextLoader::IsComment(const char* token) const { return token[0] == '/' && token[1] == '/'; }
bool CTextLoader::IsKeyword(const char* token) const { return token[0] == '@'; }
// A leading dot is not accepted here, so ".5" is refused where an integer is expected but passes
// IsNumberChar for a real.
bool CTextLoader::IsNumberStart(const char* token) const {
  return (token[0] >= '0' && token[0] <= '9') || token[0] == '+' || token[0] == '-';
}
bool CTextLoader::IsNumberChar(const char* token) const { return IsNumberStart(token) || token[0] == '.'; }

// False covers a file that cannot be loaded, an empty one and a failed parse alike. The loaded
// bytes belong to this method; ParseBuffer copies them, so they can be freed right after it.
bool CTextLoader::Load(const char16_t* file_path) {
  DWORD size = 0;
  BYTE* const bytes = LoadDataFile(file_path, &size, 0);
  if (bytes == nullptr || size == 0) {
    if (bytes != nullptr) LocalFree(bytes);
    return false;
  }
  // Set before parsing because Error prints it.
  path = file_path;
  const bool result = ParseBuffer(bytes, size);
  LocalFree(bytes);
  return result;
}

bool CTextLoader::ParseBuffer(const void* bytes, std::size_t size) {
  // The two extra NULs end the last token and let saved_ move one past its cut without leaving the
  // buffer.
  std::vector<char> working(size + 2, '\0');
  if (size > 0) std::memcpy(working.data(), bytes, size);
  // Must be copied before the first SplitToken, which already overwrites a delimiter in the
  // working buffer.
  text = working;
  working_ = working.data();
  pushed_back_ = 0;
  // The first token is read here because Parse expects it as its argument.
  token_ = SplitToken(working_);
  SkipComments();
  const bool result = Parse(token_);
  // The working buffer ends with this call, so the pointers into it are cleared; NextToken gives
  // null from here on.
  working_ = nullptr;
  token_ = nullptr;
  saved_ = nullptr;
  return result;
}

// A pushed-back token is handed out again from token_, which still holds it, so one token at most
// can be put back.
char* CTextLoader::NextToken() {
  if (pushed_back_ != 0) {
    pushed_back_ = 0;
    return token_;
  }
  if (working_ == nullptr) return nullptr;
  token_ = SplitToken(nullptr);
  SkipComments();
  return token_;
}

// A given start restarts there, null goes on from saved_. In "@layer 3" the blank at offset 6
// becomes a NUL, saved_ moves to 7, and the next call returns "3". NUL bytes need their own step
// since CharNextExA does not move past one.
char* CTextLoader::SplitToken(char* start) {
  char* at = start != nullptr ? start : saved_;
  saved_ = at;
  char* const end = working_ + TextSize();
  if (at == nullptr || at >= end) {
    saved_ = nullptr;
    return nullptr;
  }
  // A NUL inside the text (its own, or one cut after an earlier token) separates like a
  // delimiter: the text is read to its real end.
  const auto step = [](char* position) { return *position == '\0' ? position + 1 : CharNextExA(CP_THREAD_ACP, position, 0); };
  const char* const delimiters = GetDelimiters();
  while (at < end && (*at == '\0' || std::strchr(delimiters, *at) != nullptr)) at = step(at);
  if (at >= end) {
    saved_ = nullptr;
    return nullptr;
  }
  char* token = at;
  // A quoted token may hold blanks and commas, and its quotes are not part of it: "my map.bmp"
  // arrives as one name. A missing closing quote makes it run to the end of the text.
  if (*at == '"') {
    token = ++at;
    while (at < end && *at != '"') at = step(at);
    *at = '\0';  // the closing quote, or the end of the text already
  } else {
    while (*at != '\0' && std::strchr(delimiters, *at) == nullptr) ++at;
    *at = '\0';
  }
  // The two NUL bytes after the text keep this inside the copy.
  saved_ = at + 1;
  return token;
}

// An offset past the text is clamped, which gives null like a text without further breaks.
const char* CTextLoader::NextLineBreak(std::size_t offset) const {
  const char* const end = text.data() + TextSize();
  const char* const found = std::find_if(text.data() + std::min(offset, TextSize()), end,
                                         [](char c) { return c == '\r' || c == '\n'; });
  return found == end ? nullptr : found;
}

// The break itself may already be a NUL in the working buffer, cut there when the comment's token
// was split off, so it is looked up in the unchanged text.
void CTextLoader::SkipComments() {
  while (token_ != nullptr && IsComment(token_)) {
    // The comment's line ends at the next line break after the token in the unchanged copy;
    // searching forward keeps many comment lines linear.
    const char* const line_break = NextLineBreak(static_cast<std::size_t>(token_ - working_));
    // A comment on the last line has no break behind it, so the text is finished.
    if (line_break == nullptr) {
      saved_ = nullptr;
      token_ = nullptr;
      return;
    }
    std::size_t next = static_cast<std::size_t>(line_break - text.data()) + 1;
    if (line_break[0] == '\r' && line_break[1] == '\n') ++next;
    // Restarting at the next line discards the rest of the comment, whose words would otherwise
    // follow as tokens. The loop then checks the new token, as comment lines may follow one
    // another.
    token_ = SplitToken(working_ + next);
  }
}

// Counts the breaks before the current token, afresh on each call. In "@blend", CR, LF, "foo" the
// break is at 6 and "foo" at 8, so the line is 2. Without a token, at the end of the text, the
// result is the last line.
int CTextLoader::CurrentLine() const {
  const std::size_t limit = (token_ != nullptr && working_ != nullptr)
                                ? static_cast<std::size_t>(token_ - working_)
                                : std::numeric_limits<std::size_t>::max();
  int line = 1;
  for (const char* at = NextLineBreak(0); at != nullptr;) {
    const auto offset = static_cast<std::size_t>(at - text.data());
    if (offset >= limit) break;
    ++line;
    // CR and LF together count as one break; a lone one of either counts too.
    at = NextLineBreak(offset + ((at[0] == '\r' && at[1] == '\n') ? 2 : 1));
  }
  return line;
}

// The pattern is UTF-8 but the token is in the thread's code page, so both are converted to UTF-16
// separately before they are joined. A message that is too long is cut off.
void CTextLoader::ErrorF(const char* pattern_utf8, const char* token) {
  const char* const shown = token != nullptr ? token : "null";
  // The token may be megabytes: only what can fit the message is converted.
  const int shown_bytes = static_cast<int>(std::min(std::strlen(shown), TextMessageBytes));
  std::u16string wide_token(static_cast<std::size_t>(shown_bytes) + 1, u'\0');
  const int units = shown_bytes == 0 ? 0
                                     : MultiByteToWideChar(CP_THREAD_ACP, 0, shown, shown_bytes, wide_token.data(),
                                                           static_cast<int>(wide_token.size()));
  wide_token.resize(static_cast<std::size_t>(std::max(units, 0)));
  const std::u16string pattern = platform::Utf8ToUtf16(pattern_utf8);
  std::u16string message(TextMessageBytes, u'\0');
  _snwprintf_s(message.data(), message.size(), _TRUNCATE, pattern.c_str(), wide_token.c_str());
  Error(message.c_str());
}

void CTextLoader::Error(const char16_t* message) {
  std::u16string line(TextErrorLineUnits, u'\0');
  const std::u16string narrow_name = platform::Utf8ToUtf16(name);
  int used = _snwprintf_s(line.data(), line.size(), _TRUNCATE, u"%s: error: file(%s): line(%d): ",
                          narrow_name.c_str(), path.c_str(), CurrentLine());
  // A negative result means the prefix was truncated, so the length is measured instead; it is the
  // position where the message is appended.
  if (used < 0) used = static_cast<int>(platform::Length(line.c_str()));
  _snwprintf_s(line.data() + used, line.size() - static_cast<std::size_t>(used), _TRUNCATE, u"%s", message);
  OutputMessage(line.c_str());
}

// Separates a value left out from a wrong one. The end of the text or a following key gives
// Absent, other tokens that do not look like a number are logged and give Failed. The output is
// set only for Read.
CTextLoader::Optional CTextLoader::OptionalValue(const char* message, bool integer, const char*& out) {
  const char* const token = NextToken();
  if (token == nullptr) return Optional::Absent;
  if (IsKeyword(token)) {
    // The key belongs to the caller's loop, which must see it as its next token.
    PushBack();
    return Optional::Absent;
  }
  if (!(integer ? IsNumberStart(token) : IsNumberChar(token))) {
    ErrorF(message, token);
    return Optional::Failed;
  }
  out = token;
  return Optional::Read;
}

// Here a key or the end of the text is an error, unlike in OptionalInt. The output keeps its value
// on failure.
bool CTextLoader::RequireInt(const char* message, std::int32_t& out) {
  const char* const token = NextToken();
  if (token == nullptr || !IsNumberStart(token)) {
    ErrorF(message, token);
    return false;
  }
  out = TextToInt(token);
  return true;
}

bool CTextLoader::RequireReal(const char* message, float& out) {
  const char* const token = NextToken();
  if (token == nullptr || !IsNumberChar(token)) {
    ErrorF(message, token);
    return false;
  }
  out = static_cast<float>(TextToReal(token));
  return true;
}

// Accepts whatever is not a key, numbers included. The pointer is into the working buffer, so a
// name that must outlive the parse has to be copied.
bool CTextLoader::RequireName(const char* message, const char*& out) {
  const char* const token = NextToken();
  if (token == nullptr || IsKeyword(token)) {
    ErrorF(message, token);
    return false;
  }
  out = token;
  return true;
}

// Leaves the output alone unless a number was read, so the caller puts the default there
// beforehand.
CTextLoader::Optional CTextLoader::OptionalInt(const char* message, std::int32_t& out) {
  const char* token = nullptr;
  const Optional read = OptionalValue(message, true, token);
  if (read == Optional::Read) out = TextToInt(token);
  return read;
}

CTextLoader::Optional CTextLoader::OptionalReal(const char* message, float& out) {
  const char* token = nullptr;
  const Optional read = OptionalValue(message, false, token);
  if (read == Optional::Read) out = static_cast<float>(TextToReal(token));
  return read;
}

}  // namespace tovrane
