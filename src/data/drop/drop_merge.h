// The merge family: one candidate or id list per kind of drop entry, from the difficulty table
// of a difficulty value and the current mode table. The difficulty table's records enabled for
// the current mode come first; the mode table then adds the records whose id the difficulty
// table did not give.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "data/drop/drop_tables.h"
#include "data/weighted_pick.h"

namespace tovrane::data {

// Id classes by the top byte.
inline constexpr std::int32_t drop_class_special = 0x01;
inline constexpr std::int32_t drop_class_26 = 0x26;
inline constexpr std::int32_t drop_class_29 = 0x29;
inline constexpr std::int32_t drop_class_2a = 0x2A;

// The top byte of a 0x26 / 0x29 / 0x2A member's selector: -1 0x29, 0 0x26, 1 0x2A (any other
// selector takes nothing).
std::int32_t drop_selector_class(std::int32_t selector);

// Weighted members: {weight at the floor level, id} for every record of the class whose weight
// is above 0; room for both tables' records is reserved first.
void drop_weighted_specials(std::int32_t level, std::int32_t d, weighted_id_list& out);
void drop_weighted_items(std::int32_t level, std::int32_t d, weighted_id_list& out);
void drop_weighted_appends(std::int32_t level, std::int32_t d, weighted_id_list& out);
void drop_weighted_entries(std::int32_t level, std::int32_t d, std::int32_t selector, weighted_id_list& out);

// Scheduled members: the ids of the class whose schedule holds at the floor level: the level
// lies in [group_level_low, group_level_high] and is a whole number of `group_step`s above the
// low end (a step of 0 or less: only the low end).
void drop_scheduled_specials(std::int32_t level, std::int32_t d, std::vector<std::int32_t>& out);
void drop_scheduled_items(std::int32_t level, std::int32_t d, std::vector<std::int32_t>& out);
void drop_scheduled_appends(std::int32_t level, std::int32_t d, std::vector<std::int32_t>& out);
void drop_scheduled_entries(std::int32_t level, std::int32_t d, std::int32_t selector, std::vector<std::int32_t>& out);

bool drop_schedule_applies(const drop_record& record, std::int32_t level);

// Every record of the merge in its order: the difficulty table's records enabled for the current
// mode, then the mode table's records whose id the difficulty table did not give.
void drop_merged_records(std::int32_t d, const std::function<void(const drop_record&)>& action);

}  // namespace tovrane::data
