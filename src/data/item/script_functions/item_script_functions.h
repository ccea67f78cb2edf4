// The bodies behind the scripts' item data functions: the one item selection read and changed,
// container records selected, found, added and erased, the whole bag moved into the storage, the
// master-record answers, and the process-wide item generator used for rolls outside battles.
// The Lua bindings check the arguments and choose the container; these take it ready.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "data/info/unit_records.h"
#include "data/item/new_items/item_finish.h"
#include "data/item/containers/item_tables.h"
#include "tlib/text/basic_string.h"

namespace tovrane::data {

// -1 with a made item, else the selected container's group (1, 2, 3), 0 with nothing selected
// (also when the kept index no longer lies inside its container).
std::int32_t selection_group();

// Bit 0 equipment kinds 7-9; bits 4 and 5 from master flag bits 0 and 2; for kinds 7 and 8 the
// passives of a fresh piece: bit 8 kind 21, bits 9-16 kind 2 with the eight conditions.
std::uint32_t item_static_flags(const info::unitinf_t& master);
// The scripts' stack answers: for stack kinds 6, 10 and 11 the master's initial stack or stack
// limit as stored, 1 for every other kind. (The container rules use the pointer form of
// `item_stack_limit`, at least 1 for any kind.)
std::int32_t item_stack_init(const info::unitinf_t& master);
std::int32_t item_stack_limit(const info::unitinf_t& master);

// A piece's appends rebuilt from bits 8, 10-16, then bits 5, 7, 9 and 16-31 of `flags` set on
// the selected item (a stack never takes bit 5). False without a selected item.
bool set_selected_item_flags(std::uint32_t flags);
// A selected weapon or protector loses its extra append, appends and level and is rolled again
// for the floor with the "Difficulty" value. False for other kinds or an unknown floor.
bool roll_selected_equipment(std::int32_t floor_id);

// A free-standing item of the master `id` becomes the selection (no container): equipment at
// `level`, anything else a stack of `count` (no limit applied), made in the identification
// mode of flag bits 3-4 (mode 2 identified), then given `flags` as `set_selected_item_flags`
// does. False, with nothing selected, when the id has no master record.
bool make_selected_item(std::int32_t id, std::int32_t count, std::int32_t level, std::uint32_t flags);
// Whether a record of the container has the id (never for id 0).
bool has_in_container(item_box container, std::int32_t id);

// Position n (from 1) of the container; 0, negative or past the end clears the selection.
bool select_in_container(item_box container, std::int32_t n);
// The first record equal as a stack to the selected item becomes the selection.
bool find_in_container(item_box container);
// 2 with nothing selected; otherwise the container rules' code for one unit of the selection.
std::int32_t can_add_selected(item_box target);
// One unit of a selected record, or the whole made item (merged), goes into the target, and the
// record that received it becomes the selection. No capacity test: scripts ask first.
bool add_selected(item_box target);
// Removes up to `count` units of `id` from the bag, from its end, unworn ones first.
bool erase_from_bag(std::int32_t id, std::int32_t count);
// A dry run of `store_all`: 0 when everything can move, the first refusing code, or -1.
std::int32_t can_store_all(std::int32_t mode);
// Mode 1 stores records whose master has byte 74 bit 2, mode 2 all but unfixed worn pieces,
// other non-zero modes everything; staying worn pieces are worn again by the same owners.
bool store_all(std::int32_t mode);

// Moves the list's records, last first and unit by unit, into the target.
void move_all_into(item_container_t& list, item_container_t& target);
// `list` + "," + `text` when the text is not empty.
void append_listed_text(wstring_t& list, const wstring_t& text);

// The item generator set for rolls outside battles, made on first use from a process-wide
// xorshift64 generator seeded from the system random source. Tests may assign it.
item_generator_set& item_generator();
// The running battle's item generator; the battle system installs it (an empty function
// removes it). While no battle runs, or without one, `item_generator` is used.
using battle_item_generator_query = std::function<item_generator_set&()>;
void set_battle_item_generator(battle_item_generator_query query);

}  // namespace tovrane::data
