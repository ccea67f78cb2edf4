#include "battle/logic/falls/massacre.h"

#include <memory>
#include <set>

#include "battle/act/orders/orders.h"
#include "battle/logic/falls/fall_displays.h"
#include "battle/logic/falls/fallen_units.h"
#include "battle/logic/floor/cleanup.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::uint8_t massacre_boss_bit = 0x02;

// The first enemy of the pass still on the map, in id order; null when none is left. Units
// already felled are skipped, so a unit that stays on the map cannot hold the walk.
std::shared_ptr<unit::unit_t> next_enemy(system_t& system, bool bosses, const std::set<std::int32_t>& felled) {
  for (const auto& [id, unit] : system.units) {
    if (!unit || felled.contains(id) || dynamic_cast<unit::enemy_unit_t*>(unit.get()) == nullptr) continue;
    if (((enemy_byte(*unit) & massacre_boss_bit) != 0) == bosses) return unit;
  }
  return nullptr;
}

void fell_pass(system_t& system, order_list& orders, unit::unit_t* player, bool bosses) {
  std::set<std::int32_t> felled;
  const std::int32_t reason = bosses ? massacre_boss_reason : massacre_enemy_reason;
  while (std::shared_ptr<unit::unit_t> enemy = next_enemy(system, bosses, felled)) {
    felled.insert(enemy->id);
    auto pose = std::make_shared<act::dead_anime_t>(0);
    pose->figure = static_cast<gameid::UNIT_ID>(enemy->id);
    orders.push_back(std::move(pose));
    push_unhide(orders, *enemy, nullptr);
    push_dead_to_hide_all(orders, player, *enemy, reason, nullptr, 0, false);
    system.units.erase(enemy->id);
  }
}

}  // namespace

order_list massacre_enemies(system_t& system) {
  order_list orders;
  take_out_kind4_objects(system, orders);
  const std::shared_ptr<unit::unit_t> player = system.player();
  fell_pass(system, orders, player.get(), false);
  fell_pass(system, orders, player.get(), true);
  return orders;
}

}  // namespace tovrane::battle::logic
