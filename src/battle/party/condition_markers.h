// The markers a player taking the floor shows for three of its conditions (the transformation,
// the veil and the second form), told as a change of its condition list.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tovrane::battle::party {

// `before`: the unit's condition ids without those three; `after`: all of them with the marker
// of each one held (0x24800001, 0x24800002, 0x24800003), sorted and each once.
struct marker_lists_t {
  std::vector<std::int32_t> before;
  std::vector<std::int32_t> after;
};
// The two lists for the sorted ids, or none when the unit holds none of the three.
std::optional<marker_lists_t> condition_marker_lists(const std::vector<std::int32_t>& ids);

}  // namespace tovrane::battle::party
