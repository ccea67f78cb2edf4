// The bodies of the battle system's own script functions and their registration.
#include "camp/script/battle_functions.h"

#include <algorithm>
#include <climits>
#include <map>
#include <cmath>
#include <optional>
#include <vector>

#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "camp/facilities/opening.h"
#include "data/progress/build_up.h"
#include "data/progress/valet_table.h"
#include "data/progress/youriki.h"
#include "data/state/functions/battle_data_functions.h"
#include "script/bindings/import_commands.h"
#include "script/engine/script_engine.h"
#include "tlib/sys/log_stream.h"

namespace tovrane::camp {
namespace {

// A number argument as a 32-bit integer (truncated toward zero); empty when absent, not a
// number, not finite or out of range, so no conversion is ever undefined.
std::optional<std::int32_t> integer_argument(lua_State* const state, const int index) {
  // lua_isnumber also accepts a string that converts to a number, so "7" passes here as 7, while
  // an absent index fails the test.
  if (!lua_isnumber(state, index)) return std::nullopt;
  const double value = std::trunc(lua_tonumber(state, index));
  // The range is tested after truncation, so 2147483647.9 still passes as 2147483647. The finite
  // test comes first because NaN would fail neither comparison.
  if (!std::isfinite(value) || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The shop ids of a camp call: a table's numeric entries 1..n in order, or one number.
std::vector<std::int32_t> shop_id_list(lua_State* const state, const int index) {
  std::vector<std::int32_t> ids;
  if (lua_type(state, index) == LUA_TTABLE) {
    // The height is remembered so that each pass can drop what it pushed; otherwise a long table
    // would grow the Lua stack by one slot per entry.
    const int top = lua_gettop(state);
    const std::size_t count = lua_objlen(state, index);
    for (std::size_t i = 1; i <= count && i <= static_cast<std::size_t>(INT_MAX); ++i) {
      // Raw reads: a script's metatable can neither raise nor run here.
      lua_rawgeti(state, index, static_cast<int>(i));
      // Unfit entries are skipped without leaving a gap, and duplicates are kept: {5, "x", 9, 9}
      // gives 5, 9, 9.
      if (const std::optional<std::int32_t> id = integer_argument(state, -1)) ids.push_back(*id);
      lua_settop(state, top);
    }
  } else if (const std::optional<std::int32_t> id = integer_argument(state, index)) {
    ids.push_back(*id);
  }
  return ids;
}

// The barn's background name from a string (or number) argument; none otherwise.
std::optional<wstring_t> barn_name(lua_State* const state, const int index) {
  // lua_isstring is true for numbers as well, and lua_tolstring then turns the number into a
  // string in its stack slot.
  if (!lua_isstring(state, index)) return std::nullopt;
  std::size_t length = 0;
  const char* const text = lua_tolstring(state, index, &length);
  if (!text) return std::nullopt;
  const int kept = static_cast<int>(std::min<std::size_t>(length, INT_MAX));
  return u8string_to_wstring(u8string_t(reinterpret_cast<const char8_t*>(text), kept));
}

// Kinds 2, 6 and 7 read argument 2 straight from the Lua stack, so the caller must not clear the
// stack before this returns.
bool open_facility(lua_State* const state, const std::int32_t kind) {
  switch (kind) {
    case 1: return open_camp(make_camp(false));
    case 2: return open_camp(make_shop(0, shop_id_list(state, 2)));
    case 3: return open_camp(std::make_shared<refinery_t>());
    case 4: return open_camp(std::make_shared<storage_t>());
    case 5: return open_camp(std::make_shared<delivery_t>());
    case 6: return open_camp(make_shop(2, shop_id_list(state, 2)));
    case 7: return open_barn(barn_name(state, 2));
    default: return false;
  }
}

// Pushes one new table holding the values from position `first` on, with keys restarting at 1: {0,
// 100, 250} with first 1 becomes {100, 250}. A list no longer than `first` gives an empty table.
void push_integer_list(lua_State* const state, const std::vector<std::int32_t>& values, const std::size_t first) {
  // The comparison guards the unsigned subtraction: an empty list with first 1 would otherwise
  // wrap round to a huge size hint.
  const std::size_t count = values.size() > first ? values.size() - first : 0;
  lua_createtable(state, static_cast<int>(std::min<std::size_t>(count, INT_MAX)), 0);
  int key = 1;
  for (std::size_t i = first; i < values.size(); ++i, ++key) {
    lua_pushinteger(state, values[i]);
    lua_rawseti(state, -2, key);
  }
}

// The order of the pushes is the order in which the script receives the four results. The quote is
// plain C++ data, so clearing the arguments first does not touch it.
int push_youriki_quote(lua_State* const state, const data::youriki_rank_quote_t& quote) {
  lua_settop(state, 0);
  lua_pushinteger(state, quote.kind);
  lua_pushinteger(state, quote.target);
  lua_pushinteger(state, quote.youriki_needed);
  lua_pushinteger(state, quote.cost);
  return 4;
}

int BTL_GetCannotImportItems(lua_State* const state) {
  // The script's arguments are dropped before the bound command runs, so it starts from an empty
  // stack; the one result is whatever it leaves on top.
  lua_settop(state, 0);
  import_cmd_GetCannotImportItems(state);
  return 1;
}

// (unit id) -> whether the enemy of that id now carries the selected item.
int BTL_CarryEnemy(lua_State* const state) {
  // The id has to be read before the stack is cleared; a missing or unfit one is passed on as 0.
  const std::int32_t id = integer_argument(state, 1).value_or(0);
  lua_settop(state, 0);
  lua_pushboolean(state, battle::unit::carry_selected_item(battle::running_battle(), id) ? 1 : 0);
  return 1;
}

// A number as a double; `fallback` for anything else.
double number_or(lua_State* const state, const int index, const double fallback) {
  // Stricter than integer_argument: the type itself must be a number, so the string "4" yields the
  // fallback and not 4.
  return lua_type(state, index) == LUA_TNUMBER ? lua_tonumber(state, index) : fallback;
}

// The index is the Lua position in the script's table, where 1 is the density, so the first stop
// entry is reported as x[2].
void log_stop_entry(const int line, const char* what, const std::size_t index) {
  LOG::logstream::instance() << "src\\battle\\btSystem(" << line << "): error: " << "BTL_AddInitialStopSp: " << what
                             << " x[" << static_cast<std::uint64_t>(index) << "]" << LOG::endl;
}

// ({density, id or {id, weight}, ...}): special stops on density percent of the free room cells.
int BTL_AddInitialStopSp(lua_State* const state) {
  constexpr int empty_entry_line = 7414, unknown_entry_line = 7420;
  battle::system_t* const battle = battle::running_battle();
  if (battle == nullptr || lua_type(state, 1) != LUA_TTABLE) {
    lua_settop(state, 0);
    return 0;
  }
  const int top = lua_gettop(state);
  lua_rawgeti(state, 1, 1);
  const std::optional<std::int32_t> density = integer_argument(state, -1);
  lua_settop(state, top);
  // A missing or unfit density counts as 0 and ends the call here. Past this point the optional
  // holds a positive value, which the dereference at the end relies on. No upper limit is applied.
  if (density.value_or(0) <= 0) {
    lua_settop(state, 0);
    return 0;
  }
  // Weights add up per id, a new id starting from 0. For {30, 5, {5, 2}, {7}} the density is 30,
  // id 5 gets 1 + 2 = 3 and id 7 gets 1.
  std::map<std::int32_t, double> weights;
  const std::size_t count = lua_objlen(state, 1);
  for (std::size_t i = 2; i <= count && i <= static_cast<std::size_t>(INT_MAX); ++i) {
    lua_rawgeti(state, 1, static_cast<int>(i));
    // The type is tested strictly, so a bare "5" is logged as unknown, although {"5"} is accepted
    // because the inner id goes through integer_argument.
    if (lua_type(state, -1) == LUA_TNUMBER) {
      const std::int32_t id = integer_argument(state, -1).value_or(0);
      if (id != 0) weights[id] += 1.0;
    } else if (lua_type(state, -1) == LUA_TTABLE) {
      // The absolute index keeps pointing at the entry while its fields are pushed above it; -1
      // would shift to the first field after the next read.
      const int entry = lua_gettop(state);
      const std::size_t length = lua_objlen(state, entry);
      if (length == 0) {
        log_stop_entry(empty_entry_line, "empty", i);
      } else {
        lua_rawgeti(state, entry, 1);
        const std::int32_t id = integer_argument(state, -1).value_or(0);
        lua_rawgeti(state, entry, 2);
        // A weight that is absent or not a number counts as 1. The id at position 1 was converted
        // already, so -1 is the weight here.
        const double weight = length >= 2 ? number_or(state, -1, 1.0) : 1.0;
        if (id != 0) weights[id] += weight;
      }
    } else {
      // A nil from a hole in the table also lands here: it is logged and the loop goes on with the
      // next entry.
      log_stop_entry(unknown_entry_line, "unknown", i);
    }
    // Drops the entry together with the fields read from it, whichever branch ran, so every pass
    // starts at the same height.
    lua_settop(state, top);
  }
  lua_settop(state, 0);
  // Everything needed was copied out of Lua, so the cleared stack is no loss. The map may be
  // empty, for example when every entry was rejected, and is still handed over.
  battle->add_initial_stops_sp(*density, weights);
  return 0;
}

struct battle_function_t {
  const char* name;
  lua_CFunction body;
};

// The group in its order.
constexpr battle_function_t battle_functions[] = {
    {"BTL_GetZakoLevel", data::BTL_GetZakoLevel},
    {"_DAT_Camp", DAT_Camp},
    {"BTL_GetValets", BTL_GetValets},
    {"BTL_GetBuildUpCost", BTL_GetBuildUpCost},
    {"BTL_ResetDisableZako", BTL_ResetDisableZako},
    {"BTL_AddInitialStopSp", BTL_AddInitialStopSp},
    {"BTL_AddValet", data::BTL_AddValet},
    {"BTL_GetCannotImportItems", BTL_GetCannotImportItems},
    {"_BTL_GetDungeonReminiscences", data::BTL_GetZakoLevel},
    {"_BTL_GetReminiscenceNumbers", data::BTL_GetReminiscenceNumbers},
    {"BTL_TrySetValetYourikiRank", BTL_TrySetValetYourikiRank},
    {"BTL_TryAddValetYourikiRank", BTL_TryAddValetYourikiRank},
    {"_BTL_CarryEnemy", BTL_CarryEnemy},
};

}  // namespace

void register_battle_functions(lua_State* const state) {
  for (const battle_function_t& function : battle_functions) {
    // The closure has no upvalues, and lua_setfield pops it again, so the stack is as high after
    // the loop as before. A global that already has the name is replaced.
    lua_pushcclosure(state, function.body, 0);
    lua_setfield(state, LUA_GLOBALSINDEX, function.name);
  }
}

void install_battle_functions() { script::set_battle_group_registrar(register_battle_functions); }

int DAT_Camp(lua_State* const state) {
  // Absent, unfit or non-numeric kinds count as 0: nothing opens.
  const std::int32_t kind = integer_argument(state, 1).value_or(0);
  // The facility opens before the stack is cleared, because the shop ids and the barn name are
  // still read from argument 2.
  const bool opened = open_facility(state, kind);
  lua_settop(state, 0);
  lua_pushboolean(state, opened ? 1 : 0);
  return 1;
}

int BTL_GetValets(lua_State* const state) {
  const std::int32_t id = integer_argument(state, 1).value_or(0);
  lua_settop(state, 0);
  lua_newtable(state);
  // A non-zero id turns the call into an existence test: the table holds that id alone, or stays
  // empty if there is no such valet.
  if (id != 0) {
    if (data::valet_exists(id)) {
      lua_pushinteger(state, id);
      lua_rawseti(state, -2, 1);
    }
    return 1;
  }
  int key = 1;
  // The key counts separately from the ids, so valets 3 and 8 come out as {3, 8} with keys 1 and 2
  // and the script can walk the list without gaps.
  for (const auto& [valet, record] : data::valet_table()) {
    lua_pushinteger(state, valet);
    lua_rawseti(state, -2, key++);
  }
  return 1;
}

int BTL_GetBuildUpCost(lua_State* const state) {
  const std::int32_t valet = integer_argument(state, 1).value_or(0);
  // Lua truth applies: only nil, false or a missing argument mean false, so a script passing 0
  // switches the money limit on.
  const bool within_money = lua_toboolean(state, 2) != 0;
  // Valet 0, which also stands for a missing or unfit argument, skips the lookup and ends as an
  // empty table.
  const std::vector<std::int32_t> costs =
      valet == 0 ? std::vector<std::int32_t>{} : data::valet_build_up_costs(valet, within_money);
  lua_settop(state, 0);
  // The service's list starts with the 0 of no level raised.
  push_integer_list(state, costs, 1);
  return 1;
}

int BTL_ResetDisableZako(lua_State* const state) {
  lua_settop(state, 0);
  return 0;
}

int BTL_TrySetValetYourikiRank(lua_State* const state) {
  const std::int32_t valet = integer_argument(state, 1).value_or(0);
  const std::int32_t rank = integer_argument(state, 2).value_or(0);
  // Both arguments are already in locals, since push_youriki_quote clears the stack before it
  // pushes the results.
  return push_youriki_quote(state, data::youriki_rank_check_set(valet, rank));
}

int BTL_TryAddValetYourikiRank(lua_State* const state) {
  const std::int32_t valet = integer_argument(state, 1).value_or(0);
  // The default of 1 also replaces an unfit value such as a table or 1e12, but an explicit 0 stays
  // 0.
  const std::int32_t delta = integer_argument(state, 2).value_or(1);
  return push_youriki_quote(state, data::youriki_rank_check_add(valet, delta));
}

}  // namespace tovrane::camp
