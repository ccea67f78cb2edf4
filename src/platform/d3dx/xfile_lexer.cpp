// Reading the tokens of .x files: the header, the text form (names, numbers, quoted strings,
// GUIDs in angle brackets, punctuation, // and # comments) and the binary form (WORD tokens,
// some carrying records). Nothing is read past the end of the buffer.
#include "platform/d3dx/xfile_lexer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/d3dx/d3dx9_xfile.h"

namespace platform::xfile {
namespace {

// Turns the bytes of a .x file into tokens, one for each call of Next. ReadFileHeader must come
// first, since its result tells MakeLexer which lexer to build and how wide the binary floats are.
// TextLexer scans characters and BinaryLexer reads numbered records, but the parser sees one token
// stream from either. Both keep a read position and an end pointer, and the text of a token is a
// view into the input or, for binary keywords, a string constant. ParseGuidText serves the text
// lexer.
bool IsDigit(const char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(const char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNamePart(const char c) { return IsNameStart(c) || IsDigit(c) || c == '-'; }

int HexValue(const char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The caller must make sure that the digits lie inside the text and number at most 8, so that they
// fit 32 bits. Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15
// = 31. On failure value holds the digits read so far.
bool ReadHex(std::string_view text, std::size_t at, std::size_t digits, std::uint32_t& value) {
  value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int digit = HexValue(text[at + i]);
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

Token Simple(const TokenKind kind) {
  Token token;
  token.kind = kind;
  return token;
}

// ---- text --------------------------------------------------------------------------------------

class TextLexer final : public Lexer {
 public:
  TextLexer(const BYTE* begin, const BYTE* end)
      : at_(reinterpret_cast<const char*>(begin)), end_(reinterpret_cast<const char*>(end)) {}

  Token Next() override {
    SkipSpaceAndComments();
    if (at_ >= end_) return Simple(TokenKind::End);
    const char c = *at_;
    switch (c) {
      case '{': ++at_; return Simple(TokenKind::OBrace);
      case '}': ++at_; return Simple(TokenKind::CBrace);
      case '[': ++at_; return Simple(TokenKind::OBracket);
      case ']': ++at_; return Simple(TokenKind::CBracket);
      case '(': ++at_; return Simple(TokenKind::OParen);
      case ')': ++at_; return Simple(TokenKind::CParen);
      case ',': ++at_; return Simple(TokenKind::Comma);
      case ';': ++at_; return Simple(TokenKind::Semicolon);
      case '<': return ReadGuid();
      case '"': return ReadString();
      default: break;
    }
    // A dot starts a number only when a digit follows: ".5" goes to ReadNumber, while the three
    // dots of "[...]" come out as three Dot tokens.
    if (c == '.' && !(at_ + 1 < end_ && IsDigit(at_[1]))) {
      ++at_;
      return Simple(TokenKind::Dot);
    }
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') return ReadNumber();
    if (IsNameStart(c)) return ReadName();
    // The position does not move here, so another call would return the same Error again.
    return Simple(TokenKind::Error);
  }

 private:
  void SkipSpaceAndComments() {
    while (at_ < end_) {
      const char c = *at_;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
        // A comment stops at its newline, which this branch then consumes as white space on the
        // next round. A single slash starts no comment and ends up as an Error token.
        ++at_;
      } else if (c == '#' || (c == '/' && at_ + 1 < end_ && at_[1] == '/')) {
        while (at_ < end_ && *at_ != '\n') ++at_;
      } else {
        return;
      }
    }
  }

  // Blanks and tabs just inside the brackets are dropped before the 36 characters are parsed. The
  // position moves past the closing bracket only once the GUID has proved valid.
  Token ReadGuid() {
    const char* const close = static_cast<const char*>(std::memchr(at_, '>', static_cast<std::size_t>(end_ - at_)));
    if (!close) return Simple(TokenKind::Error);
    std::string_view inside(at_ + 1, static_cast<std::size_t>(close - at_ - 1));
    while (!inside.empty() && (inside.front() == ' ' || inside.front() == '\t')) inside.remove_prefix(1);
    while (!inside.empty() && (inside.back() == ' ' || inside.back() == '\t')) inside.remove_suffix(1);
    Token token;
    if (!ParseGuidText(inside, token.guid)) return Simple(TokenKind::Error);
    token.kind = TokenKind::Guid;
    at_ = close + 1;
    return token;
  }

  // There are no escape sequences: the string runs to the next quote, across line ends if need be,
  // and a backslash is an ordinary character.
  Token ReadString() {
    const char* const start = at_ + 1;
    const char* const close =
        static_cast<const char*>(std::memchr(start, '"', static_cast<std::size_t>(end_ - start)));
    if (!close) return Simple(TokenKind::Error);
    Token token;
    token.kind = TokenKind::String;
    token.text = std::string_view(start, static_cast<std::size_t>(close - start));
    at_ = close + 1;
    return token;
  }

  // Next has already checked the first character, so the name has at least one. A hyphen may
  // appear inside a name but cannot start one, because there it begins a number.
  Token ReadName() {
    const char* const start = at_;
    while (at_ < end_ && IsNamePart(*at_)) ++at_;
    Token token;
    token.kind = TokenKind::Name;
    token.text = std::string_view(start, static_cast<std::size_t>(at_ - start));
    return token;
  }

  // Collects every character that could belong to a number and leaves the judgement to from_chars,
  // which must use them all. "1-2" is collected whole, but conversion stops at the hyphen, so it
  // becomes an Error and not two numbers. A dot or exponent makes the token a Float; otherwise it
  // is an Integer.
  Token ReadNumber() {
    const char* const start = at_;
    bool real = false;
    while (at_ < end_) {
      const char c = *at_;
      if (IsDigit(c) || c == '-' || c == '+') {
        ++at_;
      } else if (c == '.' || c == 'e' || c == 'E') {
        real = true;
        ++at_;
      } else {
        break;
      }
    }
    const char* first = start;
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over.
    if (*first == '+') ++first;
    Token token;
    if (real) {
      double value = 0.0;
      const auto [end, error] = std::from_chars(first, at_, value);
      if (error != std::errc() || end != at_ || !std::isfinite(value)) return Simple(TokenKind::Error);
      token.kind = TokenKind::Float;
      token.real = value;
      return token;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, at_, value);
    // The range covers signed and unsigned 32-bit values together. "-1" is stored as integer
    // 0xFFFFFFFF with real -1.0, while "4294967295" has the same integer but its own positive
    // real, so a float member still gets the right sign.
    if (error != std::errc() || end != at_ || value < INT32_MIN || value > UINT32_MAX) return Simple(TokenKind::Error);
    token.kind = TokenKind::Integer;
    token.integer = static_cast<std::uint32_t>(value);
    token.real = static_cast<double>(value);
    return token;
  }

  const char* at_;
  const char* end_;
};

// ---- binary ------------------------------------------------------------------------------------

enum : WORD {
  kName = 1,
  kString = 2,
  kInteger = 3,
  kGuid = 5,
  kIntegerList = 6,
  kFloatList = 7,
  kOBrace = 10,
  kCBrace = 11,
  kOParen = 12,
  kCParen = 13,
  kOBracket = 14,
  kCBracket = 15,
  kOAngle = 16,
  kCAngle = 17,
  kDot = 18,
  kComma = 19,
  kSemicolon = 20,
  kTemplate = 31,
  kWord = 40,
  kDword = 41,
  kFloat = 42,
  kDouble = 43,
  kChar = 44,
  kUchar = 45,
  kSword = 46,
  kSdword = 47,
  kVoid = 48,
  kLpstr = 49,
  kUnicode = 50,
  kCstring = 51,
  kArray = 52,
};

// The keyword tokens, spelled as the text form spells them.
std::string_view KeywordText(const WORD token) {
  switch (token) {
    case kTemplate: return "template";
    case kWord: return "WORD";
    case kDword: return "DWORD";
    case kFloat: return "FLOAT";
    case kDouble: return "DOUBLE";
    case kChar: return "CHAR";
    case kUchar: return "UCHAR";
    case kSword: return "SWORD";
    case kSdword: return "SDWORD";
    case kVoid: return "VOID";
    case kLpstr: return "STRING";
    case kUnicode: return "UNICODE";
    case kCstring: return "CSTRING";
    case kArray: return "array";
    default: return {};
  }
}

// Carries state between calls: while list_left_ is above zero the position stands on list values,
// not on a token, and Next must hand those out before it reads another WORD.
class BinaryLexer final : public Lexer {
 public:
  BinaryLexer(const BYTE* begin, const BYTE* end, const bool double_floats)
      : at_(begin), end_(end), float_bytes_(double_floats ? 8 : 4) {}

  Token Next() override {
    WORD token = 0;
    // A list record only sets up the list state, and the next round returns its first value. A
    // list with count 0 leaves list_left_ at zero, so that round reads the following token
    // instead.
    do {  // empty lists give no value: read on
      if (list_left_ > 0) return NextListValue();
      if (at_ >= end_) return Simple(TokenKind::End);
      if (!ReadWord(token)) return Simple(TokenKind::Error);
      if ((token == kIntegerList || token == kFloatList) && !StartList(token == kFloatList))
        return Simple(TokenKind::Error);
    } while (token == kIntegerList || token == kFloatList);
    switch (token) {
      case kName: return ReadText(TokenKind::Name);
      case kString: return ReadStringRecord();
      case kInteger: {
        Token value;
        if (!ReadDword(value.integer)) return Simple(TokenKind::Error);
        value.kind = TokenKind::Integer;
        value.real = static_cast<double>(value.integer);
        return value;
      }
      case kGuid: return ReadGuidRecord();
      case kOBrace: return Simple(TokenKind::OBrace);
      case kCBrace: return Simple(TokenKind::CBrace);
      case kOParen: return Simple(TokenKind::OParen);
      case kCParen: return Simple(TokenKind::CParen);
      case kOBracket: return Simple(TokenKind::OBracket);
      case kCBracket: return Simple(TokenKind::CBracket);
      case kDot: return Simple(TokenKind::Dot);
      case kComma: return Simple(TokenKind::Comma);
      case kSemicolon: return Simple(TokenKind::Semicolon);
      default: break;
    }
    const std::string_view keyword = KeywordText(token);
    // Token numbers with neither a case above nor a keyword are refused, the angle brackets
    // kOAngle and kCAngle among them, since GUIDs arrive here as whole records.
    if (keyword.empty()) return Simple(TokenKind::Error);
    Token name;
    name.kind = TokenKind::Name;
    name.text = keyword;
    return name;
  }

 private:
  // Compares against the bytes left and does not form at_ + bytes, which could point beyond the
  // buffer for a large count.
  bool Has(const std::size_t bytes) const { return static_cast<std::size_t>(end_ - at_) >= bytes; }

  bool ReadWord(WORD& value) {
    if (!Has(2)) return false;
    value = static_cast<WORD>(at_[0] | at_[1] << 8);
    at_ += 2;
    return true;
  }

  bool ReadDword(std::uint32_t& value) {
    if (!Has(4)) return false;
    // Copied with memcpy because records follow each other without padding, so the address may not
    // be aligned.
    std::memcpy(&value, at_, 4);
    at_ += 4;
    return true;
  }

  // A DWORD length followed by that many characters, with no terminator. The length is checked
  // against the buffer before the view is made, and the characters themselves are not checked.
  Token ReadText(const TokenKind kind) {
    std::uint32_t count = 0;
    if (!ReadDword(count) || !Has(count)) return Simple(TokenKind::Error);
    Token token;
    token.kind = kind;
    token.text = std::string_view(reinterpret_cast<const char*>(at_), count);
    at_ += count;
    return token;
  }

  // A string record ends with its terminator, a comma or semicolon token that writers store as
  // a DWORD (the token and a zero WORD) or as a plain token; both are accepted.
  Token ReadStringRecord() {
    const Token token = ReadText(TokenKind::String);
    if (token.kind != TokenKind::String) return token;
    if (Has(2)) {
      const WORD next = static_cast<WORD>(at_[0] | at_[1] << 8);
      if (next == kComma || next == kSemicolon) {
        at_ += 2;
        // Left in place, the zero WORD would be read as a token of its own and give an Error,
        // since no token has number 0. A semicolon stored as the DWORD 20 is the bytes 14 00 00
        // 00: the first two are skipped above and the last two here.
        if (Has(2) && at_[0] == 0 && at_[1] == 0) at_ += 2;
      }
    }
    return token;
  }

  Token ReadGuidRecord() {
    if (!Has(16)) return Simple(TokenKind::Error);
    Token token;
    token.kind = TokenKind::Guid;
    std::memcpy(&token.guid.Data1, at_, 4);
    std::memcpy(&token.guid.Data2, at_ + 4, 2);
    std::memcpy(&token.guid.Data3, at_ + 6, 2);
    std::memcpy(token.guid.Data4, at_ + 8, 8);
    at_ += 16;
    return token;
  }

  // Checks the whole list once, so that NextListValue can read without checks. Dividing the bytes
  // left avoids an overflowing product: with 20 bytes left and 8-byte floats at most 2 values fit,
  // and a count of 3 is refused.
  bool StartList(const bool floats) {
    std::uint32_t count = 0;
    if (!ReadDword(count)) return false;
    const std::size_t each = floats ? float_bytes_ : 4;
    if (count > static_cast<std::size_t>(end_ - at_) / each) return false;
    list_left_ = count;
    list_floats_ = floats;
    return true;
  }

  Token NextListValue() {
    --list_left_;
    Token token;
    if (!list_floats_) {
      ReadDword(token.integer);  // the list's size was checked when it started
      token.kind = TokenKind::Integer;
      token.real = static_cast<double>(token.integer);
      return token;
    }
    token.kind = TokenKind::Float;
    // The width comes from the file header and applies to float lists only; integer lists use 4
    // bytes for each value either way.
    if (float_bytes_ == 8) {
      std::memcpy(&token.real, at_, 8);
    } else {
      float value = 0.0f;
      std::memcpy(&value, at_, 4);
      token.real = value;
    }
    at_ += float_bytes_;
    return token;
  }

  const BYTE* at_;
  const BYTE* end_;
  std::size_t float_bytes_;
  std::uint32_t list_left_ = 0;
  bool list_floats_ = false;
};

}  // namespace

// The 16 bytes are four groups of four: the magic, the version digits, the format and the float
// size. The size test comes first so that the fixed offsets can be read. Any four digits pass as a
// version. On failure the header may be partly filled in.
HRESULT ReadFileHeader(const BYTE* data, const std::size_t size, FileHeader& header) {
  if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0) return D3DXFERR_BADFILETYPE;
  for (int i = 4; i < 8; ++i)
    if (!IsDigit(static_cast<char>(data[i]))) return D3DXFERR_BADFILEVERSION;
  if (std::memcmp(data + 8, "txt ", 4) == 0) {
    header.format = FileFormat::Text;
  } else if (std::memcmp(data + 8, "bin ", 4) == 0) {
    header.format = FileFormat::Binary;
  } else {
    return D3DXFERR_BADFILETYPE;  // the compressed forms ("tzip", "bzip") included
  }
  if (std::memcmp(data + 12, "0032", 4) == 0) {
    header.double_floats = false;
  } else if (std::memcmp(data + 12, "0064", 4) == 0) {
    header.double_floats = true;
  } else {
    return D3DXFERR_BADFILEFLOATSIZE;
  }
  return S_OK;
}

std::unique_ptr<Lexer> MakeLexer(const FileHeader& header, const BYTE* begin, const BYTE* end) {
  if (header.format == FileFormat::Binary) return std::make_unique<BinaryLexer>(begin, end, header.double_floats);
  return std::make_unique<TextLexer>(begin, end);
}

bool ParseGuidText(const std::string_view text, GUID& guid) {
  // With the length fixed at 36, all offsets used below lie inside the text.
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
  std::uint32_t part = 0;
  if (!ReadHex(text, 0, 8, part)) return false;
  guid.Data1 = part;
  if (!ReadHex(text, 9, 4, part)) return false;
  guid.Data2 = static_cast<WORD>(part);
  if (!ReadHex(text, 14, 4, part)) return false;
  guid.Data3 = static_cast<WORD>(part);
  for (int i = 0; i < 8; ++i) {
    // The last eight bytes are split by a hyphen at position 23. Bytes 0 and 1 start at 19 and 21,
    // and bytes 2 to 7 start at 24, 26 and so on up to 34.
    const std::size_t at = i < 2 ? 19 + 2 * static_cast<std::size_t>(i) : 24 + 2 * static_cast<std::size_t>(i - 2);
    if (!ReadHex(text, at, 2, part)) return false;
    guid.Data4[i] = static_cast<BYTE>(part);
  }
  return true;
}

}  // namespace platform::xfile
