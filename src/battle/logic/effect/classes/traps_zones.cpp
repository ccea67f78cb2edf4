// Traps, zones and other effects: trap laying by rings and by share of the floor, the zone object,
// the sacrifice, the drain into the user, the request for one more step and the message.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/controllers/item_name_messages.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/draws/shuffles.h"
#include "battle/logic/effect/callbacks/trap_laying.h"
#include "battle/logic/effect/classes/trap_zone_effects.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/effect/helpers/stat_values.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_flags.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "data/config/bt_config.h"
#include "data/config/bt_param.h"
#include "data/info/floor_records.h"
#include "data/random/xorshift_draws.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {
namespace {

// Callers pass offsets counted from the start of the record, as the header's parameter numbers
// are, and the subtraction rebases them to the parameter block. An offset below
// effect_params_offset would wrap, since the type is unsigned.
template <class T>
T trap_zone_param(const info::skillinf_t* row, const std::size_t offset) {
  return params_of(row)->field<T>(offset - effect_params_offset);
}

// The view borrows the string's characters, so the text must outlive it; empty text gives a
// default view without touching c_str().
std::u16string_view view_of(const wstring_t& text) {
  return text.empty() ? std::u16string_view{} : std::u16string_view(text.c_str(), static_cast<std::size_t>(text.length()));
}

bool trap_effect_on_player(const unit::unit_t& unit) { return (unit.type & unit::type_bits::player) != 0; }

// The effects' inert test: an inert record, or an enemy held by condition 0x24000019.
bool is_inert_target(const unit::unit_t& unit) { return is_neutral_or_held(unit); }

// ---- the cells traps may take ----

constexpr std::int32_t ring_count = 4;
constexpr std::int32_t first_trap_entry = 206;  // trap ids at 206 + 2k, their weights at 207 + 2k
constexpr std::int32_t trap_free_kind = 12;     // a trap kind that may lie under the player
constexpr std::uint32_t effect_param_id_flag = 0x800000;

// Takes the cell as already bounds-checked; ring_candidates clips to the grid before it asks.
bool trap_cell_walkable(const stratum::floor_t& floor, const horizontal_t<int> cell) {
  const stratum::cell_t& at = stratum::cell_at(floor, cell);
  return at.flag != 0 && at.kind != stratum::cell_wall;
}

// A negative index counts as empty and skips the lookup. The predicate accepts whatever lies
// there, so items, traps and zones block a cell alike.
bool holds_floor_object(system_t& system, const std::int32_t cell) {
  return cell >= 0 && system.cells.find_at(cell, [](const unit::lower_t&) { return true; });
}

// How far the cell lies outside the area, in whole steps of eight directions (0 inside).
std::int32_t ring_of(const h_rect_t<int>& area, const horizontal_t<int> cell) {
  // The high edge is exclusive: for low 5 and high 7, values 5 and 6 give 0, while 4 and 7 both
  // give 1.
  const auto gap = [](const std::int32_t v, const std::int32_t low, const std::int32_t high) {
    return v < low ? low - v : v >= high ? v - high + 1 : 0;
  };
  // Taking the larger gap makes a diagonal step cost the same as a straight one. Around an area
  // spanning 5 to 7 on both axes, cell (8,4) has gaps 2 and 1 and so lies in ring 2.
  return std::max(gap(cell.x, area.left, area.right), gap(cell.y, area.top, area.bottom));
}

// The free cells of each ring (1 to 4) around the area, in row order.
std::array<std::vector<horizontal_t<int>>, ring_count> ring_candidates(system_t& system, const h_rect_t<int>& area) {
  std::array<std::vector<horizontal_t<int>>, ring_count> rings;
  const stratum::floor_t* const floor = system.floor.floor.get();
  // Without a floor, or with a user not placed on the grid, the rings stay empty and add_trap_t
  // ends up laying nothing.
  if (floor == nullptr || area.left == stratum::grid_none) return rings;
  // The bounds are widened to 64 bits so that adding or subtracting the ring count cannot
  // overflow. An area one cell wide at x = 10 is scanned from x = 6 to 14.
  for (std::int64_t y = std::int64_t{area.top} - ring_count; y < std::int64_t{area.bottom} + ring_count; ++y) {
    for (std::int64_t x = std::int64_t{area.left} - ring_count; x < std::int64_t{area.right} + ring_count; ++x) {
      if (x < 0 || y < 0 || x >= stratum::grid_width || y >= stratum::grid_height) continue;
      const horizontal_t<int> cell{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
      const std::int32_t ring = ring_of(area, cell);
      // Ring 0 is the user's own area and is left out. The loop bounds keep the ring at 4 or less,
      // so ring - 1 below is a valid index.
      if (ring < 1 || !trap_cell_walkable(*floor, cell) || holds_floor_object(system, stratum::grid_index(cell))) continue;
      rings[static_cast<std::size_t>(ring - 1)].push_back(cell);
    }
  }
  return rings;
}

// The configured trap kinds with their weights; the list ends at the first absent or zero id.
weighted_list_t<const info::unitinf_t*> configured_trap_kinds() {
  weighted_list_t<const info::unitinf_t*> kinds;
  // The bound leaves room for both entry + 1 and the step of 2, so neither can overflow even if
  // the configuration never supplies a terminator.
  for (std::int32_t entry = first_trap_entry; entry < INT32_MAX - 1; entry += 2) {
    const btconfig_entry* const id_entry = btconfig_find(entry);
    const std::int32_t id = id_entry != nullptr ? btconfig_as_int(*id_entry, 0) : 0;
    if (id == 0) break;
    const info::unitinf_t* const kind = info::unitinf_find(id);
    // An id with no record is passed over without ending the list, unlike a zero id; its weight
    // entry is skipped with it.
    if (kind == nullptr) continue;
    // Id and weight are read as a pair, so the kind at entry 208 gets the weight at 209, or 0 when
    // that is missing.
    kinds.add(btconfig_double(entry + 1, 0.0), kind);
  }
  return kinds;
}

// The room cells that may take a trap of `kind`: not the player's cell nor one holding a floor
// object (a kind-12 trap may go anywhere in a room); and the number of all room cells.
struct room_candidates_t {
  std::uint32_t room_cells = 0;
  std::vector<std::int32_t> cells;
};

// Scans the whole grid in row order. The result is unshuffled, so callers that want random cells
// must shuffle it before cutting or passing it on.
room_candidates_t room_trap_candidates(system_t& system, const info::unitinf_t& kind) {
  room_candidates_t found;
  const stratum::floor_t* const floor = system.floor.floor.get();
  if (floor == nullptr) return found;
  const bool anywhere = kind.field<std::int32_t>(0x0C) == trap_free_kind;
  const unit::unit_t* const player = system.player().get();
  for (std::int32_t y = 0; y < stratum::grid_height; ++y) {
    for (std::int32_t x = 0; x < stratum::grid_width; ++x) {
      const horizontal_t<int> cell{x, y};
      if (stratum::cell_at(*floor, cell).kind != stratum::cell_room) continue;
      // Counted before the occupancy test, so room_cells can exceed cells.size(). add_trap_fr_t
      // hands this total to the scatter, while add_trap_ex_t replaces it with a count of its own.
      ++found.room_cells;
      const std::int32_t index = stratum::grid_index(cell);
      // The player is matched by the top-left cell of its area; with no player this test refuses
      // nothing.
      const bool player_cell = player != nullptr && player->has_area_t::area.left == x && player->has_area_t::area.top == y;
      if (!anywhere && (player_cell || holds_floor_object(system, index))) continue;
      found.cells.push_back(index);
    }
  }
  return found;
}

// The result may be null for an unknown id, which each caller checks before use.
const info::unitinf_t* trap_kind_of(const info::skillinf_t* row) {
  return info::unitinf_find(trap_zone_param<std::int32_t>(row, 0x20));
}

// ---- the zone ----

constexpr std::int32_t zone_blocked_text = 99;
constexpr std::int32_t zone_made_text = 100;

// The colour of a floor object's name in the zone's line: by its id's class.
const WCHAR* zone_line_colour(const unit::lower_t& object, const add_zone_t& zone) {
  // The top byte of the id is its class, so 0x01000005 is class 1. An object without a record has
  // id 0 and falls through to the plain "[]" colour.
  const std::int32_t id = object.info != nullptr ? object.info->id() : 0;
  const std::uint32_t id_class = static_cast<std::uint32_t>(id) >> 24;
  if (id_class == 1) {
    const bool own_kind = object.info->field<std::int32_t>(0x0C) == 4 && object.info->field<std::int32_t>(0x14) == 5;
    return own_kind ? zone.own_colour.c_str() : zone.trap_colour.c_str();
  }
  if (id_class >= 2 && id_class <= 8) return bt_colour_item;
  return u"[]";
}

// This goes by the record's kind at 0x0C, whereas zone_line_colour goes mainly by the id's class,
// so a new sort of floor object may need a change in both.
std::int32_t name_tag_of(const unit::lower_t& object) {
  const std::int32_t kind = object.info != nullptr ? object.info->field<std::int32_t>(0x0C) : 0;
  if (unit::is_item_kind(kind)) return bt_tag_item;
  if (unit::is_trap_kind(kind)) return bt_tag_trap;
  return bt_tag_unit;
}

// ---- the sacrifice and the drain ----

constexpr std::int32_t sacrifice_text = 17;
constexpr std::int32_t no_recovery_text = 101;
constexpr std::int32_t drain_text = 16;
constexpr std::int32_t reaction_hurt_code = 12;
// Same bits as the 0x80000000 stored in the record, read as a signed integer; it stands in place
// of a stat index.
constexpr std::int32_t use_damage_dealt = INT32_MIN;

// A master record on the subject takes precedence over the unit's own record; with neither, no
// reaction is spoken.
bool subject_speaks_reactions(const act::subject_t& subject, const unit::unit_t& unit) {
  const info::unitinf_t* record = subject.master_record != nullptr ? subject.master_record : unit.info;
  return record != nullptr && (record->bytes[0x46] & 0x20) != 0;
}

std::int32_t shown_amount(const double value) { return saturate_to_int32(value); }

// ---- the message ----

template <std::uint32_t N>
void log_at(act::action_t& action, wstring_t&& text) {
  action.suborders.push_back(make_show_log_moved<N>(std::move(text)));
}

// The moment is a template argument of the log order, so a slot known only at run time needs one
// case per instantiation. Negative slots also land on 4.
void log_at_slot(act::action_t& action, const std::int32_t slot, wstring_t&& text) {
  switch (slot) {
    case 0: return log_at<0>(action, std::move(text));
    case 1: return log_at<1>(action, std::move(text));
    case 2: return log_at<2>(action, std::move(text));
    case 3: return log_at<3>(action, std::move(text));
    case 5: return log_at<5>(action, std::move(text));
    case 6: return log_at<6>(action, std::move(text));
    case 7: return log_at<7>(action, std::move(text));
    case 8: return log_at<8>(action, std::move(text));
    default: return log_at<4>(action, std::move(text));  // 4, and slots the presentation has not
  }
}

}  // namespace

// ---- add_trap_t ----

bool add_trap_t::before_compute(const snapshot_list_t&) {
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(user->unit.get());
  if (npc == nullptr || trap_effect_on_player(*npc) || system == nullptr || trap_factory == nullptr) return false;
  // The thinning, the shuffles and the picks of kinds all draw from this one stream, so reordering
  // or adding a draw changes each later result.
  Xorshift::xorshift_t<64>& draws = get_ai(*npc).randoms[2];
  const float keep = trap_zone_param<float>(record, 0x34);
  const weighted_list_t<const info::unitinf_t*> kinds = configured_trap_kinds();
  std::vector<horizontal_t<int>> chosen;
  std::array<std::vector<horizontal_t<int>>, ring_count> rings = ring_candidates(*system, npc->has_area_t::area);
  for (std::size_t ring = 0; ring < rings.size(); ++ring) {
    std::vector<horizontal_t<int>>& cells = rings[ring];
    // A ratio of 1 or more skips the thinning and takes no draws; below 1, each cell costs one
    // draw and survives with that chance.
    if (keep < 1.0f) {
      std::erase_if(cells, [&draws, keep](const horizontal_t<int>&) { return !Xorshift::xorshift_chance(draws, keep); });
    }
    shuffle_ids(cells, draws);
    // Each ring has its own signed byte, from 0x24 for the nearest to 0x27 for the farthest, and a
    // negative count means none. Cutting after the shuffle makes the choice random: with 8 free
    // cells and a count of 3, the first 3 shuffled cells are taken.
    const auto wanted = static_cast<std::size_t>(std::max<std::int8_t>(0, trap_zone_param<std::int8_t>(record, 0x24 + ring)));
    if (cells.size() > wanted) cells.resize(wanted);
    chosen.insert(chosen.end(), cells.begin(), cells.end());
  }
  // Draws spent on thinning and shuffling stay spent even when the effect answers false here.
  if (chosen.empty() || kinds.entries.empty()) return false;
  // One token is shared by the traps of this use and then handed to the order queued after the
  // loop, so this function keeps no reference of its own.
  auto token = std::make_shared<int>(0);
  for (const horizontal_t<int>& cell : chosen) {
    const info::unitinf_t* const* kind = weighted_pick_x64(draws, kinds);
    // A draw that yields no kind leaves its cell without a trap, and the effect still answers
    // true.
    if (kind != nullptr && *kind != nullptr) trap_factory->create_trap(**kind, cell, 0, trap_state_hidden, token, 1);
  }
  act->suborders.push_back(std::make_unique<act::discard_object_t<4>>(std::shared_ptr<void>(std::move(token))));
  if (const auto text = trap_zone_param<std::int16_t>(record, 0x22); text != 0) {
    make_show_log4(*act, compose_unit_line(text, *npc));
  }
  return true;
}

// ---- the add_trap_b_t family ----

bool add_trap_fr_t::before_compute(const snapshot_list_t&) {
  const info::unitinf_t* const kind = trap_kind_of(record);
  // The player test and the cast are both needed: together they leave only units that are
  // computer-controlled and not flagged as the player.
  if (kind == nullptr || system == nullptr || trap_factory == nullptr || trap_effect_on_player(*user->unit) ||
      dynamic_cast<unit::npc_unit_t*>(user->unit.get()) == nullptr) {
    return false;
  }
  room_candidates_t candidates = room_trap_candidates(*system, *kind);
  if (candidates.cells.empty()) return false;
  // Unlike add_trap_t, this draws on the battle's trap stream and leaves the controller's streams
  // alone. The order set here is the order in which the scatter receives the cells.
  shuffle_ids(candidates.cells, system->rng_trap);
  // The initialisers run left to right and the cell list is moved out, so candidates.cells must
  // not be used after this.
  trap_scatter_t inputs{candidates.room_cells, std::move(candidates.cells), stratum::grid_width, stratum::grid_height,
                        kind, trap_zone_param<float>(record, 0x38), trap_zone_param<float>(record, 0x34), user->unit.get()};
  place_traps_around(*trap_factory, *act, inputs, trap_zone_param<std::int32_t>(record, 0x24));
  return true;
}

bool add_trap_ex_t::before_compute(const snapshot_list_t&) {
  const info::unitinf_t* const kind = trap_kind_of(record);
  if (kind == nullptr || system == nullptr || trap_factory == nullptr || trap_effect_on_player(*user->unit)) return false;
  room_candidates_t candidates = room_trap_candidates(*system, *kind);
  if (candidates.cells.empty()) return false;
  // The flag bit is cleared so that a record whose id carries it finds the same parameters as the
  // one without it: 0x800123 looks up 0x123.
  const value_node& params = btparam_find(record->id() & ~static_cast<std::int32_t>(effect_param_id_flag));
  const double ratio = btparam_real(params, "area-ratio", 0.25);
  // The share is of the cells that may take the trap, not of the room total: 200 candidates at
  // 0.25 give 50.
  const double share = static_cast<double>(candidates.cells.size()) * ratio;
  // The fraction is dropped, so 10 cells at 0.25 give 2. A negative or NaN share gives 0, and the
  // cap keeps the conversion within 32 bits.
  const auto count = share > 0.0 ? static_cast<std::uint32_t>(std::min(share, 4294967295.0)) : 0u;
  // Placed after the early returns, so a use that finds no candidate cell is not counted.
  if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(user->unit.get())) ++get_ai(*npc).trap_count;
  shuffle_ids(candidates.cells, system->rng_trap);
  // The two ratios take the places that add_trap_fr_t fills from 0x38 and 0x34, so 1 and 0 here
  // mean all hidden and none visible.
  trap_scatter_t inputs{count, std::move(candidates.cells), stratum::grid_width, stratum::grid_height, kind, 1.0f, 0.0f,
                        user->unit.get()};
  place_traps_around(*trap_factory, *act, inputs, trap_zone_param<std::int32_t>(record, 0x24));
  return true;
}

// Has no player test, unlike its siblings, and draws nothing at random, since the cell is given by
// where the user stands.
bool add_trap_eff_t::before_compute(const snapshot_list_t&) {
  const info::unitinf_t* const kind = trap_kind_of(record);
  const h_rect_t<int> area = user->unit->has_area_t::area;
  if (kind == nullptr || system == nullptr || trap_factory == nullptr || area.left == stratum::grid_none) return false;
  // A user covering several cells gets the trap on its top-left one.
  const horizontal_t<int> cell{area.left, area.top};
  const std::int32_t room = stratum::room_index_of_cell(system->floor, stratum::grid_index(cell));
  // Outside a room the rectangle is empty and contains no cell, so the trap's cell cannot count as
  // inside the user's room.
  const h_rect_t<int> room_area = room >= 0 ? stratum::room_rect(system->floor, room) : h_rect_t<int>{0, 0, 0, 0};
  lay_traps_on_cells(*trap_factory, *act, {cell}, *kind, room_area, *user->unit, trap_zone_param<std::int32_t>(record, 0x24));
  return true;
}

// ---- add_zone_t ----

bool add_zone_t::is_hit(status_snapshot_t& target) {
  // The answer depends on the user's area, not on the target, but is stored per target. A repeated
  // question gets the first answer even if the floor has changed since, for instance because the
  // zone now lies there.
  const auto memo = hit_memo.find(target.unit.get());
  if (memo != hit_memo.end()) return memo->second != 0;
  const bool free = system == nullptr ||
                    !system->cells.any_in_rect(user->unit->has_area_t::area, [](const unit::lower_t&) { return true; });
  hit_memo.emplace(target.unit.get(), free ? 1 : 0);
  return free;
}

// A weak result, an occupied area and a failed creation all fall through to the lower half, which
// names the object in the way and answers false.
bool add_zone_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (system == nullptr) return false;
  const h_rect_t<int> area = user->unit->has_area_t::area;
  if (subject.result >= 2 && is_hit(target)) {
    const info::unitinf_t* const zone = info::unitinf_find(trap_zone_param<std::int32_t>(record, 0x20));
    const system_t::joined_t joined = system->add_floor_object(zone, {area.left, area.top}, 0, 0, {}, false);
    if (joined.object != nullptr) {
      // The order takes a shared reference to the new object, so it stays alive at least as long
      // as the order holds it.
      act->suborders.push_back(std::make_unique<act::discard_object_t<3>>(std::shared_ptr<void>(joined.object)));
      make_show_log4(*act, compose_bt_line(zone_made_text, [&](bt_message_t& message) {
        unit::append_unit_name(message, *user->unit);
        message.replace_name_by_game_id(zone->id());
      }));
      return true;
    }
  }
  const unit::lower_list present = system->cells.distinct_in_rect(area);
  // With nothing lying in the area there is no object to name, so the effect fails without a line.
  if (present.empty()) return false;
  const unit::lower_t& object = *present.front();
  make_show_log4(*act, compose_bt_line(zone_blocked_text, [&](bt_message_t& message) {
    unit::append_unit_name(message, *user->unit);
    message.format_bt_text_name(name_tag_of(object), view_of(object.name()), zone_line_colour(object, *this));
  }));
  return false;
}

// ---- sacrifice_t ----

bool sacrifice_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (subject.result < 2 || target.is_down() || is_inert_target(*target.unit)) return false;
  const double old_value = user_stat_value(*this, target, stat_target_hp, 0.0);
  // 50 HP gives a loss of about 49. At 1 HP or less the subtraction is not positive, so DBL_MIN
  // steps in: the loss stays above zero but is too small to change an ordinary HP value.
  const double loss = std::max(old_value - std::nextafter(1.0, 2.0), DBL_MIN);
  const double new_value = old_value - loss;
  write_stat_value(target, stat_target_hp, new_value);
  // The change is recorded as a signed amount, hence the minus, while the line below shows the
  // loss as a positive number.
  record_stat_change(subject, target, stat_target_hp, new_value, -loss, old_value, false);
  add_show_log(*act, compose_unit_number_line(sacrifice_text, *target.unit, shown_amount(loss)));
  // The hurt reaction needs all of these: bit 0x20 of byte 0x51 clear in the effect's record, a
  // speaker whose record allows it, and bit 0 of the action's use flag.
  if (loss > 0.0 && (record->bytes[0x51] & 0x20) == 0 && subject_speaks_reactions(subject, *target.unit) && (act->use_flag & 0x01) != 0) {
    subject.voices.push_back(reaction_hurt_code);
  }
  if (trap_effect_on_player(*target.unit)) {
    if (system != nullptr && system->flags) system->flags->set_mirrored(-1);
    make_show_log4(*act, compose_bt_line(no_recovery_text));
  }
  return true;
}

// ---- absorb_t ----

bool absorb_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  const auto flags = trap_zone_param<std::uint32_t>(record, 0x20);
  // Flag bits 0 and 1 waive the tests for a dead target and a weak result, but nothing waives the
  // inert test.
  if (is_inert_target(*target.unit) || ((flags & 0x02) == 0 && subject.result < 2) ||
      ((flags & 0x01) == 0 && target.is_down())) {
    return false;
  }
  const auto index = trap_zone_param<std::int32_t>(record, 0x24);
  const double factor = trap_zone_param<float>(record, 0x34);
  double amount = 0.0;
  if (index == use_damage_dealt) {
    // Written as a negation so that NaN is refused along with zero and negative damage.
    if (!(target.dealt > 0.0)) return false;
    // The flat bonus at 0x38 is not added here; it belongs to the stat branch alone.
    amount = factor * target.dealt;
  } else {
    amount = factor * user_stat_value(*this, target, index, 0.0) + trap_zone_param<float>(record, 0x38);
  }
  // The gain is a whole number of HP: 37 damage at factor 0.5 is 18.5 and gives 18, while 1 damage
  // gives 0.5 and is raised to 1.
  const double gain = std::max(1.0, std::floor(amount));  // NaN gives 1
  const double old_value = stat_value(*user, *user, stat_target_hp, 0.0);
  write_stat_value(*user, stat_target_hp, old_value + gain);
  // Read back rather than computed, so the record shows the value the write really left. The gain
  // itself is not adjusted to match.
  const double new_value = stat_value(*user, *user, stat_target_hp, 0.0);
  // Booked under the user's own subject, since it is the user's HP that changes, not the target's.
  record_stat_change(subject_for_unit(*act, *user->unit), *user, stat_target_hp, new_value, gain, old_value, false);
  act->healing_total += gain;
  total += gain;
  return true;
}

// Runs once the targets have added their gains to total, so a drain from several targets is told
// in one line with the sum.
void absorb_t::after_compute(const snapshot_list_t&, std::int32_t) {
  if (!(total > 0.0) || !act->line_flag) return;
  // The skill in effect names the drain; without one, the effect's own record id is used.
  const std::int32_t skill_id = context->effective_skill() != nullptr ? context->effective_skill()->id() : record->id();
  make_show_log4(*act, compose_bt_line(drain_text, [&](bt_message_t& message) {
    unit::append_unit_name(message, *user->unit);
    message.replace_num_tag(shown_amount(total));
    message.replace_skill_tag(skill_id);
  }));
  // Cleared so that a further use of the same effect object does not report this sum again.
  total = 0.0;
}

// ---- req_step_t ----

bool req_step_t::apply_to_target(act::subject_t&, status_snapshot_t& target) {
  // Reads what was already marked on the target, so it must run after whatever takes the item or
  // money. It answers true even when no step is requested.
  if ((target.item_taken || target.money_taken) && !step_running) user->one_more_step = true;
  return true;
}

// ---- message_t ----

bool message_t::before_compute(const snapshot_list_t&) {
  const auto text_id = trap_zone_param<std::int32_t>(record, 0x20);
  if (text_id == 0) return false;
  const unit::unit_t& unit = *user->unit;
  // These ids pick out the queued names that belong to this unit, item and row; a unit without a
  // base record matches with kind id 0.
  item_name_match_t match;
  match.base_kind_id = unit.base_info != nullptr ? unit.base_info->id() : 0;
  match.unit_id = unit.id;
  match.item_id = context->item_id;
  match.row_id = record->id();
  const std::vector<timed_message_t> names = take_item_name_messages(text_id, match);
  wstring_t line = compose_bt_line(text_id, [&](bt_message_t& message) {
    // Queued names go into the text in the order received, ahead of the unit's name. They are
    // borrowed views into names, which outlives the composing call.
    for (const timed_message_t& name : names) {
      message.format_bt_text_name(name.tag_kind, view_of(name.name), name.colour.c_str());
    }
    unit::append_unit_name(message, unit);
  });
  log_at_slot(*act, trap_zone_param<std::int32_t>(record, 0x28), std::move(line));
  return true;
}

}  // namespace tovrane::battle::logic
