// The battle system's ally registration (the marching order, its renumbering and the batch of a
// restore) and the look-ups over the player and the allies: members of `system_t`
// (battle/system/system.h) defined beside the units, since the system sits below them.
#include <algorithm>

#include "battle/system/system.h"
#include "battle/unit/player_commands.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"

namespace tovrane::battle {
namespace {

// A unit counts as alive for the registry when its raw HP is at least 1.
bool registry_alive(const unit::unit_t& unit) { return unit.hp_raw() >= 1.0; }

// The passive kind that keeps an ally out of the present allies.
constexpr std::int32_t passive_kept_out_of_party = 131;

// Counts one more walk or change of the registry for as long as it lives.
struct registry_depth_t {
  explicit registry_depth_t(std::int32_t& depth) : depth(depth) { ++depth; }
  registry_depth_t(const registry_depth_t&) = delete;
  registry_depth_t& operator=(const registry_depth_t&) = delete;
  ~registry_depth_t() { --depth; }
  std::int32_t& depth;
};

// The key the ally holds itself: an ally unit's own key; a unit of another class has none of its
// own and answers the key it was last noted under ({0, clear} before that).
ally_order_key_t own_order_key(const unit::unit_t& unit, const std::map<std::int32_t, ally_order_key_t>& noted) {
  if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&unit)) return valet->own_key();
  const auto found = noted.find(unit.id);
  return found != noted.end() ? found->second : ally_order_key_t{};
}

void store_order_key(unit::unit_t& unit, const ally_order_key_t& key) {
  if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&unit)) valet->set_own_key(key);
}

// The condition that keeps a unit from its commands, and the commands that skip the life test
// (16, 17) or pass once the unit lives (22).
constexpr std::int32_t command_block_condition = 0x24000005;

// The unit's command test: 16 and 17 go straight to the condition test; any other command needs
// the unit alive, and then 22 passes; the condition test refuses a unit under the blocking
// condition.
bool unit_may_command(const unit::unit_t& unit, const std::int32_t command) {
  if (command != 16 && command != 17) {
    if (!registry_alive(unit)) return false;
    if (command == 22) return true;
  }
  return !unit.has_condition(command_block_condition);
}

}  // namespace

void system_t::note_ally(const ally_order_key_t& key, const std::shared_ptr<unit::unit_t>& ally) {
  order_by_id[ally->id] = key;
  ally_by_id[ally->id] = ally;
  if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(ally.get())) ally_by_valet[valet->valet_id] = ally;
}

void system_t::register_unit(const std::shared_ptr<unit::unit_t>& ally) {
  if (!ally) return;
  const registry_depth_t depth(ally_walks_);
  const auto registered = std::find_if(allies.begin(), allies.end(),
                                       [&](const auto& entry) { return entry.second.lock() == ally; });
  ally_order_key_t key = registered != allies.end() ? registered->first : own_order_key(*ally, order_by_id);
  if (registered == allies.end()) {
    if (allies.contains(key)) {
      key = allies.rbegin()->first.next();
      store_order_key(*ally, key);
    }
    allies.emplace(key, ally);
  }
  note_ally(key, ally);
}

void system_t::register_ally(const std::shared_ptr<unit::unit_t>& ally) {
  register_unit(ally);
  normalize_ally_order();
}

void system_t::normalize_ally_order() {
  const registry_depth_t depth(ally_walks_);
  std::vector<std::pair<ally_order_key_t, std::shared_ptr<unit::unit_t>>> live;
  live.reserve(allies.size());
  for (const auto& [key, entry] : allies) {
    if (std::shared_ptr<unit::unit_t> ally = entry.lock()) live.emplace_back(own_order_key(*ally, order_by_id), std::move(ally));
  }
  const auto out_of_order = std::adjacent_find(live.begin(), live.end(),
                                               [](const auto& a, const auto& b) { return !(a.first < b.first); });
  if (out_of_order == live.end()) return;
  std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::map<ally_order_key_t, std::weak_ptr<unit::unit_t>> renumbered;
  std::map<std::int32_t, ally_order_key_t> orders;
  for (std::size_t i = 0; i < live.size(); ++i) {
    auto& [key, ally] = live[i];
    if (i > 0 && !(live[i - 1].first < key)) {
      key = live[i - 1].first.next();
      store_order_key(*ally, key);
    }
    renumbered.emplace(key, ally);
    orders[ally->id] = key;
  }
  allies = std::move(renumbered);
  order_by_id = std::move(orders);
}

void system_t::register_allies(const std::vector<std::shared_ptr<unit::unit_t>>& batch) {
  std::vector<std::shared_ptr<unit::unit_t>> joining;
  for (const std::shared_ptr<unit::unit_t>& ally : batch) {
    if (!ally) continue;
    const bool registered = std::any_of(allies.begin(), allies.end(),
                                        [&](const auto& entry) { return entry.second.lock() == ally; });
    if (!registered) joining.push_back(ally);
  }
  if (joining.empty()) return;
  std::stable_sort(joining.begin(), joining.end(), [&](const auto& a, const auto& b) {
    return own_order_key(*a, order_by_id) < own_order_key(*b, order_by_id);
  });
  {
    const registry_depth_t depth(ally_walks_);
    ally_order_key_t previous = allies.empty() ? ally_order_key_t{} : allies.rbegin()->first;
    for (const std::shared_ptr<unit::unit_t>& ally : joining) {
      if (!(previous < own_order_key(*ally, order_by_id))) {
        store_order_key(*ally, previous.next());
        order_by_id[ally->id] = previous.next();
      }
      register_unit(ally);
      previous = order_by_id[ally->id];
    }
  }
  normalize_ally_order();
}

std::shared_ptr<unit::player_unit_t> system_t::player_unit() {
  if (std::shared_ptr<unit::unit_t> cached = player_.lock()) {
    if (auto player = std::dynamic_pointer_cast<unit::player_unit_t>(cached)) return player;
  }
  for (const auto& [id, unit] : units) {
    if (unit && (unit->type & unit::type_bits::player) != 0) {
      auto player = std::dynamic_pointer_cast<unit::player_unit_t>(unit);
      player_ = player;
      return player;
    }
  }
  return nullptr;
}

std::int32_t system_t::player_id() {
  const auto player = player_unit();
  return player ? player->id : 0;
}

std::shared_ptr<unit::unit_t> system_t::find_ally(const std::int32_t valet_id, const bool alive_only) {
  const auto found = ally_by_valet.find(valet_id);
  if (found == ally_by_valet.end()) return nullptr;
  std::shared_ptr<unit::unit_t> ally = found->second.lock();
  if (!ally || (alive_only && !registry_alive(*ally))) return nullptr;
  return ally;
}

std::vector<std::shared_ptr<unit::unit_t>> system_t::allies_present(const bool alive_only) {
  std::vector<std::shared_ptr<unit::unit_t>> present;
  for_each_ally([&](const std::shared_ptr<unit::unit_t>& ally) {
    if (alive_only && !registry_alive(*ally)) return;
    if (ally->has_passive(passive_kept_out_of_party)) return;
    present.push_back(ally);
  });
  return present;
}

std::shared_ptr<unit::unit_t> system_t::last_living_ally() {
  constexpr ally_order_key_t last_key{0xffffffffu, 0xffu};
  return walk_allies(last_key, false, true, [](const std::shared_ptr<unit::unit_t>& ally) { return registry_alive(*ally); });
}

ally_order_key_t system_t::order_key_of(const unit::unit_t& unit) {
  constexpr ally_order_key_t outside_party{0x7fffffffu, 0};
  const std::shared_ptr<unit::unit_t> leader = player();
  if (leader.get() == &unit) return {0xffffffffu, 0};
  if ((unit.type & unit::type_bits::ally_mask) == 0) return outside_party;
  const auto found = order_by_id.find(unit.id);
  return found != order_by_id.end() ? found->second : outside_party;
}

std::int32_t system_t::living_ally_count() {
  std::int32_t count = 0;
  for_each_ally([&](const std::shared_ptr<unit::unit_t>& ally) { count += registry_alive(*ally) ? 1 : 0; });
  return count;
}

system_t::ally_join_t system_t::ally_join_check(const std::int32_t valet_id, const bool alive_only) {
  if (ally_exists(valet_id, alive_only)) return {};
  std::shared_ptr<unit::unit_t> leader = player();
  if (!leader) return {};
  const info::unitinf_t* record = info::unitinf_find(valet_id);
  if (record == nullptr) return {};
  return {std::move(leader), record};
}

std::vector<command_entry_t> player_command_entries(system_t& battle, const std::int32_t command) {
  const std::shared_ptr<unit::player_unit_t> leader = battle.player_unit();
  if (!leader || leader->info == nullptr || !unit_may_command(*leader, command)) return {};
  if ((leader->info->flags3() & 0x20) == 0) return {};
  return {{leader->info->id(), 0, command}};
}

}  // namespace tovrane::battle
