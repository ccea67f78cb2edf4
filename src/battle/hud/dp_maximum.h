// The largest DP the party can hold, as the DP gauge reads it once per drawer.
#pragma once

#include <cstdint>
#include <optional>

namespace tovrane::Interface {

// The deviltry table's maximum DP (`data::deviltry_table`); 300 while the table has none.
std::int32_t dp_maximum();

namespace test {
// While set, `dp_maximum` answers this value. Tests only.
void SetDpMaximum(std::optional<std::int32_t> maximum);
}  // namespace test

}  // namespace tovrane::Interface
