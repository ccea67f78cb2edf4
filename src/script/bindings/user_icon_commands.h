// The bodies behind the user icon commands and the script's copy of the icon's numbers.
// `_LoadUserIcon` loads the player's icon picture (a relative path is a picture of the "bmp"
// folder) and stores its cell numbers even when the picture fails; an empty path releases the
// icon. Its result is a new "BOOL" box owned by Lua, holding 1 while a picture is held, else 0
// (any userdata is true in a condition, so scripts read the value through the usertype).
// `_ReleaseUserIcon` leaves no picture and the numbers 16, 16, 16. `_GetUserIconPath` is the
// picture's path in UTF-8 ("" without one), `_GetUserIconInfo` a new `USERICONINF` owned by Lua
// with the current numbers: changing its fields changes only that copy. The icon record is read
// and written under the font lock; the copies are pushed after it is left.
//
// The fields' accessors take the place of the ones tolua++ would generate, with the same error
// texts, so that a `self` of another type is refused rather than read: "invalid 'self' in
// accessing variable 'div_x'" (likewise 'div_y', 'size'); a value that is not a number raises
// "invalid type in variable assignment." with the value's type and 'number'; a number is cut
// toward zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include <tolua++.h>

struct USERICONINF {
  std::int32_t div_x = 16;
  std::int32_t div_y = 16;
  std::int32_t size = 16;

  // A script's copy is made with new and deleted by the type's collector; the live ones are
  // counted for the tests.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* object) noexcept;
};

lua_Object user_icon_cmd_load(lua_State* state, const char* path, double div_x, double div_y, double size);
void user_icon_cmd_release();
const char* user_icon_cmd_path();
USERICONINF user_icon_cmd_info();

#define TOLUA_DISABLE_tolua_get_USERICONINF_div_x
#define TOLUA_DISABLE_tolua_set_USERICONINF_div_x
#define TOLUA_DISABLE_tolua_get_USERICONINF_div_y
#define TOLUA_DISABLE_tolua_set_USERICONINF_div_y
#define TOLUA_DISABLE_tolua_get_USERICONINF_size
#define TOLUA_DISABLE_tolua_set_USERICONINF_size
int tolua_get_USERICONINF_div_x(lua_State* state);
int tolua_set_USERICONINF_div_x(lua_State* state);
int tolua_get_USERICONINF_div_y(lua_State* state);
int tolua_set_USERICONINF_div_y(lua_State* state);
int tolua_get_USERICONINF_size(lua_State* state);
int tolua_set_USERICONINF_size(lua_State* state);

namespace tovrane::script::test {
// The `USERICONINF` objects alive now.
int LiveUserIconInfos();
}  // namespace tovrane::script::test
