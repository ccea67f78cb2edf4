// LoadTextFile: a whole file as UTF-16 text, its encoding told by a byte-order mark or by a
// code-page line such as "// codepage 932".
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/files/paths.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"
#include "tlib/text/trans_code.h"

namespace {

// Loads a file's bytes and turns them into UTF-16 text. LoadTextFile owns the loaded block and
// passes it to Decode, which looks for a byte-order mark first, then uses the caller's line reader
// if there is one, and otherwise the default code page. The helpers report failure by throwing;
// LoadTextFile catches everything thrown while decoding, logs it with the path and returns empty
// text.
struct BlockFree {
  void operator()(BYTE* block) const { LocalFree(block); }
};

// A failed conversion, carrying its result code.
struct ConversionFailed {
  HRESULT hr;
};

std::u16string Convert(UINT code_page, const BYTE* bytes, std::size_t count) {
  std::u16string text;
  if (count == 0) return text;
  TRANS_CODE::StringWriter<WCHAR> writer(&text);
  const TRANS_CODE::Result result = TRANS_CODE::ConvertTextToWriter(
      {code_page, reinterpret_cast<const char*>(bytes), static_cast<int>(count), 0}, writer, false);
  if (FAILED(result.hr)) throw ConversionFailed{result.hr};
  return text;
}

// An odd last byte is dropped: 5 bytes give 2 units. The bytes 00 41 give 0x0041 when big_endian
// is set and 0x4100 when not.
std::u16string Utf16(const BYTE* bytes, std::size_t count, bool big_endian) {
  std::u16string text(count / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const BYTE first = bytes[2 * i], second = bytes[2 * i + 1];
    text[i] = big_endian ? static_cast<char16_t>((first << 8) | second) : static_cast<char16_t>(first | (second << 8));
  }
  return text;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

UINT CodePageFromFirstLine(const BYTE* bytes, std::size_t size, CodePageLineReader read_line) {
  std::size_t end = 0;
  while (end < size && bytes[end] != '\r' && bytes[end] != '\n') ++end;
  const std::optional<std::string_view> digits = read_line(std::string_view(reinterpret_cast<const char*>(bytes), end));
  if (!digits) throw std::runtime_error("Could not get codepage from line.");
  const unsigned long code_page = std::stoul(std::string(*digits));
  // Where unsigned long has 64 bits, stoul accepts numbers that the cast to UINT would cut short.
  if (code_page > 0xFFFFFFFFul) throw std::out_of_range("stoul argument out of range");
  return static_cast<UINT>(code_page);
}

std::u16string Decode(const BYTE* bytes, std::size_t size, UINT default_code_page, CodePageLineReader read_line,
                      LPCWSTR path) {
  auto starts = [&](const char* mark, std::size_t length) { return size >= length && std::memcmp(bytes, mark, length) == 0; };
  // These must be tested before the two-byte marks, since FF FE 00 00 also starts with FF FE and
  // would be read as UTF-16.
  if (starts("\xFF\xFE\x00\x00", 4) || starts("\x00\x00\xFE\xFF", 4)) {
    LogPrintfW(u"Unsupported UTF-XX. \"%s\"", path);
    return std::u16string();
  }
  // strchr also finds the string's terminator, so a zero fourth byte has to be excluded
  // separately.
  if (size >= 4 && starts("+/v", 3) && std::strchr("89+/", bytes[3]) != nullptr && bytes[3] != 0) {
    std::u16string text = Convert(CP_UTF7, bytes, size);
    // In UTF-7 the mark's last byte can share bits with the first character, so the mark is
    // converted with the text and then dropped as one unit.
    return text.empty() ? text : text.substr(1);
  }
  if (starts("\xEF\xBB\xBF", 3)) return Convert(CP_UTF8, bytes + 3, size - 3);
  if (starts("\xFF\xFE", 2)) return Utf16(bytes + 2, size - 2, false);
  if (starts("\xFE\xFF", 2)) return Utf16(bytes + 2, size - 2, true);
  // With a reader, a first line without a code page is an error; default_code_page is not used
  // instead. The line itself stays in the text.
  if (read_line) return Convert(CodePageFromFirstLine(bytes, size, read_line), bytes, size);
  return Convert(default_code_page, bytes, size);
}

}  // namespace

// Accepts "//codepage 932" as well as "  // codepage 932 x", both giving "932"; at least one blank
// must stand before the number. The result is a view into line and lives only as long as its
// characters.
std::optional<std::string_view> ReadCodePageComment(std::string_view line) {
  std::size_t at = 0;
  const auto skip_blanks = [&] {
    const std::size_t from = at;
    while (at < line.size() && IsBlank(line[at])) ++at;
    return at > from;
  };
  const auto take = [&](std::string_view word) {
    if (line.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  };
  skip_blanks();
  if (!take("//")) return std::nullopt;
  skip_blanks();
  if (!take("codepage") || !skip_blanks()) return std::nullopt;
  const std::size_t first_digit = at;
  while (at < line.size() && IsDigit(line[at])) ++at;
  if (at == first_digit) return std::nullopt;
  return line.substr(first_digit, at - first_digit);  // ".*$" takes the rest of the line
}

std::u16string LoadTextFile(const LocalizedPath& path, UINT default_code_page, CodePageLineReader code_page_line) {
  DWORD size = 0;
  const std::unique_ptr<BYTE, BlockFree> block(LoadFile(path, &size, 0));
  if (!block) return std::u16string();
  const std::u16string shown = path.c_str() ? platform::DisplayPath(path.c_str()) : u"(NULL)";
  const LPCWSTR name = shown.c_str();
  try {
    return Decode(block.get(), size, default_code_page, code_page_line, name);
  } catch (const ConversionFailed& failure) {
    LogPrintfW(u"%S \"%s\"", tovrane::files::ResultText(failure.hr).c_str(), name);
  } catch (const std::exception& error) {
    LogPrintfW(u"%S \"%s\"", error.what(), name);
  } catch (...) {
    LogPrintfW(u"Could not load text file. \"%s\"", name);
  }
  // Callers cannot tell a failure from an empty file by the result.
  return std::u16string();
}
