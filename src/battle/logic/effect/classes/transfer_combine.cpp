// Ousting conditions (`oust_t`), combining enemies (`combine_t`), forgetting the way (`rev_log_t`)
// and forgetting identified belongings (`forget_item_t`), with their usability judges.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/classes/transfer_effects.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/orders/combine_order.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/passive/condition_passives.h"
#include "data/random/uniform_shuffle.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_streams.h"
#include "data/text/cached_text.h"

namespace tovrane::battle::logic {

// The status comparison's action form (`logic/report/status_reports.h`, a folder above this one).
void report_unit_change_ex(act::action_t& action, unit::unit_t& unit, const std::vector<std::int32_t>& before,
                           const std::vector<std::int32_t>& after, const std::set<std::int32_t>& excluded,
                           std::uint8_t end_text_variant, const std::int32_t& default_timing);

namespace {

// Carries out four skill effects and, through three `judge_` functions, tells whether a skill can
// be used: 0 accepts, 2 refuses. Ousting moves condition entries from the target to the user and
// reports both units. Combining finds the struck enemy a partner, then either draws the pair
// together or replaces both with one new unit. The remaining effects work on a unit's memory of
// its way and on the party's belongings. Combining keeps state between uses: the judge raises the
// controller's `combine_count`, and a finished combination sets it to -1, which closes pair mode
// at pass 0.
constexpr std::uint8_t moves_by_oust = 0x40;  // condition byte 0x32
constexpr std::uint8_t kept_from_allies = 0x04;
constexpr std::uint8_t ally_bit = 0x02, player_bit = 0x01;
constexpr std::int32_t text_ousted_to_party = 141, text_ousted_to_other = 142;
constexpr std::int32_t text_combined = 143, text_merged = 144, text_drawn_together = 172;
constexpr std::int32_t text_items_forgotten = 108;
constexpr std::int32_t hug_condition = condition_ids_named::seizure;  // 0x24000007
constexpr std::uint8_t hug_end_text = 1;
constexpr std::int32_t no_cell = INT_MIN;  // 0x80000000
constexpr std::int32_t reaction_forgot = 13;
constexpr std::size_t never_forgotten_byte = 0x44;  // bit 0x01
constexpr std::size_t speaks_byte = 0x46;           // bit 0x20
constexpr std::uint8_t speaks_bit = 0x20;

// The unit's inert test: an inert current record, unless its base record holds it at 1 HP (byte
// 0x45 bit 0x40).
bool transfer_inert(const unit::unit_t& unit) {
  // The 1 HP exception applies to ousting only, through `transferable`; the other effects here ask
  // `is_neutral_unit` directly and refuse such a unit.
  return is_neutral_unit(unit) && !(unit.base_info != nullptr && (unit.base_info->flags2() & 0x40u) != 0);
}

// Compares the raw HP with 1.0, so a fraction such as 0.4 counts as dead.
bool transfer_lives(const status_snapshot_t& target) { return target.unit->hp_raw() >= 1.0; }

// Hit, living and of a record without the inert flag.
bool transfer_takes_effect(const act::subject_t& subject, const status_snapshot_t& target) {
  return subject.result >= 2 && transfer_lives(target) && !is_neutral_unit(*target.unit);
}

bool transfer_keeps_flagged(const unit::unit_t& receiver) { return (party_byte(receiver) & ally_bit) != 0; }

// With `keep_flagged`, flags 0x40 move but 0x44 stay; without it both move. 0x04 alone never
// moves, because the 0x40 bit is required in either case.
bool moves_to(const data::condition_passive_t& entry, const bool keep_flagged) {
  if (entry.record == nullptr || entry.condition == nullptr) return false;
  const std::uint8_t flags = entry.condition->condition_flags0();
  return (flags & moves_by_oust) != 0 && !(keep_flagged && (flags & kept_from_allies) != 0);
}

std::int32_t unit_record_id(const unit::unit_t& unit) { return unit.info != nullptr ? unit.info->id() : 0; }

// "<str>" with the unit's name in its side's colour.
bt_message_t& str_unit_name(bt_message_t& message, const unit::unit_t& unit) {
  // The low byte of the type is tested first, so a unit with bits in both bytes gets the party
  // colour. With neither, the plain marker stays.
  const WCHAR* colour = u"[]";
  if ((unit.type & 0xFFu) != 0) {
    colour = bt_colour_party_unit;
  } else if ((unit.type & 0xFF00u) != 0) {
    colour = bt_colour_unit;
  }
  const wstring_t& name = unit.name();
  return message.bttext_expand(bt_tag_str, &name, colour);
}

wstring_t unit_pair_line(const std::int32_t id, const unit::unit_t& named, const unit::unit_t& other) {
  return compose_bt_line(id, [&named, &other](bt_message_t& message) {
    unit::append_unit_name(message, named);
    str_unit_name(message, other);
  });
}

// Gives `entry` to `unit` as the unit's own insertion does: per kind, the longer of two entries
// of one condition stays.
void give_condition_entry(data::condition_passive_map& map, const info::passive kind,
                          const data::condition_passive_t& entry) {
  // Entries match by condition pointer within one kind. If 5 turns are held, a new entry of 3 or 5
  // is dropped; if 3 are held, an entry of 5 replaces them. The loop has to stop after the erase,
  // which changes the map it is walking. `entry` must not live in `map`, since it is still read
  // after the erase.
  for (const data::condition_passive_t& held : std::as_const(map).equal_range(kind)) {
    if (held.condition != entry.condition) continue;
    if (held.turns >= entry.turns) return;
    map.erase_if([&](const info::passive key, const data::condition_passive_t& other) {
      return key == kind && other.condition == entry.condition;
    });
    break;
  }
  map.insert(kind, entry);
}

// Every condition entry of the listed units but the hold, given to `made`; true when any was.
bool give_combined_conditions(unit::unit_t& made, const std::vector<std::shared_ptr<unit::unit_t>>& units) {
  bool any = false;
  for (const auto& unit : units) {
    const data::condition_passive_map* const held = unit->conditions();
    if (held == nullptr) continue;
    for (const auto& [kind, entries] : held->groups()) {
      for (const data::condition_passive_t& entry : entries) {
        // The hold ties two particular units together, so it is not passed on to the unit made
        // from them. Entries without a record are skipped as well.
        if (entry.record == nullptr || entry.condition_id == hug_condition) continue;
        give_condition_entry(made.conditions_for_change(), kind, entry);
        any = true;
      }
    }
  }
  // One drop after the last insertion is enough, and a unit that received nothing keeps its
  // caches.
  if (any) made.drop_caches();
  return any;
}

// The chance of the judge's counter `x` over the row's counter and chance ranges.
double combine_chance(const info::skillinf_t& row, const double x) {
  const double low = row.field<float>(0x34), high = row.field<float>(0x38);
  const double first = row.field<float>(0x3C), last = row.field<float>(0x40);
  // Linear between the two ranges: with counters 2 to 6 and chances 0.1 to 0.5, x = 4 gives t =
  // 0.5 and a chance of 0.3. Equal counters would divide by zero, so t becomes 1 and the last
  // chance applies. t is not clamped here, so x = 8 gives 0.7.
  const double t = low == high ? 1.0 : (x - low) / (high - low);
  return first == last ? first : first + (last - first) * t;
}

std::int32_t combine_roll(const info::skillinf_t& row, const double x) {
  // Each call draws from the combine stream, so judging is not free of side effects: an extra call
  // shifts the later draws.
  return Xorshift::xorshift32_chance(data::combine_stream(), combine_chance(row, x)) ? 0 : 2;
}

bool forgettable(const data::item_t& item) {
  // Worn items are left out, and so are masters with bit 0x01 in byte 0x44. The counts and the
  // forgetting loops share this test, which keeps their totals in step.
  return item.id != 0 && item.info != nullptr && (item.info->bytes[never_forgotten_byte] & 0x01u) == 0 &&
         !item.is_worn();
}

bool identified(const data::item_t& item) { return (item.flags & data::item_identified) != 0; }

// Switches the pair of flags together, so `identified` is false afterwards and the item does not
// fall back to having neither flag.
void forget(data::item_t& item) { item.flags = (item.flags & ~data::item_identified) | data::item_unidentified; }

bool speaks_reactions(const unit::unit_t& unit) {
  return unit.info != nullptr && (unit.info->bytes[speaks_byte] & speaks_bit) != 0;
}

}  // namespace

// ---- shared tests ----

bool transferable(const unit::unit_t& receiver, const unit::unit_t& giver) {
  // The receiver comes first and the giver second: for ousting, the user receives and the target
  // gives. The receiver matters only through `keep_flagged`.
  if (transfer_inert(giver)) return false;
  const data::condition_passive_map* const held = giver.conditions();
  if (held == nullptr) return false;
  const bool keep_flagged = transfer_keeps_flagged(receiver);
  for (const auto& [kind, entries] : held->groups()) {
    for (const data::condition_passive_t& entry : entries) {
      if (moves_to(entry, keep_flagged)) return true;
    }
  }
  return false;
}

combine_partner_t find_combine_partner(const system_t& system, const info::skillinf_t& row,
                                       const unit::unit_t* skipped) {
  const std::int32_t kind = row.field<std::int32_t>(0x24);
  for (const auto& [id, unit] : system.units) {
    if (unit == nullptr || unit.get() == skipped) continue;
    if (unit_record_id(*unit) != kind || enemy_byte(*unit) == 0 || unit->hp_raw() < 1.0) continue;
    // The first living enemy of the wanted record settles the search. If it is not an `npc_unit_t`
    // the answer is "not found", and later units are not tried.
    if (dynamic_cast<const unit::npc_unit_t*>(unit.get()) == nullptr) return {};
    return {true, {unit}};
  }
  return {};
}

void end_hugs_of(act::action_t& act, const std::vector<std::shared_ptr<unit::unit_t>>& units) {
  for (const auto& unit : units) {
    if (!unit->has_condition(hug_condition)) continue;
    // The list has to be read before the filter runs, because the report compares it with the one
    // held afterwards. A unit whose filter changed nothing gets no report.
    const std::vector<std::int32_t> before = held_condition_ids(*unit);
    if (!unit->filter_conditions(hug_condition).changed) continue;
    report_unit_change_ex(act, *unit, before, held_condition_ids(*unit), {}, hug_end_text, 0);
  }
}

std::int32_t count_identified() {
  const std::vector<data::item_t>& records = data::item_table(data::item_box::belongings).records;
  return static_cast<std::int32_t>(
      std::count_if(records.begin(), records.end(), [](const data::item_t& item) { return forgettable(item) && identified(item); }));
}

// ---- oust_t ----

bool oust_t::is_hit(status_snapshot_t& target) {
  unit::unit_t& unit = *target.unit;
  // The first verdict must outlast the move: once the conditions have left the giver,
  // `transferable` could answer no, and a target that was hit would turn into a miss.
  if (const auto found = hit_memo.find(&unit); found != hit_memo.end()) return found->second == 0;
  const bool hit = transferable(*user->unit, unit);
  hit_memo[&unit] = hit ? 0 : 1;
  return hit;
}

bool oust_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (!transfer_lives(target)) return false;
  if (subject.result < 2 || !is_hit(target)) {
    // Only a result of 0 is raised to 1; a 1 stays as it is, and a result of 2 or more keeps its
    // value even when the hit test fails.
    if (subject.result == 0) subject.result = 1;
    return false;
  }
  unit::unit_t& receiver = *user->unit;
  unit::unit_t& giver = *target.unit;
  // A user who targets itself has nothing to move. Leaving here also avoids handing the same map
  // over as both source and destination.
  if (&receiver == &giver) return true;
  // Both lists are taken before the move, as the reports at the end work from the difference
  // between before and after.
  const std::vector<std::int32_t> receiver_before = held_condition_ids(receiver);
  const std::vector<std::int32_t> giver_before = held_condition_ids(giver);
  const data::condition_move_t moved = data::move_condition_passives(
      giver.conditions_for_change(), receiver.conditions_for_change(), transfer_keeps_flagged(receiver));
  std::set<std::int32_t> excluded;
  if (moved.moved) {
    giver.drop_caches();
    receiver.drop_caches();
    const std::int32_t line = party_byte(receiver) == 0 ? text_ousted_to_party : text_ousted_to_other;
    for (const std::int32_t id : held_condition_ids(receiver)) {
      // Conditions the receiver already held are not announced as new. The binary search relies on
      // `held_condition_ids` returning its ids in ascending order.
      if (std::binary_search(receiver_before.begin(), receiver_before.end(), id)) continue;
      const wstring_t& name = cached_text_get(id);
      if (name.empty()) continue;
      make_show_log4(*act, compose_bt_line(line, [&giver, &name](bt_message_t& message) {
                       unit::append_unit_name(message, giver);
                       message.bttext_expand(bt_tag_str, &name, nullptr);
                     }));
      // An id named in this line goes into `excluded`, which both reports receive, so the transfer
      // is not told again as a plain gain or loss. A condition with no cached name is not added
      // and is left to the reports.
      excluded.insert(id);
    }
  }
  // Both units are marked even when nothing moved.
  user->status_refresh = true;
  target.status_refresh = true;
  report_condition_unit_change(*act, receiver, receiver_before, held_condition_ids(receiver), excluded);
  report_condition_unit_change(*act, giver, giver_before, held_condition_ids(giver), excluded);
  return true;
}

std::int32_t judge_oust(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, std::int32_t) {
  return transferable(user, candidate) ? 0 : 2;
}

// ---- combine_t ----

bool combine_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  // The result record of the merge is looked up before the mode is known, so pair mode needs a
  // valid id in field 0x28 too. Up to the partner search nothing has been changed, and leaving is
  // harmless.
  if (!transfer_takes_effect(subject, target) || system == nullptr) return false;
  const std::shared_ptr<unit::unit_t>& struck = target.unit;
  const info::unitinf_t* const merged_kind = info::unitinf_find(record->field<std::int32_t>(0x28));
  if (enemy_byte(*struck) == 0 || merged_kind == nullptr) return false;
  const combine_partner_t partner = find_combine_partner(*system, *record, struck.get());
  if (!partner.found) return false;
  std::vector<std::shared_ptr<unit::unit_t>> units{struck};
  units.insert(units.end(), partner.units.begin(), partner.units.end());
  // Field 0x20 picks the mode: nonzero makes one new unit, zero keeps both and moves the partner
  // next to the struck one.
  const bool merge = record->field<std::int32_t>(0x20) != 0;
  const h_rect_t<int> struck_area = struck->area();
  const horizontal_t<int> struck_cell{struck_area.left, struck_area.top};

  // Pair mode: where each joining unit ends, and how it faces; a unit that finds no free cell
  // ends where it stood.
  struct end_place_t {
    horizontal_t<int> cell{no_cell, no_cell};
    std::int32_t facing = -1;
  };
  std::vector<end_place_t> ends(units.size());
  std::shared_ptr<unit::unit_t> made;
  std::shared_ptr<void> made_token;
  if (!merge) {
    ends[0] = {struck_cell, struck->dir};
    for (std::size_t i = 1; i < units.size(); ++i) {
      unit::unit_t& joining = *units[i];
      const std::int32_t d = combine_direction(struck_area, joining.area());
      const stratum::grid_offset step = d >= 0 ? stratum::dir_offset(d) : stratum::grid_offset{0, 0};
      // The search starts two cells from the struck unit, on the side where the partner stands:
      // struck at (10, 7) with step (1, 0) gives (12, 7). A negative direction gives a zero step,
      // so it starts at the struck cell itself.
      const horizontal_t<int> near{struck_cell.x + 2 * step.dx, struck_cell.y + 2 * step.dy};
      const h_rect_t<int> area = joining.has_area_t::area;
      const std::int32_t width = area.right - area.left, height = area.bottom - area.top;
      // The partner is lifted off the grid during the search, so its own area can't count as
      // occupied. Adding the size to INT_MIN keeps the far corner in range.
      joining.has_area_t::area = {no_cell, no_cell, no_cell + width, no_cell + height};
      const placement_query_t query{false, joining.info != nullptr ? joining.info->type() : 0, joining.size,
                                    unit_record_id(joining), system, nullptr};
      const found_cell_t found = find_free_cell(near, d, query, 0, std::nullopt);
      if (found.found) {
        joining.has_area_t::area = {found.x, found.y, found.x + width, found.y + height};
        joining.dir = d;
        ends[i] = {{found.x, found.y}, d};
        queue_moved_unit(joining);
      } else {
        // Puts the partner back where it stood; without this it would stay at the off-grid
        // position. It is not queued as moved either.
        joining.has_area_t::area = area;
        ends[i] = {{area.left, area.top}, joining.dir};
      }
    }
  } else {
    // The request holds just a weak pointer to the token, while `made_token` and later each
    // suborder share ownership. The token therefore expires once the last of them has been
    // released.
    auto token = std::make_shared<std::int32_t>(0);
    system_t::summon_request_t request;
    request.record = merged_kind;
    request.position = struck_cell;
    request.direction = struck->dir;
    request.level = struck->level();
    request.second_table = (enemy_byte(*struck) & 0x02u) != 0;
    request.mutant = (enemy_byte(*struck) & 0x04u) != 0;
    request.token = std::weak_ptr<void const>(token);
    made = std::dynamic_pointer_cast<unit::unit_t>(system->add_summoned_unit(request).object);
    // A failed summon leaves here, before the holds are ended or HP is added up, so both units
    // stay as they were.
    if (!made) return false;
    made_token = std::move(token);
    end_hugs_of(*act, units);
    // The HP values are summed first and rounded down once: 12.6 and 7.5 give 20.1, so 20.
    // Rounding each part would give 19. The lower bound of 1 keeps the new unit alive.
    double sum = 0.0;
    for (const auto& unit : units) sum += unit->hp_now();
    made->set_hp(std::max(1.0, std::floor(sum)), false);
    add_show_hp(*act, *made, made->hp_now(), made->max_hp(), made->is_dying(), true);
    if (give_combined_conditions(*made, units)) show_condition_marks(*act, *made);
  }

  // The struck unit gets a suborder as well, as entry 0. In pair mode the areas read here are the
  // new ones, since the partner has already been moved.
  for (std::size_t i = 0; i < units.size(); ++i) {
    const unit::unit_t& joining = *units[i];
    std::unique_ptr<act::combine_ends_t> placed;
    // Pair mode alone carries end places; for a merge `placed` stays null, and in pair mode
    // `made_token` is null instead.
    if (!merge) {
      placed = std::make_unique<act::combine_ends_t>();
      placed->own_cell = ends[i].cell;
      placed->own_direction = ends[i].facing;
      placed->partner_cell = struck_cell;
      placed->partner_direction = struck->dir;
    }
    std::shared_ptr<void> held = made_token;
    // The struck unit uses the value at 0x2C and the joining ones the value at 0x30: `std::min`
    // holds the index at 1, so further units would not read past that field.
    act->suborders.push_back(make_combine(
        static_cast<gameid::UNIT_ID>(joining.id), unit_record_id(joining), combine_direction(joining.area(), struck->area()),
        struck->dir, static_cast<gameid::UNIT_ID>(struck->id), unit_record_id(*struck),
        record->field<std::int32_t>(0x2C + 4 * std::min<std::size_t>(i, 1)), std::move(held), std::move(placed)));
  }
  add_update_marker(*act, 0, data::floor_state(data::battle_state()).floor_info);
  // A negative count makes `judge_combine` refuse pair mode at pass 0, and the judge does not
  // raise it again.
  if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(user->unit.get())) get_ai(*npc).combine_count = -1;

  if (!merge) {
    // Sorted by record id for the message only, so the names come in the same order whichever of
    // the two was struck. Reading `sorted[1]` relies on a partner having been found above.
    std::vector<std::shared_ptr<unit::unit_t>> sorted = units;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return unit_record_id(*a) < unit_record_id(*b); });
    add_show_log0(*act, unit_pair_line(text_combined, *sorted[1], *sorted[0]));
    make_show_log6_a(*act, compose_bt_line(text_drawn_together));
  } else {
    for (std::size_t i = 1; i < units.size(); ++i) {
      add_show_log0(*act, unit_pair_line(text_combined, *user->unit, *units[i]));
    }
    make_show_log6_a(*act, compose_unit_line(text_merged, *made));
    // The units leave the table last, after the suborders and lines have read them, and `units`
    // keeps them alive until the return. Comparing the pointer as well as the id avoids removing a
    // different unit stored under the same id.
    for (const auto& unit : units) {
      const auto found = system->units.find(unit->id);
      if (found != system->units.end() && found->second == unit) system->units.erase(found);
    }
  }
  return true;
}

std::int32_t judge_combine(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& row, const std::int32_t pass) {
  if (enemy_byte(user) == 0 || info::unitinf_find(row.field<std::int32_t>(0x28)) == nullptr) return 2;
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&user);
  if (row.field<std::int32_t>(0x20) != 0) {
    if (user.system == nullptr) return 2;
    const combine_partner_t partner = find_combine_partner(*user.system, row);
    if (!partner.found) return 2;
    // A user without a controller has no counter to roll with, so it is accepted as soon as a
    // partner exists.
    if (npc == nullptr) return 0;
    // Adds the attack counters of the user and the partner in 64 bits, so two large counts can't
    // overflow. The sum is the x of `combine_chance`.
    std::int64_t x = get_ai(*npc).attack_count;
    for (const auto& unit : partner.units) {
      if (auto* const other = dynamic_cast<unit::npc_unit_t*>(unit.get())) x += get_ai(*other).attack_count;
    }
    return combine_roll(row, static_cast<double>(x));
  }
  // Pair mode rolls at pass 0 only. Pass 1 accepts without a roll, and later passes refuse.
  if (pass != 0) return pass == 1 ? 0 : 2;
  if (npc == nullptr) return 2;
  ai_t& ai = get_ai(*npc);
  if (ai.combine_count < 0) return 2;
  // The stamp limits the count to one step per value of `en`: a repeated judge call rolls again
  // with the same count. The raise comes before the roll, so a count of 0 is first rolled as 1,
  // and it stops at INT_MAX instead of wrapping.
  if (user.system != nullptr && ai.combine_stamp != user.system->en) {
    ai.combine_stamp = user.system->en;
    if (ai.combine_count < INT_MAX) ++ai.combine_count;
  }
  return combine_roll(row, ai.combine_count);
}

// ---- rev_log_t ----

bool rev_log_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (!transfer_takes_effect(subject, target)) return false;
  unit::unit_t& unit = *target.unit;
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  // A target without a controller or system has nothing to reverse, yet the effect still reports
  // success.
  if (npc != nullptr && unit.system != nullptr) {
    const stratum::floor_holder_t& floor = unit.system->floor;
    std::span<const std::vector<stratum::grid_no>> exits;
    if (floor.floor) {
      // At most `roomCount` exit lists are passed on: of 10 lists with a count of 6, the first 6.
      // Raising the count to 0 before the cast matters, as a negative one would become a huge
      // size. Without a floor the span stays empty.
      const auto& all = floor.floor->exitCells;
      exits = {all.data(), std::min(all.size(), static_cast<std::size_t>(std::max(0, floor.floor->roomCount)))};
    }
    get_ai(*npc).reverse_memory(exits, {unit.area().left, unit.area().top});
  }
  return true;
}

// ---- forget_item_t ----

bool forget_item_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (!transfer_takes_effect(subject, target) || (party_byte(*target.unit) & player_bit) == 0) return false;
  std::vector<data::item_t>& records = data::item_table_for_change(data::item_box::belongings).records;
  data::floor_stream_t& stream = data::item_order_stream();
  // Copied before the stream moves, so the later shuffle of the candidates starts from the state
  // at entry and does not advance the real stream.
  Xorshift::xorshift_t<32> order = stream;
  // Reorders the belongings themselves, and the new order stays. It has to happen before the
  // indexes below are gathered, or they would point at other items.
  if (record->field<std::int32_t>(0x28) != 0) Xorshift::uniform_shuffle(records, stream);

  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (forgettable(records[i]) && identified(records[i])) candidates.push_back(i);
  }
  const auto total = static_cast<std::int64_t>(candidates.size());
  const std::int32_t low = record->field<std::int32_t>(0x20), high = record->field<std::int32_t>(0x24);
  const bool ranged = low < high;
  std::int64_t k = ranged ? Xorshift::xorshift32_random_range({low, high}, stream) : low;
  // A negative amount means half of the identified items, rounded up: 7 give 4 and 1 gives 1. The
  // next line caps k at what is there, so asking for 5 out of 3 gives 3.
  if (k < 0) k = (total + 1) / 2;
  k = std::min(k, total);
  const bool trapped = context->source_info != nullptr;
  const float chance = record->field<float>(0x34);
  if (chance >= 1.0f) {
    if (!ranged) {
      // The values are thrown away, but the stream still advances by k. Dropping the loop would
      // change the draws that follow.
      for (std::int64_t step = 0; step < k; ++step) stream.next();
    }
  } else {
    std::int64_t successes = 0;
    for (std::int64_t trial = 0; trial < k; ++trial) {
      if (Xorshift::xorshift32_chance(stream, chance)) ++successes;
    }
    // Below a chance of 1, each of the k items gets its own trial and k becomes the number of
    // successes. With a source record a result of 0 is raised to 1.
    k = successes == 0 && trapped ? 1 : successes;
  }

  const std::int32_t identified_before = count_identified();
  // With 7 identified and k = 3, the loop stops once 4 remain. The test comes before the
  // forgetting, so k = 0 leaves at once with nothing changed. `candidates` holds indexes, so
  // `records` must not be reordered here.
  if (k < total) {
    Xorshift::uniform_shuffle(candidates, order);
    for (const std::size_t at : candidates) {
      if (count_identified() <= total - k) break;
      forget(records[at]);
    }
  } else {
    // When k covers the total no draw is needed. This loop does not ask whether an item is
    // identified, so forgettable items with neither flag are marked unidentified too.
    for (data::item_t& item : records) {
      if (forgettable(item)) forget(item);
    }
  }
  // Compares counts from before and after, so a use that changed nothing stays silent, unless it
  // has a source record, which is always told.
  const bool told = count_identified() < identified_before || trapped;
  if (told && record->field<std::int32_t>(0x28) == 0 && speaks_reactions(*target.unit) && (act->use_flag & 0x01) != 0) {
    subject.voices.push_back(reaction_forgot);
  }
  target.unit->drop_caches();
  if (told) {
    make_show_log4(*act, compose_bt_line(text_items_forgotten));
    if (trapped) subject.voices.push_back(reaction_forgot);
  }
  return true;
}

std::int32_t judge_forget_item(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t&, std::int32_t) {
  if (is_neutral_unit(candidate) || (party_byte(candidate) & player_bit) == 0) return 2;
  // The count comes from the shared belongings, not from the candidate, so one identified, unworn
  // and forgettable item is enough.
  return count_identified() >= 1 ? 0 : 2;
}

}  // namespace tovrane::battle::logic
