// Units, floor objects and items that join the floor during its set-up or the battle, the race
// distributer of the floor and the death-motion time.
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "battle/joining/actor_setup.h"
#include "battle/logic/records/logic_types.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit_factories.h"
#include "battle/unit/unit_records.h"
#include "data/config/bt_config.h"
#include "data/info/skill_records.h"
#include "data/item/record/item_kinds.h"
#include "data/state/tables/floor_state.h"

namespace tovrane::battle::joining {
namespace {

// Creates the units, floor objects and items that join the floor, and fills the floor's weighted
// race list. The add functions share one path: refuse a bad request with an empty result, fill a
// creation record, make the object, enter it in the system's units or cells, then add its actor
// and put the appearance token on the actor's chain. Stored blocking or barrier cells are dropped
// when a newcomer affects them. Unit seeds and the race list both derive from floor_seed, which
// must be set beforehand.
constexpr std::int32_t mutant_passive_kind = 49;
constexpr std::int32_t mutant_level_entry = 119;
constexpr int mutant_step_limit = 16;
constexpr std::int32_t floor_level_marker = static_cast<std::int32_t>(0x80000000u);
// One above the floor level marker, so a clamped level can never be mistaken for it.
constexpr std::int32_t lowest_level = -0x7FFFFFFF;
constexpr std::int32_t no_condition = static_cast<std::int32_t>(0x80000000u);
constexpr std::uint8_t summon_plain = 0x01, summon_second_table = 0x02, summon_mutant = 0x0C;

}  // namespace

// The same floor seed and cell give the same unit seed, whatever the order of summons. Cell (3, 5)
// rotates the four words by 6, 3, 5 and 8 bits. The masks keep the amounts below 32, so
// coordinates 32 apart rotate alike.
std::array<std::uint32_t, 4> summon_seed(const std::array<std::uint32_t, 4>& floor_seed, const std::int32_t x,
                                         const std::int32_t y) {
  const std::uint32_t lx = static_cast<std::uint32_t>(x) & 0xFFu;
  const std::uint32_t ly = static_cast<std::uint32_t>(y) & 0xFFu;
  return {std::rotl(floor_seed[0], static_cast<int>((lx ^ ly) & 31u)),
          std::rotl(floor_seed[1], static_cast<int>(lx & 31u)), std::rotl(floor_seed[2], static_cast<int>(ly & 31u)),
          std::rotl(floor_seed[3], static_cast<int>((lx + ly) & 31u))};
}

// The first passive of kind 49 whose value names an existing record wins; a value without a record
// is passed over. Null means no passive fits.
const info::unitinf_t* mutant_substitute(const info::unitinf_t& record) {
  for (const info::passiveinf_t& passive : info::passiveinf_run(record.id())) {
    if (passive.passive_kind() != mutant_passive_kind) continue;
    if (const info::unitinf_t* found = info::unitinf_find(passive.passive_value())) return found;
  }
  return nullptr;
}

// Never null: when no mutant is wanted, the flag is clear or no substitute is found, the record
// reached so far stands.
const info::unitinf_t* mutant_record(const info::unitinf_t& record, const bool mutant) {
  const info::unitinf_t* chosen = &record;
  // Each substitute may name another; a chain that comes round again stops at its step limit.
  for (int step = 0; mutant && step < mutant_step_limit && (chosen->flags6() & 0x02u) != 0; ++step) {
    const info::unitinf_t* substitute = mutant_substitute(*chosen);
    if (substitute == nullptr) break;
    chosen = substitute;
  }
  return chosen;
}

// A value that is not finite counts as absent: (NaN, 1.5) gives 1.5 and (2.0, 1.5) gives 2.0. If
// neither is finite, time comes back as it was.
double longer_death_motion(const double time, const double length) {
  if (!std::isfinite(length)) return time;
  if (!std::isfinite(time)) return length;
  return std::max(time, length);
}

}  // namespace tovrane::battle::joining

namespace tovrane::battle {
namespace {

bool on_grid(const horizontal_t<int> position) { return stratum::grid_index(position) != stratum::grid_no_none; }

// The sum is formed in 64 bits and clamped last, so the additions cannot overflow. The offset is
// looked up by the floor's level even when the request names its own: floor level 10 with offset 3
// and a requested 20 give 23. The mutant addition applies whatever the level_mode.
std::int32_t summon_level(const system_t& system, const system_t::summon_request_t& request) {
  std::int64_t level = request.level == joining::floor_level_marker ? system.floor_mode.level : request.level;
  if (request.level_mode == 1 && system.difficulty != nullptr) {
    const std::int32_t floor_level = system.floor_mode.level;
    level += request.second_table ? system.difficulty->level_offset_alt(floor_level)
                                  : system.difficulty->level_offset(floor_level);
  }
  if (request.mutant) level += btconfig_int(joining::mutant_level_entry, 0);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(level, joining::lowest_level, 0x7FFFFFFF));
}

// The presentation of the conditions every unit of the floor carries, read ahead.
void preload_appended_conditions(system_t& system, unit::unit_t& unit) {
  if (!system.interface) return;
  const std::shared_ptr<const data::append_conditions_t> appended = unit.appended_conditions();
  if (!appended) return;
  std::vector<std::int32_t> ids;
  for (const auto& entry : *appended) {
    if (entry.second == nullptr) continue;
    const std::int32_t id = entry.second->grant_id();
    // Several conditions may share a grant id; it is listed once, and the marker for no condition
    // is left out.
    if (id != joining::no_condition && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  system.interface->impl->presentation_preload_list(ids);
}

// The flags sit in the second byte: plain 0x100, second table 0x200, mutant 0xC00, mutant of the
// second table 0xE00. A mutant does not carry the plain bit.
std::uint32_t summon_type(const system_t::summon_request_t& request) {
  std::uint32_t flags = joining::summon_plain;
  if (request.second_table) flags = joining::summon_second_table;
  if (request.mutant) flags = request.second_table ? (joining::summon_mutant | joining::summon_second_table)
                                                   : joining::summon_mutant;
  return flags << 8;
}

}  // namespace

// The mutant substitute replaces the record for everything made here, while level and type flags
// still come from the request. An empty result means nothing was entered in units.
system_t::joined_t system_t::add_summoned_unit(const summon_request_t& request) {
  if (request.record == nullptr || !on_grid(request.position)) return {};
  const info::unitinf_t* record = joining::mutant_record(*request.record, request.mutant);
  unit::creation_record_t creation =
      unit::new_creation_record(this, &shared_counter, record, request.position, request.direction,
                                joining::summon_seed(floor_seed, request.position.x, request.position.y),
                                summon_type(request));
  creation.general = request.extra;
  std::shared_ptr<unit::enemy_unit_t> made = make_enemy_unit(creation, summon_level(*this, request));
  if (!made) return {};
  units[made->id] = made;
  ++units_version;
  // Read from the substituted record, since that is the one standing on the floor. The stored
  // blocking cells were worked out without this unit.
  if ((record->flags3() & 0x02u) != 0) blocking_cells.reset();
  preload_appended_conditions(*this, *made);
  joined_t joined{made, nullptr};
  if (!request.no_actor) {
    // The token call takes the actor's chain and returns the one to keep, so the two assignments
    // must stay in this order. With no_actor the chain stays null.
    joined.chain = add_enemy_actor(*made, !request.token.expired());
    joined.chain = push_appearance_token(joined.chain, made->id, request.token, request.fade_flag);
  }
  if ((made->type & unit::type_bits::leader) != 0) {
    note_death_motion(*made);
    guarded_units.push_back(made);
  }
  return joined;
}

}  // namespace tovrane::battle

namespace tovrane::battle {
namespace {

constexpr std::int32_t barrier_records[2] = {1015, 1016};
constexpr std::int32_t trap_exit_kind_field = 20;  // the kind field whose value 5 gives a trap its count
constexpr std::int32_t trap_counted_kind = 5;
constexpr std::int32_t race_header_record = static_cast<std::int32_t>(0x80000000u);
constexpr int race_columns = info::floorinf_t::weight_count;

bool concealing(const info::unitinf_t& record) { return (record.bytes[71] & 0x01u) != 0; }

// Takes an object id from the shared counter, so callers check the cell first and a refused
// position uses up none. The grid's second coordinate goes into z.
unit::lower_creation_record_t lower_record(system_t& system, const info::unitinf_t* record,
                                           const horizontal_t<int> position) {
  unit::lower_creation_record_t made;
  made.system = &system;
  made.id = unit::allocate_object_id(system.shared_counter);
  made.info = record;
  made.x = position.x;
  made.z = position.y;
  return made;
}

// Whether the floor's knowledge of the item kind identifies it.
bool floor_knows_item(const data::item_t& item) {
  data::floor_state_holder* state = data::find_battle_state();
  if (state == nullptr) return false;
  const data::memo_entry entry = data::item_kind_state(*state, item.id);
  return entry.value == data::item_kind_identified && entry.negative;
}

// Mode 5 asks only for an item that carries neither identification flag; mode 1 and values outside
// 0 to 5 never ask.
bool checks_floor_knowledge(const std::int32_t mode, const std::uint32_t flags) {
  if (mode == 0 || mode == 2 || mode == 3 || mode == 4) return true;
  return mode == 5 && (flags & (data::item_unidentified | data::item_identified)) == 0;
}

}  // namespace

// Item kinds are refused here; they join through add_select_item, which carries the item's own
// data.
system_t::joined_t system_t::add_floor_object(const info::unitinf_t* record, const horizontal_t<int> position,
                                              const std::int32_t level, const std::int32_t hidden,
                                              const std::weak_ptr<void const>& token, const bool immediate) {
  if (record == nullptr || !on_grid(position) || unit::is_item_kind(record->type())) return {};
  unit::lower_creation_record_t creation = lower_record(*this, record, position);
  std::shared_ptr<unit::lower_t> object;
  if (unit::is_trap_kind(record->type())) {
    // Level 0 stands for the record's own value in field 32.
    creation.no = level != 0 ? level : record->field<std::int32_t>(32);
    creation.ext = concealing(*record);
    creation.rem = record->field<std::int32_t>(trap_exit_kind_field) == trap_counted_kind
                       ? record->field<std::int32_t>(40)
                       : unit::no_trap_count;
    std::shared_ptr<unit::ltrap_t> trap = make_ltrap(creation);
    // hidden 0 keeps what make_ltrap set up, a positive value clears ext, and a negative one sets
    // it if the record is concealing.
    if (hidden != 0) trap->ext = concealing(*record) && hidden < 1;
    object = std::move(trap);
  } else {
    object = make_lower(creation);
  }
  cells.add(object);
  // The stored barrier cells were worked out without this object, so they are dropped.
  if (record->id() == barrier_records[0] || record->id() == barrier_records[1]) barrier_cells.reset();
  joined_t joined{object, add_lower_actor(*object, immediate)};
  joined.chain = push_appearance_token(joined.chain, object->id, token, false);
  return joined;
}

system_t::joined_t system_t::add_select_item(const info::unitinf_t* record, const horizontal_t<int> position,
                                             const std::int32_t mode, const data::item_t& item,
                                             const std::weak_ptr<void const>& token) {
  if (!on_grid(position)) return {};
  unit::lower_creation_record_t creation = lower_record(*this, record, position);
  creation.item = item;
  const std::uint32_t state = (item.flags >> 3) & 0x03u;
  const bool known_from_start = item.info != nullptr && (item.info->item_flags() & data::master_identified) != 0;
  // state is bits 3 and 4 of the flags: 0x08 gives 1 and 0x18 gives 3. State 0 passes unless the
  // item's info is identified from the start, state 1 passes either way, and 2 and 3 never do. The
  // floor lookup stands last, so it runs only when the rest holds.
  if (checks_floor_knowledge(mode, item.flags) && item.id != 0 && ((state == 0 && !known_from_start) || state == 1) &&
      floor_knows_item(item)) {
    // Changes the creation record's copy, not the caller's item. One flag is cleared as the other
    // is set, so the new item does not carry both.
    creation.item.flags = (creation.item.flags & ~data::item_unidentified) | data::item_identified;
  }
  std::shared_ptr<unit::litem_t> made = make_litem(creation);
  if (!made) return {};
  cells.add(made);
  joined_t joined{made, add_litem_actor(*made)};
  joined.chain = push_appearance_token(joined.chain, made->id, token, false);
  return joined;
}

// Fills the list only while it is empty, so later calls return the stored entries. Without a floor
// or header record it comes back with no entries, and a later call tries again.
system_t::race_distributer_t& system_t::make_race_distributer() {
  if (!race_distributer) race_distributer = std::make_unique<race_distributer_t>(floor_seed, 1);
  const info::floorinf_t* floor = floor_record();
  if (!race_distributer->entries.empty() || floor == nullptr) return *race_distributer;
  const info::floorinf_t* header = info::floorinf_find_by_id(race_header_record);
  if (header == nullptr) return *race_distributer;
  for (int column = 0; column < race_columns; ++column) {
    const float weight = floor->weight(column);
    if (!(weight > 0.0f)) continue;
    const float race = header->weight(column);
    // The floor record gives the weight and the header record the race of the same column: weight
    // 20 and header value 105 make the entry {20, 105}. A header value that is not finite or does
    // not fit 32 bits gives race 0, and the column keeps its weight.
    const auto id = std::isfinite(race) && std::fabs(race) < 2147483647.0f ? static_cast<std::int32_t>(race) : 0;
    race_distributer->entries.push_back({weight, static_cast<gameid::RACE_ID>(id)});
  }
  race_distributer->prepare();
  return *race_distributer;
}

// Leaders added one after another leave the longest death motion in spare_time, whatever their
// order. Without an interface there is no length to ask for and spare_time stays as it is.
void system_t::note_death_motion(unit::unit_t& unit) {
  if (!interface) return;
  const double length = interface->motion_length(static_cast<gameid::UNIT_ID>(unit.id), string_t("DEAD"));
  spare_time = joining::longer_death_motion(spare_time, length);
}

}  // namespace tovrane::battle
