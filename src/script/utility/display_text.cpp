// _remove_no_print_char: a display string without its unprintable characters, its mark-up
// codes and, when asked, the line-prefix codes of the message mark-up.
#include <stdexcept>
#include <string>

#include "platform/kernel/strings.h"
#include "platform/kernel/wide_regex.h"
#include "script/utility/utility_functions.h"
#include "tlib/text/grapheme.h"

namespace tovrane::script {
namespace {

const platform::WideRegex& LinePrefixCodes() {
  static const platform::WideRegex expression(u"^([*@+!]|&[\\+\\-]?.)+");
  return expression;
}

const platform::WideRegex& ColourAndIconCodes() {
  static const platform::WideRegex expression(u"\\[[0-9a-zA-Z]*\\]|\\{[0-9a-zA-Z]*\\}");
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
  bool cleaned = true;
  try {
    if (strip_prefixes) printable = LinePrefixCodes().ReplaceAll(printable, u"");
    printable = ColourAndIconCodes().ReplaceAll(printable, u"");
  } catch (const std::runtime_error&) {
    cleaned = false;  // raised below, once nothing of ours is left to unwind
  }
  if (!cleaned) return luaL_error(state, "_remove_no_print_char: the text is too long.");
  const std::string result = platform::Utf16ToUtf8(printable);
  lua_settop(state, 0);
  lua_pushlstring(state, result.data(), result.size());
  return 1;
}

}  // namespace tovrane::script
