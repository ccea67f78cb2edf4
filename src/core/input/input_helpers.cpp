// Key pairs, sorted key lists and the direction keys' record.
#include "core/input/input_helpers.h"

#include <algorithm>

#include "core/input/key_bindings.h"

namespace tovrane::input_info {

std::uint32_t twin_key(const std::uint32_t virtual_key) {
  switch (virtual_key & 0xFF) {
    case 91: return 92;  // VK_LWIN, VK_RWIN
    case 92: return 91;
    case 160: return 161;  // VK_LSHIFT, VK_RSHIFT
    case 161: return 160;
    case 162: return 163;  // VK_LCONTROL, VK_RCONTROL
    case 163: return 162;
    case 164: return 165;  // VK_LMENU, VK_RMENU
    case 165: return 164;
    default: return 0;
  }
}

bool erase_key(std::vector<std::pair<std::uint32_t, std::int32_t>>& pairs, const std::uint32_t key) {
  const auto found = std::lower_bound(pairs.begin(), pairs.end(), key,
                                      [](const auto& pair, const std::uint32_t wanted) { return pair.first < wanted; });
  if (found == pairs.end() || found->first != key) return false;
  pairs.erase(found);
  return true;
}

key_bindings_t& key_bindings() {
  static key_bindings_t record;
  return record;
}

}  // namespace tovrane::input_info
