// The party chain over the battle system's player and ally registry.
#include "battle/unit/party_chain.h"

#include <algorithm>
#include <cstdlib>

#include "battle/system/system.h"

namespace tovrane::battle::unit {
namespace {

// A fraction below 1 counts as dead: 0.5 HP keeps a unit out of the chain.
bool is_live(const unit_t& unit) { return unit.hp_raw() >= 1.0; }

// Neighbours stand at most one cell apart on both axes (in 64 bits: coordinates may be none values).
bool adjacent(const unit_t& a, const unit_t& b) {
  const std::int64_t dx = std::int64_t{a.has_area_t::area.left} - b.has_area_t::area.left;
  const std::int64_t dz = std::int64_t{a.has_area_t::area.top} - b.has_area_t::area.top;
  // Diagonals and a shared cell count too: (3,4) and (4,5) are neighbours, (3,4) and (5,4) are
  // not.
  return std::llabs(dx) <= 1 && std::llabs(dz) <= 1;
}

}  // namespace

unit_chain_t party_chain(const unit_t& asker) {
  system_t* system = asker.system;
  if (system == nullptr) return {};
  std::vector<std::shared_ptr<unit_t>> members;
  members.reserve(system->allies.size() + 1);
  if (std::shared_ptr<unit_t> player = system->player(); player && is_live(*player)) members.push_back(player);
  system->for_each_ally([&](const std::shared_ptr<unit_t>& ally) {
    if (is_live(*ally)) members.push_back(ally);
  });
  // Matched by address. A dead asker was never collected, so it gets the empty chain.
  const auto at = std::find_if(members.begin(), members.end(), [&](const auto& unit) { return unit.get() == &asker; });
  if (at == members.end()) return {};
  std::size_t first = static_cast<std::size_t>(at - members.begin());
  // Keeps the asker's place while `first` moves toward the head. Only list neighbours are
  // compared, so two members side by side on the floor but apart in the list do not link directly.
  const std::size_t index = first;
  while (first > 0 && adjacent(*members[first - 1], *members[first])) --first;
  std::size_t last = index;
  while (last + 1 < members.size() && adjacent(*members[last], *members[last + 1])) ++last;
  unit_chain_t chain;
  // The end is exclusive, hence the + 1. With the asker at 2, `first` 1 and `last` 3, units 1 to 3
  // are copied and the index is 1.
  chain.units.assign(members.begin() + static_cast<std::ptrdiff_t>(first),
                     members.begin() + static_cast<std::ptrdiff_t>(last + 1));
  chain.index = static_cast<std::int32_t>(index - first);
  return chain;
}

}  // namespace tovrane::battle::unit
