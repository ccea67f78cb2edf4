// Reading a script function's numeric answers: every result read must be there and be a
// number; each becomes an integer as Lua converts it, clamped to the int32 range (NaN is 0).
#pragma once

#include <cstdint>
#include <span>

#include "core/lua/call.h"

namespace tovrane::data {

// Fills `out` from the first results; false (out untouched) when the call failed, answered too
// few results or one of them is no number.
bool script_integers(const lua::call_result_t& result, std::span<std::int32_t> out);

}  // namespace tovrane::data
