// The floor's stage rank, asked of the script function "BTL_GetStageRank" once per battle system,
// and the present valets' list the data bridge reads, kept while the valet table is unchanged.
#include <cmath>
#include <limits>

#include "battle/system/stage_rank.h"
#include "battle/system/system.h"
#include "core/lua/call.h"
#include "data/progress/valet_table.h"

namespace tovrane::battle {

lua::call_result_t call_BTL_GetStageRank(lua_State* state, const std::int32_t n) {
  if (state == nullptr) return {nullptr, -1, 0, false};
  lua::call_t call(state);
  lua_pushinteger(state, n);
  return call.invoke_global("BTL_GetStageRank", false);
}

std::int32_t stage_rank_of(const lua::call_result_t& result) {
  if (!result.ok || result.result_count < 1 || lua_type(result.state, result.base + 1) != LUA_TNUMBER) return 1;
  const double rank = std::trunc(lua_tonumber(result.state, result.base + 1));
  // NaN and everything below 1 answer 1; a rank beyond the integers stops at the largest.
  if (!(rank >= 1.0)) return 1;
  if (rank >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rank);
}

std::int32_t system_t::stage_rank() {
  if (floor_stage_rank != 0) return floor_stage_rank;
  const info::floorinf_t* record = floor_record();
  // Without a floor there is nothing to ask: 1, asked again once a floor is held.
  if (record == nullptr) return 1;
  floor_stage_rank = 1;
  const lua::call_result_t result = call_BTL_GetStageRank(live_lua(), record->stage_id());
  floor_stage_rank = stage_rank_of(result);
  return floor_stage_rank;
}

std::shared_ptr<const std::vector<std::int32_t>> system_t::valet_units() {
  const std::uint32_t stamp = data::valet_table_changes();
  if (valet_cache && valet_cache_stamp == stamp) return valet_cache;
  auto present = std::make_shared<std::vector<std::int32_t>>();
  for (const auto& [id, record] : data::valet_table()) {
    if (record.hidden == 0) present->push_back(id);
  }
  valet_cache = std::move(present);
  valet_cache_stamp = stamp;
  return valet_cache;
}

}  // namespace tovrane::battle
