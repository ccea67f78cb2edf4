// Which of the nine drop tables a lookup reads: the mode table by the game-mode state, the
// difficulty table by a difficulty value (btDroppedhard is never chosen), and whether a record
// is enabled for the current mode. Tables load on first use; a missing table reads as empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "data/info/shop_records.h"

namespace tovrane::data {

using drop_record = info::drop_record_layout;

// The records of a table in id order. Every drop table shares one 36-byte layout, so each is
// read through the common base.
using drop_records = std::span<const drop_record>;

// btDroppedkaeraz1 for mode 1 at difficulty 1, btDroppedkaeraz2 for mode 1 at 2 or 3,
// btDroppedkodoku1 for mode 3 at 1 to 3, else btDropped.
drop_records dropped_mode_records();
// btDroppedveryeasy below -1, btDroppedeasy for -1 and 1, btDroppednormal for 0,
// btDroppednightmare above 1.
drop_records dropped_difficulty_records(std::int32_t d);

const drop_record* dropped_find_by_mode(std::int32_t id);
const drop_record* dropped_find_by_difficulty(std::int32_t id, std::int32_t d);
const drop_record* dropped_find_easy(std::int32_t id);

inline const drop_record* dropped_mode_begin() { return dropped_mode_records().data(); }
inline const drop_record* dropped_mode_end() {
  const drop_records records = dropped_mode_records();
  return records.data() + records.size();
}
inline std::size_t dropped_mode_count() { return dropped_mode_records().size(); }
inline const drop_record* dropped_difficulty_begin(std::int32_t d) { return dropped_difficulty_records(d).data(); }
inline const drop_record* dropped_difficulty_end(std::int32_t d) {
  const drop_records records = dropped_difficulty_records(d);
  return records.data() + records.size();
}
inline std::size_t dropped_difficulty_count(std::int32_t d) { return dropped_difficulty_records(d).size(); }

// The weight at a floor level (0 without a band).
inline double dropped_weight(const drop_record& record, std::int32_t level) { return record.weight_at(level); }

// The record's flag for the current mode: bit 0 for modes other than 1 and 3, bit 4 for mode 1
// at difficulty 1, bit 5 for mode 1 at 2 and 3, bit 7 for mode 3 at 1 to 3. Modes 1 and 3 at
// any other difficulty enable nothing.
bool drop_mode_enabled(const drop_record& record);

}  // namespace tovrane::data
