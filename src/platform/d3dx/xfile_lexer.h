// The tokens of a .x file, read from its text or its binary form. Both forms give the same
// token stream: names (the binary form's keyword tokens become names spelled as in text),
// strings, single integer and float values (the binary form's lists are handed out one value
// at a time), GUIDs and punctuation. Every read is checked against the end of the buffer; a
// token that does not fit or cannot be read is an Error token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/kernel/types.h"

namespace platform::xfile {

enum class TokenKind : std::uint8_t {
  End,
  Error,
  Name,
  String,
  Integer,
  Float,
  Guid,
  OBrace,
  CBrace,
  OBracket,
  CBracket,
  OParen,
  CParen,
  Comma,
  Semicolon,
  Dot,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;       // Name, String
  std::uint32_t integer = 0;   // Integer (negative text values wrap to 32 bits)
  double real = 0.0;           // Float
  GUID guid{};                 // Guid
};

enum class FileFormat { Text, Binary };

struct FileHeader {
  FileFormat format = FileFormat::Text;
  bool double_floats = false;  // "0064"
};

// The 16-byte header ("xof 0303txt 0032"); S_OK or the D3DXFERR code refusing the file.
HRESULT ReadFileHeader(const BYTE* data, std::size_t size, FileHeader& header);

class Lexer {
 public:
  virtual ~Lexer() = default;
  virtual Token Next() = 0;
};

// A lexer over the bytes after the header; the bytes must outlive it and its tokens.
std::unique_ptr<Lexer> MakeLexer(const FileHeader& header, const BYTE* begin, const BYTE* end);

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (hex digits of either case).
bool ParseGuidText(std::string_view text, GUID& guid);

}  // namespace platform::xfile
