// _remove_no_print_char: a display string without its unprintable characters, its mark-up
// codes and, when asked, the line-prefix codes of the message mark-up.
#include <regex>
#include <string>

#include "platform/kernel/strings.h"
#include "script/utility/utility_functions.h"
#include "tlib/text/grapheme.h"
#include "tlib/text/wide_regex.h"

namespace tovrane::script {
namespace {

const std::wregex& LinePrefixCodes() {
  static const std::wregex expression(L"^([*@+!]|&[\\+\\-]?.)+", std::regex_constants::ECMAScript);
  return expression;
}

const std::wregex& ColourAndIconCodes() {
  static const std::wregex expression(L"\\[[0-9a-zA-Z]*\\]|\\{[0-9a-zA-Z]*\\}", std::regex_constants::ECMAScript);
  return expression;
}

}  // namespace

int remove_no_print_char(lua_State* state) {
  std::size_t length = 0;
  const char* text = lua_type(state, 1) == LUA_TNIL ? nullptr : lua_tolstring(state, 1, &length);
  const std::u16string wide = text ? platform::Utf8ToUtf16(std::string_view(text, length)) : std::u16string();
  const bool strip_prefixes = lua_toboolean(state, 2) != 0;
  std::u16string printable;
  if (!wide.empty()) {
    GRAPHEME::CountGraphemes(wide.c_str(), static_cast<int>(wide.size()),
                             GRAPHEME::AppendPrintableSegment(wide.c_str(), printable));
  }
  if (strip_prefixes) printable = wregex_replace(printable, LinePrefixCodes(), L"");
  printable = wregex_replace(printable, ColourAndIconCodes(), L"");
  const std::string result = platform::Utf16ToUtf8(printable);
  lua_settop(state, 0);
  lua_pushlstring(state, result.data(), result.size());
  return 1;
}

}  // namespace tovrane::script
