// The reach of a unit's skills.
#include "battle/logic/range/unit_reach.h"

#include <algorithm>
#include <vector>

#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/range/range_offsets.h"
#include "battle/logic/range/range_table.h"
#include "data/config/bt_config.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t own_reach_range = 0x22FFFFFF;

bool names_special_area(std::int32_t range) {
  switch (static_cast<std::uint32_t>(range)) {
    case 0x220000F0: case 0x220000F5: case 0x220000F6: case 0x220000F7: case 0x220000F8:
    case 0x220000F9: case 0x220000FA: case 0x220000FC: case 0x220000FD:
      return true;
    default:
      return false;
  }
}

std::int64_t widest_offset(const offset_list& offsets) {
  std::int64_t widest = 0;
  for (const range_offset& o : offsets) {
    const std::int64_t dx = o.x, dy = o.y;
    widest = std::max({widest, dx < 0 ? -dx : dx, dy < 0 ? -dy : dy});
  }
  return widest;
}

}  // namespace

std::int32_t unit_reach(const unit::unit_t& unit, std::span<const std::int32_t> skill_ids) {
  if (master_flags::long_reach(unit.info)) return btconfig_int(185, 20);
  struct used_range {
    std::int32_t range;
    std::int32_t mode;
  };
  std::vector<used_range> ranges;
  const bool foe = enemy_byte(unit) != 0;
  for (const std::int32_t id : skill_ids) {
    const info::skillinf_t* skill = info::skillinf_find(id);
    if (skill == nullptr || (foe && !skill_range_flags::foe_usable(*skill))) continue;
    const std::int32_t range = skill->attack_kind();
    if (names_special_area(range)) return btconfig_int(183, 10);
    if (range != own_reach_range) ranges.push_back({range, skill_range_mode(unit, skill)});
  }
  std::int64_t reach = btconfig_int(182, 3);
  for (const used_range& used : ranges) {
    reach = std::max(reach, widest_offset(all_facing_offsets(find_range(used.range, unit.size), used.mode)));
  }
  if (master_flags::extended_reach(unit.info)) reach += btconfig_int(184, 2);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(reach, INT32_MIN, INT32_MAX));
}

}  // namespace tovrane::battle::logic
