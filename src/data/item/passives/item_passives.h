// The passive records an item gives its wearer or carrier (its own, its appends' and its extra
// append's), collected in a map by passive kind, and the queries on that map. The record
// pointers point into the loaded passive table and live until that table is reset.
#pragma once

#include <cstdint>
#include <map>

#include "data/info/skill_records.h"
#include "data/item/record/item_record.h"
#include "data/item/passives/unordered_multimap_ex.h"

namespace tovrane::info {
// A passive kind (`passiveinf_t::passive_kind`).
enum class passive : std::int32_t {};
}  // namespace tovrane::info

namespace tovrane::data {

struct passive_t {
  std::int32_t grant_id = 0;
  std::int32_t passive_value = 0;
  const info::passiveinf_t* record = nullptr;
};

// Kind -> {passive, count}.
using passive_map = unordered_multimap_ex<info::passive, std::pair<passive_t, unsigned>>;

// Every passive record granted by `passive_id`, in table order, under its kind with `count`;
// nothing for count 0.
void fld_table_select(std::int32_t passive_id, passive_map& map, unsigned count);
// The item's own passives for the unit `key` (all: as if worn by it).
void item_own_passives(const item_t& item, passive_map& map, std::int32_t key, bool all);
// The passives of a worn weapon's or protector's appends and extra append.
void item_append_passives(const item_t& item, passive_map& map, std::int32_t key, bool all);
// Own passives, then the appends'.
passive_map item_passives(const item_t& item, std::int32_t key, bool all);

// The passive id of an append kind (1-9; 0 for kind 2 and any other), before the type's bit.
std::int32_t append_passive_id(std::int32_t kind);

bool map_has_kind(info::passive kind, const passive_map& map);
// Kinds for which kind-and-parameter tests are made.
bool passive_kind_tested(std::int32_t kind);
// Whether the item's passives (all) hold kind 3 with parameter 0x24000014.
bool item_has_passive_param(const item_t& item);
// Parameter -> summed count over the entries of `kind`.
std::map<std::int32_t, std::uint32_t> item_passive_sums(const item_t& item, info::passive kind, std::int32_t key,
                                                        bool all);

}  // namespace tovrane::data
