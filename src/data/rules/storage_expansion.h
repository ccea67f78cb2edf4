// Bought storage expansions: signed value 17 holds one bit per expansion from bit 12 to 30,
// and each adds the storage settings' `per_expansion` to the storage's capacity. Main thread.
#pragma once

#include <cstdint>

namespace tovrane::data {

// The number of expansions bought in a row from bit 12 of signed value 17 (the btExpansion row
// of the next one); -1 when there is no such row.
std::int32_t expansion_index();

struct storage_expansion_result_t {
  std::uint32_t bits = 0;  // the expansion bits among 12-30
  bool ok = false;         // the storage settings were available
  bool operator==(const storage_expansion_result_t&) const = default;
};

// Raises the storage's limit to the capacity of `bits`' expansions: `base` + `per_expansion` x
// (set bits 12-30), clamped to [0, max(`maximum`, 0)]; a larger limit is kept. {0, false} and
// no change when the storage settings are unavailable.
storage_expansion_result_t apply_storage_expansions(std::uint32_t bits);

}  // namespace tovrane::data
