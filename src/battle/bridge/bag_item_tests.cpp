// The dungeon bridge's questions about the items of the bag: whether one can be used, thrown,
// placed or swapped, and whether a throw is clear of friends or has a target.
#include <algorithm>

#include "battle/bridge/io.h"
#include "battle/bridge/item_rules.h"
#include "battle/stratum/floor.h"
#include "battle/unit/unit.h"
#include "data/item/containers/item_tables.h"

namespace tovrane::battle {

namespace {

constexpr std::int32_t kSightNeededKind = 0x1D;  // passive: friends count only when seen
// Masks over a unit's type: the low eight bits mark the player's side, the next eight the enemy's.
// A type with 0x02 set matches the first, one with 0x0200 the second.
constexpr std::uint32_t kPlayerSide = 0x00FFu;
constexpr std::uint32_t kEnemySide = 0xFF00u;

bool bag_holds_id(const std::int32_t id) {
  const data::item_container_t& bag = data::item_table(data::item_box::belongings);
  return std::any_of(bag.records.begin(), bag.records.end(), [&](const data::item_t& record) { return record.id == id; });
}

// The unit wearing the equipment record, found by its record id; null when none is on the floor.
std::shared_ptr<unit::unit_t> wearer_of(const system_t& system, const data::item_t& record) {
  // Walks the units of the floor and skips empty entries and units without a master record, as
  // those have no id to compare with the owner.
  for (const auto& [id, unit] : system.units) {
    if (unit && unit->info != nullptr && unit->info->id() == record.owner()) return unit;
  }
  return nullptr;
}

// What a throw from the player would meet.
struct throw_view_t {
  system_t& system;
  unit::unit_t& player;

  bool in_sight(const unit::unit_t& target) {
    unit::sight_t sight;
    player.sight(sight);
    // The room under the player's corner cell; -1 is passed on when no floor is loaded.
    const std::int32_t room =
        system.floor.floor ? stratum::grid_room_at(*system.floor.floor, {player.area().left, player.area().top}).first : -1;
    return system.logic->is_in_view(player, room, sight.range, sight.whole_floor, target);
  }
  // Whether the candidate reaches a unit of the side (seen, when asked).
  bool reaches(const target_candidate_t& candidate, const std::uint32_t side, const bool sight_needed) {
    for (const std::shared_ptr<unit::unit_t>& unit : candidate.units) {
      // The side is tested before the sight, so the costlier view test runs only for units that
      // could count at all.
      if (unit && (unit->type & side) != 0 && (!sight_needed || in_sight(*unit))) return true;
    }
    return false;
  }
};

}  // namespace

// Only a usable_state of 1 counts. The -1 for an item that merely cannot be used at the moment
// gives false here, just like 0.
bool io_t::can_use_item(const std::int32_t bag_index) { return usable_state(bag_index) > 0; }

// Three answers: 1 when the item can be used now, -1 when it is a usable item whose skill is
// blocked at present, and 0 when it cannot be used at all or the player or logic is absent.
std::int32_t io_t::usable_state(const std::int32_t bag_index) {
  const data::item_t* const record = bag_record_at(bag_index);
  if (record == nullptr) return 0;
  // Types 6 to 10 pass, both ends included: 5 and 11 give 0. A record without master data skips
  // this test and is judged by its skill alone.
  if (record->info != nullptr && (record->info->type() < 6 || record->info->type() > 10)) return 0;
  const info::skillinf_t* const skill = exact_skill(record->id);
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (skill == nullptr || !player || system->logic == nullptr) return 0;
  if (!bag_holds_id(record->id)) return 0;
  return system->logic->skill_usable_now(*player, *skill) ? 1 : -1;
}

bool io_t::choose_item_use(const std::int32_t bag_index, item_use_choice_t& choice) {
  const data::item_t* const record = bag_record_at(bag_index);
  if (record == nullptr) return false;
  const info::skillinf_t* const skill = exact_skill(record->id);
  // A worn record is used by its wearer, who need not be the player. When the wearer is not on the
  // floor there is no user and the choice fails.
  const std::shared_ptr<unit::unit_t> user = record->is_worn() ? wearer_of(*system, *record) : system->player();
  if (skill == nullptr || !user || system->logic == nullptr || !system->logic->skill_usable_now(*user, *skill)) {
    return false;
  }
  // Written only on success, so a caller's choice survives a false result unchanged.
  choice = {user, {}, skill, skill, nullptr};
  return true;
}

// With strict set, only records that can be thrown solely by aiming pass. The player's passive is
// required in both cases.
bool io_t::can_throw_item(const std::int32_t bag_index, const bool strict) {
  const data::item_t* const record = bag_record_at(bag_index);
  if (record == nullptr || is_fixed_worn_piece(*record) || !is_throwable(*record)) return false;
  if (strict && !is_aimed_throw_only(*record)) return false;
  const std::shared_ptr<unit::unit_t> player = system->player();
  return player && system->logic != nullptr && system->logic->has_passive25(*player);
}

// Asks the same questions as put_item, including the search for a free cell, but changes nothing.
// put_item can still refuse when the floor item cannot be laid.
bool io_t::can_place_item(const std::int32_t bag_index) {
  const data::item_t* const record = bag_record_at(bag_index);
  if (record == nullptr || is_fixed_worn_piece(*record) || record->info == nullptr) return false;
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!player || system->logic == nullptr) return false;
  const h_rect_t<int> area = player->area();
  return system->logic->find_free_cell_ring({area.left, area.top}, player->dir, *record).found;
}

bool io_t::can_swap_from_bag(const std::int32_t bag_index) {
  const data::item_t* const record = bag_record_at(bag_index);
  return record != nullptr && !is_fixed_worn_piece(*record) && record->info != nullptr;
}

// True when the throw would meet nobody of the player's side. False also covers throws that cannot
// be made: no record, no player, a locked item or no effect.
bool io_t::throw_is_clear(const std::int32_t bag_index, const std::int32_t throw_mode) {
  const data::item_t* const record = bag_record_at(bag_index);
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (record == nullptr || !player || system->logic == nullptr || throw_command_skill(throw_mode) == nullptr) return false;
  if (data::item_lock_state(data::item_table(data::item_box::belongings), *record) != data::item_ok) return false;
  const info::skillinf_t* const effect = thrown_effect(*player, *record);
  if (effect == nullptr) return false;
  // An effect meant for friends may hit them, so the throw is clear without looking at its reach,
  // unless the item is one for aimed throws only.
  if (is_friendly_effect(*effect) && !is_aimed_throw_only(*record)) return true;

  const target_evaluation_t reach = system->logic->evaluate_throw_reach(*player, player->dir, effect);
  // Besides answering the plain case, this ensures that the search for the nearest candidate below
  // ends with one, so no null pointer gets into the list.
  if (reach.candidates.empty()) return true;
  std::vector<const target_candidate_t*> considered;
  if (throw_mode == 0) {
    const target_candidate_t* nearest = nullptr;
    std::int32_t nearest_gap = 0;
    for (const target_candidate_t& candidate : reach.candidates) {
      const std::int32_t gap = system->logic->rect_gap_test(player->area(), candidate.cells);
      // The strict comparison keeps the first of equal gaps: with gaps 3, 1, 1 the second
      // candidate is chosen. In mode 0 it alone decides; other modes look at all candidates.
      if (nearest == nullptr || gap < nearest_gap) {
        nearest = &candidate;
        nearest_gap = gap;
      }
    }
    considered.push_back(nearest);
  } else {
    for (const target_candidate_t& candidate : reach.candidates) considered.push_back(&candidate);
  }
  throw_view_t view{*system, *player};
  // Without this passive even a friend out of the player's sight makes the throw unclear.
  const bool sight_needed = player->has_passive(kSightNeededKind);
  return std::none_of(considered.begin(), considered.end(), [&](const target_candidate_t* candidate) {
    return view.reaches(*candidate, kPlayerSide, sight_needed);
  });
}

bool io_t::throw_has_target(const std::int32_t bag_index, const std::int32_t throw_mode) {
  const data::item_t* const record = bag_record_at(bag_index);
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (record == nullptr || !player || system->logic == nullptr || throw_command_skill(throw_mode) == nullptr) return false;
  if (data::item_lock_state(data::item_table(data::item_box::belongings), *record) != data::item_ok) return false;
  const info::skillinf_t* const effect = thrown_effect(*player, *record);
  if (effect == nullptr) return false;

  const target_evaluation_t reach = system->logic->evaluate_throw_reach(*player, player->dir, effect);
  throw_view_t view{*system, *player};
  // Decides which side is sought. Enemies have to be in sight to count as a target, whereas
  // friends need it only when the player holds the passive.
  const bool aims_at_enemies = !is_friendly_effect(*effect) || is_aimed_throw_only(*record);
  const std::uint32_t side = aims_at_enemies ? kEnemySide : kPlayerSide;
  const bool sight_needed = aims_at_enemies || player->has_passive(kSightNeededKind);
  // Every candidate in reach is looked at, whatever the throw mode; one matching unit is enough.
  return std::any_of(reach.candidates.begin(), reach.candidates.end(), [&](const target_candidate_t& candidate) {
    return view.reaches(candidate, side, sight_needed);
  });
}

}  // namespace tovrane::battle
