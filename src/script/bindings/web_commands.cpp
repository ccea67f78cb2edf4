// The scripts' web functions. Main thread only (the script step).
#include "script/bindings/web_commands.h"

#include <cstring>
#include <string>

#include "app/dialogs/login_params.h"
#include "app/settings/settings_values.h"
#include "app/shell_calls.h"
#include "tlib/net/url_encoding.h"

namespace {
constexpr std::size_t kBufferSize = 4096;
}  // namespace

const char* web_cmd_RequestGameServer(const char* const path, const char* const query) {
  static char reply[tovrane::kScriptReplyBufferSize];
  reply[0] = 0;
  // A failed request may have left bytes in the buffer without their terminator.
  if (!tovrane::RequestInfoServerReply(path, query, reply)) reply[0] = 0;
  return reply;
}

bool web_cmd_CheckUpdate() { return tovrane::CheckUpdateAvailable(); }

const char* web_cmd_EncodeBase64(const char* const text, const bool escape) {
  static char encoded[kBufferSize];  // 4,095 characters and the terminator
  const char* const bytes = text ? text : "";
  return Base64Encode(bytes, std::strlen(bytes), encoded, sizeof(encoded), escape);
}

const char* web_cmd_UrlEncode(const char* const text) {
  static char encoded[kBufferSize];
  return UrlEncode(text, encoded, kBufferSize - 2);  // 4,094 characters and the terminator
}

bool web_cmd_IsLogin() { return tovrane::Settings().ConnectNetwork != 0 && tovrane::shell::LoggedIn(); }

const char* web_cmd_GetLoginParam(const char* const key) {
  static std::string value;
  value = tovrane::shell::GetLoginParamCopy(key);
  return value.c_str();
}
