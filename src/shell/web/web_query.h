// The query every request to the web services carries (product, build type, version, locale,
// reply encoding and, for the information server, the account), and the narrow conversions
// of the web code.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "platform/kernel/types.h"

namespace tovrane::shell {

inline constexpr char kQueryProduct[] = "zerin_1";
inline constexpr char kQueryBuildType[] = "release";
// Every URL and query is built within this many bytes (2,083 characters and the terminator).
inline constexpr std::size_t kQueryBufferSize = 2084;

// The reply encoding a request asks for: a text (null: none) or a switch (on: "utf-8").
class QueryEncoding {
 public:
  QueryEncoding() = default;
  static QueryEncoding Text(const char* text) { return QueryEncoding(text); }
  static QueryEncoding Switch(bool on) { return QueryEncoding(on); }
  // The encoding's name, or null for none.
  const char* Resolve() const;

 private:
  explicit QueryEncoding(std::variant<const char*, bool> value) : value_(value) {}
  std::variant<const char*, bool> value_{static_cast<const char*>(nullptr)};
};

// The running program's version as every query names it: the product version's major, minor
// and third number (all 0 without a version resource).
struct ProgramVersion {
  int major = 0, minor = 0, revision = 0;
};
ProgramVersion RunningVersion();

// "product=…&type=…&major=…&minor=…&revision=…", then "&locale=" when the language has a
// locale name, "&encoding=" when the encoding resolves to a text, and with add_account, when an
// account is stored, "&account=" and the Base64 of its bytes after their 12-byte header, "+" and
// "/" percent-escaped (without line breaks, which no URL may hold). Written into output (of
// kQueryBufferSize bytes), or with null into one process-wide buffer for one thread at a time.
// Null, with output emptied, when the query does not fit.
const char* BuildServerQuery(char* output, bool add_account, const QueryEncoding& encoding);

// The URL with the value of its "account" parameter shown as "…", for the log and the screen.
std::string MaskAccount(const std::string& url);

// Wide text (null counts as empty) in the thread's code page, or UTF-8 (length -1: to the
// terminator). Both live in a work buffer of four bytes a character and ten; empty when the
// conversion fails.
const char* WideToAnsi(const WCHAR* text);
const char* WideToUtf8(const WCHAR* text, int length);

}  // namespace tovrane::shell
