// Numeric answers of script functions.
#include "data/item/script_functions/script_numbers.h"

#include "tlib/rounding.h"

namespace tovrane::data {

// Tests the call, the count and each wanted result before a second pass converts them, so a bad
// third answer cannot leave two written; numeric strings pass lua_isnumber, and surplus results
// are ignored.
bool script_integers(const lua::call_result_t& result, const std::span<std::int32_t> out) {
  if (!result.ok || result.result_count < static_cast<std::int32_t>(out.size())) return false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!lua_isnumber(result.state, result.base + 1 + static_cast<int>(i))) return false;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = saturate_to_int32(lua_tonumber(result.state, result.base + 1 + static_cast<int>(i)));
  }
  return true;
}

}  // namespace tovrane::data
