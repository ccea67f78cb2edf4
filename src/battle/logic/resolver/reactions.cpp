// The reaction checks of one hit target and the entries they queue.
#include "battle/logic/resolver/reactions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/controllers/skill_lookup.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/draws/shuffles.h"
#include "battle/logic/report/status_reports.h"
#include "battle/logic/resolver/passive_filters.h"
#include "battle/logic/restrictions/action_restrictions.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"
#include "data/passive/passive_queries.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_streams.h"
#include "tlib/sys/random.h"

namespace tovrane::battle::logic {

namespace {

// Decides how a struck unit, or units around it, answer one hit, and queues the answers as entries
// on the battle's reaction queue without carrying them out here. The four checks run in a fixed
// order (counter, on-hit, retaliation, help), and the first that queues something ends the run.
// Each check tests the conditions of the hit first, then the passives, and draws chances late, so
// a hit that fails early uses up no random numbers. Besides the queue, the checks share the
// battle's last attack memo, each helper's own copy of it and the random generators, so reordering
// them changes later draws.
constexpr std::int32_t counter_passive = 90;
constexpr std::int32_t on_hit_passive = 171;
constexpr std::int32_t retaliation_passive = 140;
constexpr std::int32_t help_passive = 126;

constexpr std::size_t skill_flags_byte = 84;
constexpr std::uint8_t aimed_at_other_bit = 0x20;  // of byte 84: the skill answers the attacker
constexpr std::uint8_t aimed_at_self_bit = 0x10;   // of byte 84: the skill is the reactor's own
constexpr std::uint8_t calls_help_bit = 0x02;      // of byte 84 of the request's skill row

// Ends a skill id list before its third slot; an unknown id is merely skipped and does not end the
// list.
constexpr std::int32_t skill_list_end = static_cast<std::int32_t>(0x80000000u);

// Shares ownership of a unit that was passed by reference, so a queued entry keeps it alive. The
// unit must already be owned by a shared_ptr, or shared_from_this throws.
std::shared_ptr<unit::unit_t> hold(unit::unit_t& unit) {
  return std::static_pointer_cast<unit::unit_t>(unit.shared_from_this());
}

bool is_foe(const unit::unit_t& unit) { return enemy_byte(unit) != 0; }

std::int32_t base_kind_id(const unit::unit_t& unit) { return unit.base_info != nullptr ? unit.base_info->id() : 0; }

// Hands the entry to the queue of the unit's system; a unit without a system drops the entry.
void queue_entry(unit::unit_t& target, std::unique_ptr<reaction_entry_t> entry) {
  if (target.system != nullptr) target.system->reaction_queue.push_back(std::move(entry));
}

std::unique_ptr<reaction_entry_t> make_entry(unit::unit_t& reactor, unit::unit_t& other,
                                             const info::skillinf_t* skill, const std::int32_t announce) {
  auto entry = std::make_unique<reaction_entry_t>();
  entry->reactor = hold(reactor);
  entry->other = hold(other);
  entry->skill = skill;
  entry->announce = announce;
  return entry;
}

const info::skillinf_t* known_skill(const std::int32_t id) {
  const skill_info_range_t found = find_skill_info(id);
  return found.known() ? found.first : nullptr;
}

// Larger of the horizontal and vertical offsets between the left-top corners; widths and heights
// play no part. Corners (3, 4) and (8, 6) give max(5, 2) = 5.
std::int32_t chebyshev(const unit::unit_t& a, const unit::unit_t& b) {
  const h_rect_t<int> ra = a.area();
  const h_rect_t<int> rb = b.area();
  return std::max(std::abs(ra.left - rb.left), std::abs(ra.top - rb.top));
}

// The unit an on-hit entry names: the target for kind 0; else the first of the target, the user
// and the player with that base kind, else the first such unit of the unit map.
unit::unit_t* on_hit_reactor(const reaction_check_t& check, unit::unit_t& target, const std::int32_t kind) {
  // Kind 0 has to be settled before any comparison, because base_kind_id also answers 0 for a unit
  // without base info and such a unit would otherwise match.
  if (kind == 0) return &target;
  if (base_kind_id(target) == kind) return &target;
  if (base_kind_id(check.user) == kind) return &check.user;
  system_t* const battle = target.system;
  if (battle == nullptr) return nullptr;
  if (const std::shared_ptr<unit::unit_t> player = battle->player(); player && base_kind_id(*player) == kind) {
    return player.get();
  }
  for (const auto& [id, unit] : battle->units) {
    if (unit && base_kind_id(*unit) == kind) return unit.get();
  }
  return nullptr;
}

// The on-hit generator of the target's side, seeded on its first use; whether this is that use.
struct on_hit_draw_t {
  Xorshift::xorshift_t<32>& generator;
  bool first_use;
};
// Each of the two sides has its own slot, chosen by the party byte. Calling this is what uses up
// the first use, so call it only once a chance is really about to be drawn.
on_hit_draw_t on_hit_generator_for(const unit::unit_t& target) {
  std::optional<Xorshift::xorshift_t<32>>& slot = data::on_hit_generator(party_byte(target) != 0);
  if (slot) return {*slot, false};
  std::uint32_t seed = xorshift128_next();
  // An xorshift state of 0 would yield 0 forever, so a zero seed is replaced by the default state.
  if (seed == 0) seed = Xorshift::xorshift_t<32>::default_state;
  slot.emplace(seed);
  return {*slot, true};
}

// The attacker side of a retaliation's chances: 0 the player's unit, 2 a boss, 1 anyone else.
std::int32_t attacker_side(const unit::unit_t& user) {
  // The party bit is tested first, so a unit carrying both bits counts as 0. The result also
  // serves as the index of the chance read from a passive's record.
  if ((party_byte(user) & 0x01u) != 0) return 0;
  if ((enemy_byte(user) & 0x02u) != 0) return 2;
  return 1;
}

// Highest chance first; equal chances keep their order, NaN chances last.
void sort_by_chance_descending(reaction_candidates_t& candidates, const std::int32_t index) {
  const auto key = [index](const info::passiveinf_t* record) { return record != nullptr ? record->rate(index) : 0.0f; };
  std::stable_sort(candidates.begin(), candidates.end(), [&key](const auto* a, const auto* b) {
    const float ka = key(a);
    const float kb = key(b);
    if (std::isnan(kb)) return !std::isnan(ka);
    return ka > kb;
  });
}

// Help tables by class (0, 1, 2): each usable skill row with its distance limit, in row order.
using help_table_t = std::array<std::map<const info::skillinf_t*, std::int32_t>, 3>;

// Reads up to three skill ids from each help passive. The callback answers false for every entry,
// since it only collects and has none to pick.
help_table_t build_help_table(unit::unit_t& unit) {
  help_table_t table;
  unit.test_passives(help_passive, [&table](const info::passiveinf_t& entry) {
    const std::int32_t limit = entry.field<std::int16_t>(16);
    const std::int32_t help_class = entry.field<std::int16_t>(18);
    // The class indexes the three tables below, so an entry with a class outside 0 to 2 is left
    // out.
    if (help_class < 0 || help_class > 2) return false;
    for (std::size_t i = 0; i < 3; ++i) {
      const std::int32_t id = entry.field<std::int32_t>(20 + 4 * i);
      if (id == skill_list_end) break;
      const info::skillinf_t* const skill = known_skill(id);
      if (skill == nullptr) continue;
      auto& row = table[static_cast<std::size_t>(help_class)];
      const auto [at, inserted] = row.emplace(skill, limit);
      // A skill named by several entries of one class keeps the strictest limit: 5 and then 3
      // leaves 3.
      if (!inserted) at->second = std::min(at->second, limit);
    }
    return false;
  });
  return table;
}

// The helper's class: 2 without a player or while the player stands outside the rooms; else 1 in
// another room, 0 in the player's; a class other than 0 is 0 within the player's sight radius.
std::int32_t help_class_of(system_t& battle, unit::unit_t& helper) {
  const std::shared_ptr<unit::unit_t> player = battle.player();
  if (!player) return 2;
  std::int32_t help_class = 2;
  if (battle.floor.floor) {
    const h_rect_t<int> own = player->area();
    const h_rect_t<int> other = helper.area();
    const std::int32_t room = stratum::grid_room_at(*battle.floor.floor, {own.left, own.top}).first;
    if (room != -1) {
      const std::int32_t helper_room = stratum::grid_room_at(*battle.floor.floor, {other.left, other.top}).first;
      // A helper outside the rooms has room -1, which differs from the player's room, so it gets
      // class 1 while the player is in a room.
      help_class = helper_room == room ? 0 : 1;
    }
  }
  if (help_class != 0) {
    unit::sight_t sight;
    player->sight(sight);
    // The limit is inclusive: with a sight range of 2, a helper in another room at distance 2
    // becomes class 0.
    if (chebyshev(*player, helper) <= sight.range) help_class = 0;
  }
  return help_class;
}

bool same_memo(const help_memo_t& a, const help_memo_t& b) {
  return a.npc_turn == b.npc_turn && a.attacker == b.attacker;
}

}  // namespace

// True when exactly one of the two is a foe and the target's rectangle equals the one recorded
// before the action. A target that the action shifted by even one cell does not qualify.
bool reaction_facing_off(const unit::unit_t& user, const unit::unit_t& target, const act::subject_t& subject) {
  if (is_foe(user) == is_foe(target)) return false;
  const h_rect_t<int> now = target.area();
  const h_rect_t<int>& start = subject.area_before;
  return now.left == start.left && now.top == start.top && now.right == start.right && now.bottom == start.bottom;
}

// Queues an entry without a skill, aimed at the attacker, when the target holds the counter
// passive and its chance succeeds.
bool queue_counter(const reaction_check_t& check) {
  if (!check.plain || !check.facing_off || !check.target.unit) return false;
  unit::unit_t& target = *check.target.unit;
  if (!target.has_passive(counter_passive)) return false;
  const double chance = sum_passive_value(target, counter_passive);
  // A chance of 1.0 or more succeeds without a draw and leaves generator_a untouched; 0.25 costs
  // one draw.
  if (chance < 1.0 && !Xorshift::xorshift32_chance(data::generator_a(), chance)) return false;
  queue_entry(target, make_entry(target, check.user, nullptr, 0));
  return true;
}

// Walks the target's on-hit passives and queues the first whose skill, reactor, condition and
// chance all pass. The reactor may be a unit other than the target, and it is both sides of the
// entry.
bool queue_on_hit_reaction(const reaction_check_t& check) {
  if (!check.target.unit) return false;
  unit::unit_t& target = *check.target.unit;
  if (target.system == nullptr || !target.system->pending_nodes_alive()) return false;
  // Written as a negated comparison so that a NaN damage value is refused along with zero and
  // negative ones.
  if (!(check.target.dealt > 0.0) || !target.is_dying() || target.hp_now() < 1.0) return false;
  bool queued = false;
  target.test_passives(on_hit_passive, [&](const info::passiveinf_t& entry) {
    const info::skillinf_t* const skill = known_skill(entry.field<std::int32_t>(20));
    if (skill == nullptr) return false;
    unit::unit_t* const reactor = on_hit_reactor(check, target, entry.field<std::int32_t>(16));
    if (reactor == nullptr) return false;
    const std::int32_t blocking = entry.field<std::int32_t>(24);
    // A blocking id of 0 means no condition blocks. This test stands before the draw, so a blocked
    // entry neither seeds the generator nor spends its first use.
    if (blocking != 0 && reactor->has_condition(blocking)) return false;
    const on_hit_draw_t draw = on_hit_generator_for(target);
    // The first draw on a side's generator takes the chance at offset 32, every later one that at
    // offset 36. If the first entry fails its draw, the next one tested already uses offset 36.
    const double chance = entry.field<float>(draw.first_use ? 32 : 36);
    if (!Xorshift::xorshift32_chance(draw.generator, chance)) return false;
    queue_entry(target, make_entry(*reactor, *reactor, skill, on_hit_announce));
    queued = true;
    return true;
  });
  return queued;
}

// Lets a target with enemy bit 0x02 answer damage with a skill. The chance filter gathers
// candidates, suppressed ones are dropped, and the first remaining one that passes the skill
// checks is queued.
bool queue_retaliation(const reaction_check_t& check) {
  if (!check.commanded || !check.facing_off || !check.target.unit) return false;
  unit::unit_t& target = *check.target.unit;
  if ((enemy_byte(target) & 0x02u) == 0 || !(check.target.dealt > 0.0)) return false;
  if (!target.has_passive(retaliation_passive)) return false;
  // One local generator serves both the chance filter and the shuffle, so swapping those steps
  // would change the results of both.
  Xorshift::xorshift_t<32> generator = draw_copy(data::generator_a());
  const std::int32_t side = attacker_side(check.user);
  reaction_candidates_t candidates;
  target.test_passives(retaliation_passive, make_reaction_chance_filter(side, generator, candidates));
  drop_suppressed_reactions(target, candidates);
  // Shuffling must come before the stable sort: the sort keeps the shuffled order among equal
  // chances. With 0.5, 0.5 and 0.2, the shuffle decides which 0.5 leads, and 0.2 stays last.
  shuffle_candidates(candidates, generator);
  sort_by_chance_descending(candidates, side);
  for (const info::passiveinf_t* const entry : candidates) {
    if (entry == nullptr) continue;
    const std::int32_t skill_id = entry->field<std::int32_t>(16);
    if (!ai_memory_allows(target, skill_id, entry->field<std::int32_t>(20))) continue;
    const info::skillinf_t* const skill = known_skill(skill_id);
    if (skill == nullptr) continue;
    const std::uint8_t flags = skill->bytes[skill_flags_byte];
    unit::unit_t* other = nullptr;
    // When both bits are set the attacker is chosen; when neither is, the entry is passed over and
    // the next candidate is tried.
    if ((flags & aimed_at_other_bit) != 0) {
      other = &check.user;
    } else if ((flags & aimed_at_self_bit) != 0) {
      other = &target;
    } else {
      continue;
    }
    queue_entry(target, make_entry(target, *other, skill, retaliation_announce));
    if (entry->field<std::int32_t>(24) != 0 && target.conditions() != nullptr) {
      const std::vector<std::int32_t> held = data::condition_ids(*target.conditions());
      if (!held.empty()) report_subject_change(check.action, check.target, held, held, {}, 0);
    }
    return true;
  }
  return false;
}

// Lets NPC units answer an attack whose skill row carries the help bit. Several helpers may each
// queue one entry, but a helper answers a given memo only once.
bool queue_help(const reaction_check_t& check) {
  if (!check.plain || check.skill == nullptr || (check.skill->bytes[skill_flags_byte] & calls_help_bit) == 0) {
    return false;
  }
  if (check.user.system == nullptr || !check.target.unit) return false;
  system_t& battle = *check.user.system;
  const auto npc_turn = static_cast<std::uint32_t>(battle.en);
  // A new turn or a hit across sides records this attacker. A hit on the attacker's own side
  // within the same turn keeps the older memo, so helpers that answered it stay quiet.
  if (battle.last_attack_memo.npc_turn != npc_turn || is_foe(*check.target.unit) != is_foe(check.user)) {
    battle.last_attack_memo = {npc_turn, check.user.id};
  }
  std::unordered_map<std::int32_t, help_table_t> tables;
  bool queued = false;
  const auto units = battle.units;  // the walk holds every unit while entries are queued
  for (const auto& [id, unit] : units) {
    auto* const helper = dynamic_cast<unit::npc_unit_t*>(unit.get());
    if (helper == nullptr) continue;
    ai_t& ai = get_ai(*helper);
    if (helper == &check.user) {
      // The attacker takes over the memo itself, so it counts as having answered and never helps
      // against its own attack.
      ai.help_memo = battle.last_attack_memo;
      continue;
    }
    if (helper->hp_now() < 1.0 || !helper->has_passive(help_passive)) continue;
    const std::int32_t kind = helper->info != nullptr ? helper->info->id() : 0;
    auto cached = tables.find(kind);
    // Tables are built once per info id and last for this call only; later helpers with the same
    // id reuse the first one's table. Class and distance are still worked out for each helper.
    if (cached == tables.end()) cached = tables.emplace(kind, build_help_table(*helper)).first;
    const std::int32_t help_class = help_class_of(battle, *helper);
    const std::int32_t distance = chebyshev(check.user, *helper);
    std::vector<const info::skillinf_t*> usable;
    for (const auto& [skill, limit] : cached->second[static_cast<std::size_t>(help_class)]) {
      if (limit >= distance && skill_usable(*helper, *skill)) usable.push_back(skill);
    }
    // The empty test also protects the modulo below from dividing by zero. A helper without a
    // usable skill does not store the memo, so it can still answer a later hit under the same
    // memo.
    if (usable.empty() || same_memo(ai.help_memo, battle.last_attack_memo)) continue;
    ai.help_memo = battle.last_attack_memo;
    const auto pick = static_cast<std::size_t>(ai.randoms[2].next() % usable.size());
    queue_entry(*helper, make_entry(*helper, *helper, usable[pick], help_announce));
    queued = true;
  }
  return queued;
}

// Runs the checks in order of precedence. A counter whose chance fails has already drawn from
// generator_a before the later checks start.
void queue_reactions(const reaction_check_t& check) {
  if (queue_counter(check)) return;
  if (queue_on_hit_reaction(check)) return;
  if (queue_retaliation(check)) return;
  queue_help(check);
}

}  // namespace tovrane::battle::logic
