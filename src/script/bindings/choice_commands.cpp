// The choice menu's commands.
#include "script/bindings/choice_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include <lua.hpp>

#include "script/scene/choice/choice_menu.h"
#include "tlib/rounding.h"
#include "tlib/text/trans_code.h"

// Gathers the separate arguments into an array in their order. Nil items stay as null pointers in
// their places, and the count passed on is 16 however many were given.
void choice_cmd_select(const double id, const bool cancel, const double cursor, const char* const item1,
                       const char* const item2, const char* const item3, const char* const item4,
                       const char* const item5, const char* const item6, const char* const item7,
                       const char* const item8, const char* const item9, const char* const item10,
                       const char* const item11, const char* const item12, const char* const item13,
                       const char* const item14, const char* const item15, const char* const item16) {
  const char* const items[] = {item1, item2,  item3,  item4,  item5,  item6,  item7,  item8,
                               item9, item10, item11, item12, item13, item14, item15, item16};
  tovrane::script::choice_select(tovrane::truncate_to_int32(id), cancel, tovrane::truncate_to_int32(cursor), items,
                                 std::size(items));
}

void choice_cmd_param(lua_State* const state, const char* const text, const double value, const char* const extra) {
  // `luaL_argerror` does not return, so the text is not null below. It is raised before any string
  // is built, since a Lua error may leave by a jump that skips destructors.
  if (!text) luaL_argerror(state, 1, "a choice needs its text");
  const std::u16string wide_text = TRANS_CODE::Utf8StringToWstring(text);
  // Keeps a nil extra apart from an empty one: nil is passed on as a null pointer, "" as a pointer
  // to an empty text.
  std::optional<std::u16string> wide_extra;
  if (extra) wide_extra = TRANS_CODE::Utf8StringToWstring(extra);
  tovrane::script::choice_param(wide_text, tovrane::truncate_to_int32(value), wide_extra ? &*wide_extra : nullptr);
}

void choice_cmd_set_menu_pos(const double x, const double y) {
  tovrane::script::set_menu_position(static_cast<float>(x), static_cast<float>(y));
}

void choice_cmd_set_menu_color(const double a, const double r, const double g, const double b) {
  // Keeps the low eight bits and does not clamp: 256 becomes 0 and -1 becomes 255.
  const auto byte = [](const double v) { return static_cast<std::uint32_t>(tovrane::truncate_to_int32(v)) & 255u; };
  // Alpha needs no mask, as the shift pushes its higher bits out. The colour is packed as alpha,
  // red, green, blue from the top: 255, 255, 128, 0 gives 0xFFFF8000.
  const std::uint32_t alpha = static_cast<std::uint32_t>(tovrane::truncate_to_int32(a)) << 24;
  tovrane::script::set_menu_colour(alpha | byte(r) << 16 | byte(g) << 8 | byte(b));
}
