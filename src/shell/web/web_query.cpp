// The server query and the narrow conversions.
#include "shell/web/web_query.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/format.h"
#include "platform/kernel/version_info.h"
#include "shell/settings/account_store.h"
#include "tlib/language/localize.h"
#include "tlib/net/url_encoding.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/trans_code.h"

namespace tovrane::shell {
namespace {

// Assembles the query in a string and copies it to the caller's buffer once its length is known to
// fit. QueryEncoding::Resolve and AccountParameter supply parts that may be absent, and
// MaskAccount later hides the account's value in a finished URL. The narrow conversions replace
// null with empty text before they call TRANS_CODE.
constexpr std::size_t kAccountHeaderSize = 12;
constexpr char kEllipsis[] = "\xE2\x80\xA6";

std::string AccountParameter() {
  const std::vector<std::uint8_t>& account = AccountBytes();
  // An account shorter than the header is skipped whole, so the length passed on is 0 instead of
  // wrapping round.
  const std::size_t skipped = std::min(account.size(), kAccountHeaderSize);
  std::string text = Base64Encode(account.data() + skipped, account.size() - skipped, true);
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

}  // namespace

const char* QueryEncoding::Resolve() const {
  // The pointer tells whether a switch is held at all; its target tells whether it is on.
  if (const bool* on = std::get_if<bool>(&value_)) return *on ? "utf-8" : nullptr;
  return std::get<const char*>(value_);
}

ProgramVersion RunningVersion() {
  ProgramVersion running;
  if (const VS_FIXEDFILEINFO* version = GetFileVersionInfoCached()) {
    // Each 32-bit field packs two numbers: 0x00010002 gives major 1 and minor 2.
    running.major = HIWORD(version->dwProductVersionMS);
    running.minor = LOWORD(version->dwProductVersionMS);
    running.revision = HIWORD(version->dwProductVersionLS);
  }
  return running;
}

const char* BuildServerQuery(char* output, const bool add_account, const QueryEncoding& encoding) {
  static char shared[kQueryBufferSize];
  if (!output) output = shared;
  const ProgramVersion version = RunningVersion();
  std::string query = platform::Format("product=%s&type=%s&major=%d&minor=%d&revision=%d", kQueryProduct,
                                       kQueryBuildType, version.major, version.minor, version.revision);
  if (const char* locale = WideToAnsi(get_localize_info().locale_name_w.c_str()); *locale) {
    query += "&locale=";
    query += locale;
  }
  if (const char* name = encoding.Resolve(); name && *name) {
    query += "&encoding=";
    query += name;
  }
  if (add_account && !AccountBytes().empty()) {
    query += "&account=";
    query += AccountParameter();
  }
  // The terminator needs a byte too: 2083 characters fit, 2084 do not.
  if (query.size() >= kQueryBufferSize) {
    output[0] = 0;
    return nullptr;
  }
  std::memcpy(output, query.c_str(), query.size() + 1);
  return output;
}

std::string MaskAccount(const std::string& url) {
  std::string masked = url;
  for (std::size_t at = masked.find("account="); at != std::string::npos; at = masked.find("account=", at + 1)) {
    // A match inside a longer parameter name, such as "myaccount=", is left alone.
    if (at != 0 && masked[at - 1] != '?' && masked[at - 1] != '&') continue;
    const std::size_t value = at + 8;
    // Without a further "&" find returns npos, and the minimum makes that the end of the text. In
    // "a?account=XY&b=1" the value runs from 10 to 12.
    const std::size_t end = std::min(masked.find('&', value), masked.size());
    masked.replace(value, end - value, kEllipsis);
  }
  return masked;
}

const char* WideToAnsi(const WCHAR* text) {
  return TRANS_CODE::WideToMultiByte({CP_THREAD_ACP, text ? text : u"", -1, 0}).pointer;
}

const char* WideToUtf8(const WCHAR* text, const int length) {
  // For null the caller's length is dropped, since it would read past the empty literal.
  return TRANS_CODE::WideToUtf8Buffer({text ? text : u"", text ? length : 0, 0}).pointer;
}

}  // namespace tovrane::shell
