// The script-variable commands, the game's variables and the name queries.
#include "script/bindings/variable_commands.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "data/drop/game_mode.h"
#include "data/helpers/equip_name.h"
#include "data/state/functions/data_functions.h"
#include "data/text/bt_text.h"
#include "script/variables/script_variables.h"
#include "tlib/rounding.h"

namespace {

// A `string_view` must not be built from a null pointer, so nil becomes an empty view here.
std::string_view Name(const char* name) { return name ? std::string_view(name) : std::string_view(); }

// A negative index is not refused but wraps: -1 becomes 4294967295 and is passed on as that.
std::uint32_t Index(const double index) { return static_cast<std::uint32_t>(tovrane::truncate_to_int32(index)); }

// The 32 bits of a number: 0 to 4294967295 as they are, other numbers as a signed integer would
// hold them (NaN and numbers outside both ranges give 0x80000000).
std::uint32_t Unsigned(const double value) {
  // The upper bound is 2 to the power of 32, as converting a larger double to 32 bits would be
  // undefined. NaN fails both comparisons and goes on to the line below.
  if (value >= 0.0 && value < 4294967296.0) return static_cast<std::uint32_t>(value);
  // Negative numbers keep their two's complement bits: -1 gives 4294967295, and -0.5 is cut to 0.
  return static_cast<std::uint32_t>(tovrane::truncate_to_int32(value));
}

// The text a command hands back to Lua, which copies it at once.
const char* Kept(std::string text) {
  // One buffer serves both `variable_cmd_get_string` and `variable_cmd_to_name`, so a call to
  // either ends the life of the pointer returned before.
  static std::string kept;
  kept = std::move(text);
  return kept.c_str();
}

}  // namespace

double variable_cmd_get(const char* name) { return tovrane::script::get_script_var(Name(name)); }

void variable_cmd_set(const char* name, const double value) {
  // Script variables are set as whole numbers, so a script that sets 2.9 stores 2, even though the
  // getter returns a double.
  tovrane::script::set_script_var(Name(name), tovrane::truncate_to_int32(value));
}

double variable_cmd_get_signed(const double index) { return tovrane::data::DAT_GetSigned(Index(index)); }

void variable_cmd_set_signed(const double index, const double value) {
  tovrane::data::DAT_SetSigned(Index(index), tovrane::truncate_to_int32(value));
}

double variable_cmd_get_unsigned(const double index) { return tovrane::data::DAT_GetUnsigned(Index(index)); }

void variable_cmd_set_unsigned(const double index, const double value) {
  // Uses `Unsigned` rather than a signed cut, so values from 2147483648 to 4294967295, such as
  // 3000000000, arrive intact.
  tovrane::data::DAT_SetUnsigned(Index(index), Unsigned(value));
}

double variable_cmd_get_real(const double index) { return tovrane::data::DAT_GetReal(Index(index)); }

void variable_cmd_set_real(const double index, const double value) {
  tovrane::data::DAT_SetReal(Index(index), value);
}

const char* variable_cmd_get_string(const double index) {
  // A variable without a string reads as "", so a script cannot tell it from one holding an empty
  // text.
  return Kept(tovrane::data::DAT_GetString(Index(index)).value_or(std::string()));
}

void variable_cmd_set_string(const double index, const char* const text) {
  // Nil is passed on as no value, which stays distinct from the empty string.
  tovrane::data::DAT_SetString(Index(index), text ? std::optional<std::string>(text) : std::nullopt);
}

// Reads the same field as `variable_cmd_get_maze_rank`, so this is true exactly when that rank is
// above 0.
bool variable_cmd_is_maze_like() { return tovrane::data::game_mode_state().difficulty > 0; }

double variable_cmd_get_maze_rank() { return tovrane::data::game_mode_state().difficulty; }

bool variable_cmd_is_3d() { return true; }

const char* variable_cmd_to_name(const double id) {
  const tovrane::bt_text_entry_t* const entry = tovrane::find_bt_text(1, tovrane::truncate_to_int32(id));
  // A missing entry and an empty text give the same "", returned as a literal without touching the
  // shared buffer.
  if (entry == nullptr || entry->text().empty()) return "";
  const tovrane::u8string_t& text = entry->text();
  return Kept(std::string(reinterpret_cast<const char*>(text.c_str()), static_cast<std::size_t>(text.length())));
}

int variable_cmd_get_equip_name(lua_State* const state, const double owner, const double kind, const bool short_form,
                                const bool with_level) {
  const std::string name = tovrane::data::equip_name(tovrane::truncate_to_int32(owner), tovrane::truncate_to_int32(kind),
                                                     short_form, with_level);
  if (name.empty()) {
    lua_pushnil(state);
  } else {
    // Lua copies the bytes, so the local string may end with this function. An empty name is
    // pushed as nil instead, which a script can test directly, since "" counts as true in Lua.
    lua_pushlstring(state, name.data(), name.size());
  }
  return lua_gettop(state);
}
