// The battle system's own script functions: the valet queries and previews, a few stubs, the
// enemy's carried item and `_DAT_Camp`, which opens a camp facility. They follow the plain Lua
// C-function protocol, never raise a Lua error (missing or unfit arguments take their defaults)
// and clear the stack before pushing their results. Main thread only.
#pragma once

#include <lua.hpp>

namespace tovrane::camp {

// Stores every function of the group as a global, in the group's order.
void register_battle_functions(lua_State* state);
// Hands the registration to the script engine, which runs it once per Lua state.
void install_battle_functions();

// (kind, arg) -> opened. Kinds: 1 the camp, 2 a selling shop and 6 an exchange on the shop ids
// of arg (a number or a table of numbers), 3 the refinery, 4 the storage, 5 the delivery
// counter, 7 the barn with arg as its background name; anything else opens nothing.
int DAT_Camp(lua_State* state);
// (id) -> every valet id ascending for 0, else {id} or {}.
int BTL_GetValets(lua_State* state);
// (valet, within money) -> the totals of raising the valet 1, 2, ... levels.
int BTL_GetBuildUpCost(lua_State* state);
// () -> nothing.
int BTL_ResetDisableZako(lua_State* state);
// (valet, rank = 0) and (valet, delta = 1) -> status, resulting rank, its requirement, total cost.
int BTL_TrySetValetYourikiRank(lua_State* state);
int BTL_TryAddValetYourikiRank(lua_State* state);

}  // namespace tovrane::camp
