// The keyword text loader shared by the material extension texts and the field settings
// texts: the whole text in memory, cut into tokens (quotes, comments to the line's end, one
// token of push-back), one keyword table, and error lines with the loader, file and line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrane {

inline constexpr int TextKeywordCount = 79;
// A keyword's number is its index: material keys and words 0-50, field keys and words 51-78.
extern const std::array<const char*, TextKeywordCount> TextKeywordTable;
// The first index whose entry equals the token without case, or -1.
int FindKeyword(const char* token);

// atoi in the classic locale, saturating at the 32-bit range as the Microsoft runtime does.
std::int32_t TextToInt(const char* token);
// atof in the classic locale (the leading part of the token; the rest is ignored).
double TextToReal(const char* token);

// A name of a text (system ANSI code page) as wide text; empty when it cannot be converted.
std::u16string TextNameToWide(const char* name);

// Room for one formatted message (bytes of the message) and one error line (UTF-16 units).
inline constexpr std::size_t TextMessageBytes = 4096;
inline constexpr std::size_t TextErrorLineUnits = 36864;

class CTextLoader {
 public:
  explicit CTextLoader(const char* loader_name);
  CTextLoader(const CTextLoader& other);
  CTextLoader& operator=(const CTextLoader&) = delete;

  virtual void OutputMessage(const char16_t* text);
  virtual const char* GetDelimiters() const;
  virtual bool IsComment(const char* token) const;
  virtual bool IsKeyword(const char* token) const;
  virtual bool IsNumberStart(const char* token) const;
  virtual bool IsNumberChar(const char* token) const;
  // The grammar, given the first token (null for a text of delimiters and comments only).
  virtual bool Parse(char* first) = 0;
  virtual ~CTextLoader() = 0;
  // Reads a file through LoadDataFile and parses it; false without a message when there is
  // nothing to read.
  virtual bool Load(const char16_t* file_path);

  bool ParseBuffer(const void* bytes, std::size_t size);
  // The next token, or the current one again after a push-back; null at the end.
  char* NextToken();
  void PushBack() { pushed_back_ = 1; }
  const char* CurrentToken() const { return token_; }
  // The message from a UTF-8 pattern with at most one %s, which takes the token (read in the
  // thread's code page) or "null"; cut to its buffer.
  void ErrorF(const char* pattern_utf8, const char* token);
  void Error(const char16_t* message);
  // 1-based line of the current token; the line breaks + 1 when there is none.
  int CurrentLine() const;

  std::string name;
  std::u16string path = u"*";
  std::vector<char> text;  // as read (NUL bytes in it are ordinary bytes), with two NUL bytes after it

 protected:
  // Value readers for the grammars: a required value reports the message with the token (or
  // "null") and gives false; an optional one gives Absent at the end or at a keyword (pushed
  // back).
  enum class Optional { Read, Absent, Failed };
  bool RequireInt(const char* message, std::int32_t& out);
  bool RequireReal(const char* message, float& out);
  bool RequireName(const char* message, const char*& out);
  Optional OptionalInt(const char* message, std::int32_t& out);
  Optional OptionalReal(const char* message, float& out);

 private:
  char* SplitToken(char* start);
  void SkipComments();
  // The text's own length, without the two NUL bytes after it.
  std::size_t TextSize() const { return text.size() < 2 ? 0 : text.size() - 2; }
  // The first carriage return or line feed of the text copy at or after `offset`, or null.
  const char* NextLineBreak(std::size_t offset) const;
  Optional OptionalValue(const char* message, bool integer, const char*& out);

  char* working_ = nullptr;  // the copy being cut, alive while ParseBuffer runs
  char* token_ = nullptr;
  int pushed_back_ = 0;
  char* saved_ = nullptr;  // where the tokenizer continues
};

}  // namespace tovrane
