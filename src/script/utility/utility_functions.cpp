// The variadic helpers, number classification and string splitting, and the registration of
// every utility function.
#include "script/utility/utility_functions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/lua/guarded.h"
#include "tlib/text/grapheme.h"

namespace tovrane::script {
namespace {

// Provides Lua helpers for argument lists, number tests and text splitting, and registers them as
// globals together with the utility functions defined elsewhere. The number tests share
// `PushClassification` and the splitters share `PushPieces`, each passing in the part that
// differs. The argument helpers work directly on the Lua stack, where the returned count tells Lua
// how many values to take from the top.
int PushClassification(lua_State* state, bool (*test)(double)) {
  bool result = false;
  if (lua_gettop(state) >= 1) {
    // `lua_isnumber` also accepts a string that converts to a number, so "12" is tested as 12. Any
    // other value, like a call without arguments, gives false.
    result = lua_isnumber(state, 1) && test(lua_tonumber(state, 1));
    lua_settop(state, 0);
  }
  lua_pushboolean(state, result);
  return 1;
}

// A new table at stack position 1 holding each [start, end) piece of the text at index 1.
template <typename Split>
int PushPieces(lua_State* state, Split split) {
  std::size_t length = 0;
  const char* text = lua_type(state, 1) == LUA_TNIL ? nullptr : lua_tolstring(state, 1, &length);
  // The bytes are copied before the stack is cleared: once the string has left the stack Lua may
  // collect it, and `text` would then dangle. A value that is neither a string nor a number gives
  // empty bytes, and so an empty table.
  const std::string bytes = text ? std::string(text, length) : std::string();
  lua_settop(state, 0);
  lua_newtable(state);
  int key = 0;
  split(bytes, [&](const std::size_t start, const std::size_t end) {
    lua_pushlstring(state, bytes.data() + start, end - start);
    lua_rawseti(state, 1, ++key);
  });
  return 1;
}

}  // namespace

int argc(lua_State* state) {
  // The count is taken before the push, so the pushed number is not part of it.
  lua_pushinteger(state, lua_gettop(state));
  return 1;
}

int argv(lua_State* state) {
  const int top = lua_gettop(state);
  lua_Integer n = lua_tointeger(state, 1);
  // Position 1 holds n itself, so `top` is one more than the number of values that follow. With
  // three values `top` is 4, and -1 becomes 3, which is the last value, at position 4.
  if (n < 0) n += top;
  // An n that is not a number reads as 0 and so gives nil, like an index out of range.
  if (n <= 0 || n >= top) {
    lua_pushnil(state);
    return 1;
  }
  lua_pushvalue(state, static_cast<int>(n) + 1);
  return 1;
}

int reduce(lua_State* state) {
  if (lua_gettop(state) == 0) return luaL_error(state, "There is nothing in the arguments.");
  const lua_Integer n = lua_tointeger(state, 1);
  lua_remove(state, 1);
  const int count = lua_gettop(state);
  if (n < 0) {
    // A negative n drops values from the end: of five values, -2 keeps the first 3, while -7 is
    // raised to 0 and returns nothing.
    const int kept = static_cast<int>(std::max<lua_Integer>(0, count + n));
    lua_settop(state, kept);
    return kept;
  }
  // Values are dropped from the front by returning a smaller count, without moving them: with five
  // values and n = 2, Lua takes the top 3. An n above the count returns nothing.
  return count - static_cast<int>(std::min<lua_Integer>(n, count));
}

int nil_coalescing(lua_State* state) {
  for (int i = 1; i <= lua_gettop(state); ++i) {
    // Only nil is passed over, so false is returned as a value, unlike with Lua's `or`.
    if (!lua_isnil(state, i)) {
      lua_pushvalue(state, i);
      return 1;
    }
  }
  return luaL_error(state, "There is no non-nil arguments.");
}

int is_finite(lua_State* state) {
  return PushClassification(state, [](const double x) { return std::isfinite(x); });
}

int is_infinite(lua_State* state) {
  return PushClassification(state, [](const double x) { return std::isinf(x); });
}

int is_nan(lua_State* state) {
  return PushClassification(state, [](const double x) { return std::isnan(x); });
}

int to_character_array(lua_State* state) {
  return PushPieces(state, [](const std::string& bytes, const auto& piece) {
    // Each piece is a single byte, so a character of three UTF-8 bytes fills three entries, none
    // of them valid text alone.
    for (std::size_t i = 0; i < bytes.size(); ++i) piece(i, i + 1);
  });
}

int to_grapheme_array(lua_State* state) {
  return PushPieces(state, [](const std::string& bytes, const auto& piece) {
    if (bytes.empty()) return;
    GRAPHEME::CountGraphemesUtf8(bytes.data(), bytes.data() + bytes.size(), [&](const GRAPHEME::SSEGMENT& segment) {
      piece(static_cast<std::size_t>(segment.start), static_cast<std::size_t>(segment.end));
      return true;
    });
  });
}

void RegisterUtilityFunctions(lua_State* state) {
  static const luaL_Reg functions[] = {{"_find_file", lua::guarded<find_file>},
                                       {"_find_dir", lua::guarded<find_dir>},
                                       {"_input_text", lua::guarded<input_text>},
                                       {"_inputed_text", lua::guarded<inputed_text>},
                                       {"_argc", lua::guarded<argc>},
                                       {"_argv", lua::guarded<argv>},
                                       {"_reduce", lua::guarded<reduce>},
                                       {"_nil_coalescing", lua::guarded<nil_coalescing>},
                                       {"_remove_no_print_char", lua::guarded<remove_no_print_char>},
                                       {"IsFinite", lua::guarded<is_finite>},
                                       {"IsInfinite", lua::guarded<is_infinite>},
                                       {"IsNaN", lua::guarded<is_nan>},
                                       {"ToCharacterArray", lua::guarded<to_character_array>},
                                       {"ToGraphemeArray", lua::guarded<to_grapheme_array>}};
  // Raw sets: "_global" has run by now, and a `__newindex` it put on the globals table must
  // neither run nor raise here.
  for (const luaL_Reg& function : functions) {
    // The raw set pops both the name and the function, so the stack is level again after each
    // entry.
    lua_pushstring(state, function.name);
    lua_pushcclosure(state, function.func, 0);
    lua_rawset(state, LUA_GLOBALSINDEX);
  }
}

}  // namespace tovrane::script
