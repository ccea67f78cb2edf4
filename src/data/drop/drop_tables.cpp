// Selecting and searching the drop tables.
#include "data/drop/drop_tables.h"

#include <algorithm>

#include "data/drop/game_mode.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::data {
namespace {

using namespace info;

template <class Record>
drop_records records_of() {
  // The table is handed out as a run of the base type, so stepping from one record to the next is
  // right only while the derived record adds no bytes.
  static_assert(sizeof(Record) == sizeof(drop_record) && alignof(Record) == 1);
  auto& table = master_table<Record>();
  const Record* const first = table.begin();
  return {static_cast<const drop_record*>(first), table.size()};
}

// The binary search needs the records in ascending order of drop id; in an unsorted table it can
// miss an id that is there. Of equal ids the first is returned, and an absent id gives null.
const drop_record* find_in(const drop_records records, const std::int32_t id) {
  const auto found = std::lower_bound(records.begin(), records.end(), id,
                                      [](const drop_record& record, std::int32_t key) { return record.drop_id() < key; });
  return found != records.end() && found->drop_id() == id ? &*found : nullptr;
}

}  // namespace

drop_records dropped_mode_records() {
  const game_mode_state_t& state = game_mode_state();
  if (state.mode == 1 && state.difficulty == 1) return records_of<droppedinf_kaeraz1_t>();
  if (state.mode == 1 && (state.difficulty == 2 || state.difficulty == 3)) return records_of<droppedinf_kaeraz2_t>();
  if (state.mode == 3 && state.difficulty >= 1 && state.difficulty <= 3) return records_of<droppedinf_kodoku1_t>();
  // Also reached in modes 1 and 3 when the difficulty lies outside 1 to 3.
  return records_of<droppedinf_nml_dungeon_t>();
}

// Not a plain ascending scale: -2 and below is very easy, -1 and 1 are both easy, 0 is normal, and
// 2 and above is nightmare.
drop_records dropped_difficulty_records(const std::int32_t d) {
  if (d < -1) return records_of<droppedinf_veryeasy_t>();
  if (d == -1 || d == 1) return records_of<droppedinf_easy_t>();
  if (d == 0) return records_of<droppedinf_normal_t>();
  return records_of<droppedinf_nightmare_t>();
}

const drop_record* dropped_find_by_mode(const std::int32_t id) { return find_in(dropped_mode_records(), id); }
const drop_record* dropped_find_by_difficulty(const std::int32_t id, const std::int32_t d) {
  return find_in(dropped_difficulty_records(d), id);
}
const drop_record* dropped_find_easy(const std::int32_t id) { return find_in(records_of<droppedinf_easy_t>(), id); }

// The flag bit follows the same mode and difficulty split as the choice of mode table, so the two
// must be changed together. In modes 1 and 3 with a difficulty outside 1 to 3 no record is
// enabled, and a merge then holds mode table records only.
bool drop_mode_enabled(const drop_record& record) {
  const game_mode_state_t& state = game_mode_state();
  const bool stepped = state.difficulty >= 1 && state.difficulty <= 3;
  int bit = 0;
  if (state.mode == 1) {
    if (!stepped) return false;
    bit = state.difficulty == 1 ? 4 : 5;
  } else if (state.mode == 3) {
    if (!stepped) return false;
    bit = 7;
  }
  return (record.drop_flags() >> bit & 1) != 0;
}

}  // namespace tovrane::data
