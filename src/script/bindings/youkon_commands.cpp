// The youkon, youriki and shortcut functions.
#include "script/bindings/youkon_commands.h"

#include <algorithm>
#include <cstdint>

#include "data/bridge/record_helpers.h"
#include "data/config/bt_config.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/item/record/item_record.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/progress/youkon.h"
#include "data/progress/youriki.h"
#include "data/state/functions/battle_data_functions.h"
#include "data/state/tables/value_stores.h"
#include "tlib/rounding.h"

namespace {

namespace data = tovrane::data;
namespace info = tovrane::info;

// Reads take this signed value directly, while changes go through `data::set_youkon_pool`.
constexpr std::uint32_t kYoukonVariable = 4;
// Bit 2 of a unit record's `flags6`: the unit takes no youriki.
constexpr std::uint8_t kYourikiInactive = 0x04;
// `youriki_cmd_get_rank_skill` answers 0 above this rank without searching the record.
constexpr std::int32_t kLastSkillRank = 15;

std::int32_t Int(const double value) { return tovrane::truncate_to_int32(value); }

// Added in 64 bits, so the sum cannot overflow before it is clamped: 2147483647 + 1 stays
// 2147483647.
std::int32_t Sum(const std::int32_t a, const std::int32_t b) { return tovrane::clamp_to_int32(std::int64_t{a} + b); }

// A valet's value moved by a change from its current reading: `store`(id, old, new) answers the
// change made; id 0 or a change of 0 stores nothing and answers 0.
std::int32_t AddToValet(const double id, const double change, std::int32_t (*read)(std::int32_t),
                        std::int32_t (*store)(std::int32_t, std::int32_t, std::int32_t)) {
  const std::int32_t valet = Int(id);
  const std::int32_t delta = Int(change);
  // Tested after the cut toward zero, so a change of 0.7 also counts as none.
  if (valet == 0 || delta == 0) return 0;
  const std::int32_t current = read(valet);
  // With a reading of 90 and a change of 20 this calls `store`(id, 90, 110). No limit is applied
  // here; the sum is handed over as asked.
  return store(valet, current, Sum(current, delta));
}

}  // namespace

double youkon_cmd_get() { return data::get_signed(kYoukonVariable); }

double youkon_cmd_get_limit() { return std::max(tovrane::btconfig_int(187, 999), 0); }

double youkon_cmd_set(const double value) { return data::set_youkon_pool(Int(value)); }

double youkon_cmd_add(const double change) {
  const std::int32_t delta = Int(change);
  if (delta == 0) return 0;
  // Adding is a set of the sum, so both ways of changing the pool end in the same function and
  // answer in the same way.
  return data::set_youkon_pool(Sum(data::get_signed(kYoukonVariable), delta));
}

// The slot functions pass the id on without a test for 0, unlike most of the youriki functions
// below.
double youkon_cmd_get_valet(const double id, const double index) { return data::valet_youkon(Int(id), Int(index)); }

double youkon_cmd_get_valet_limit(const double id, const double index) {
  return data::valet_youkon_slot_limit(Int(id), Int(index));
}

double youkon_cmd_set_valet(const double id, const double index, const double value) {
  return data::set_valet_youkon(Int(id), Int(index), Int(value));
}

double youkon_cmd_add_valet(const double id, const double index, const double change) {
  return data::add_valet_youkon(Int(id), Int(index), Int(change));
}

double youkon_cmd_set_cost(const double id, const double index, const double target) {
  // `youkon_set_cost` takes the record itself, so the lookup and its null test belong here;
  // `youkon_add_cost` takes the id.
  const data::valet_record_t* const record = data::valet_record(Int(id));
  return record ? data::youkon_set_cost(*record, Int(index), Int(target)) : 0;
}

double youkon_cmd_add_cost(const double id, const double index, const double change) {
  return data::youkon_add_cost(Int(id), Int(index), Int(change));
}

double youriki_cmd_get_limit() { return data::max_youriki(); }

double youriki_cmd_get(const double id) {
  const std::int32_t valet = Int(id);
  return valet == 0 ? 0 : data::valet_youriki(valet);
}

double youriki_cmd_set(const double id, const double value) {
  const std::int32_t valet = Int(id);
  if (valet == 0) return 0;
  // The store function wants the old value beside the new one, so the current reading is fetched
  // first. A value of 0 is a real request here, not a reason to return early as in the add.
  return data::set_valet_youriki(valet, data::valet_youriki(valet), Int(value));
}

double youriki_cmd_add(const double id, const double change) {
  return AddToValet(id, change, data::valet_youriki, data::set_valet_youriki);
}

bool youriki_cmd_is_active(const double id) {
  const std::int32_t unit = Int(id);
  // Must come before the lookup: id 0 counts as active, whereas an id without a record does not.
  if (unit == 0) return true;
  const info::unitinf_t* const record = info::unitinf_find(unit);
  // The null test guards the flag read. With `flags6` at 0x05 the bit is set and the answer is
  // false; with 0x03 it is clear and the answer is true.
  return record != nullptr && (record->flags6() & kYourikiInactive) == 0;
}

bool youriki_cmd_check() {
  const std::int32_t cap = data::valet_max_level();
  const data::valet_table_t& valets = data::valet_table();
  // Valet id 0 is passed over, a level above the cap counts as well, and an empty table gives
  // false.
  return std::any_of(valets.begin(), valets.end(),
                     [cap](const auto& entry) { return entry.first != 0 && entry.second.level.level >= cap; });
}

// Changes nothing: `youriki_cmd_is_active` goes by the unit record alone, so neither this call nor
// the next one sways its answer.
void youriki_cmd_activate() {}

void youriki_cmd_inactivate() {}

double youriki_cmd_get_rank(const double id) {
  const std::int32_t valet = Int(id);
  return valet == 0 ? 0 : data::valet_youriki_rank(valet);
}

double youriki_cmd_get_rank_limit(const double id) { return data::valet_youriki_rank_limit(Int(id)); }

double youriki_cmd_get_rank_skill(const double id, const double rank) {
  const std::int32_t valet = Int(id);
  const std::int32_t wanted = Int(rank);
  // Checked after the cut, so 15.9 is looked up as rank 15 while 0.9 becomes 0 and is refused.
  if (valet == 0 || wanted < 1 || wanted > kLastSkillRank) return 0;
  const info::masterinf_t* const master = info::masterinf_find(valet);
  if (master == nullptr) return 0;
  // The first entry at the rank wins, whatever its skill.
  for (int i = 0; i < info::masterinf_t::learn_count; ++i) {
    const info::learn_entry_t entry = master->learn(i);
    // For an entry taught by rank, `level_high` is compared as the rank, and exactly: an entry at
    // rank 5 does not answer for rank 6.
    if (entry.by_rank() && entry.level_high == wanted) return entry.skill_id;
  }
  return 0;
}

double youriki_cmd_set_rank(const double id, const double rank) {
  const std::int32_t valet = Int(id);
  return valet == 0 ? 0 : data::set_valet_youriki_rank(valet, Int(rank));
}

double youriki_cmd_add_rank(const double id, const double change) {
  // This store function takes the old rank too, as `AddToValet` requires; the one used by the
  // plain set takes only the id and the new rank.
  return AddToValet(id, change, data::valet_youriki_rank, data::set_youriki_rank_from);
}

bool shortcut_cmd_set(const double owner, const double slot, const double id, const double value) {
  const std::int32_t who = Int(owner);
  // As unsigned, a slot of -1 becomes 4294967295, so the single test against 9 refuses negative
  // slots too.
  const auto index = static_cast<std::uint32_t>(Int(slot));
  if ((who != 0 && who != 10) || index > 9) return false;
  const std::int32_t key = Int(id);
  // The top byte tells the kind of id: 0x02000005 gives 2. The shift is unsigned, so a negative id
  // gives 128 or more and ends in the refusal below.
  const std::uint32_t top = static_cast<std::uint32_t>(key) >> 24;
  data::shortcut_pair_t pair;
  if (key == 0) {
    pair = {0, 0};
  } else if (top >= 2 && top <= 8) {
    const info::unitinf_t* const master = info::unitinf_find(key);
    // Returns before anything is stored, so the slot keeps its old content.
    if (master == nullptr) return false;
    // A temporary item is built from the unit record just to learn its id, whether it is equipment
    // and its level; the script's `value` is not used for items.
    data::item_t item;
    data::make_item_record(item, master, 0);
    pair = {item.id, item.is_equipment() ? item.level() : 0};
  } else if (top == 0) {
    pair = {key, 0};
  } else if (top == 16 || top == 18 || top == 20) {
    // The one branch that stores the script's `value`, cut toward zero.
    pair = {key, Int(value)};
  } else {
    return false;
  }
  // The owner only decides whether the call is accepted. It is not passed on, so owners 0 and 10
  // write the same ten slots.
  return data::store_shortcut(static_cast<std::int32_t>(index), data::pack_shortcut(pair));
}

bool demo_cmd_is_demo_mode() { return false; }
