// The maps a unit's passives are kept in beside its own `passive_map`: the passives its
// conditions grant (with their remaining turns), the extra passives a caller supplies, the
// unit's condition list as the battle units fill it and a battle unit's cache slot.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "data/info/skill_records.h"
#include "data/item/passives/item_passives.h"
#include "data/item/passives/unordered_multimap_ex.h"

namespace tovrane::data {

// One passive granted by a condition. The record pointers point into the loaded passive and
// condition tables and live until those tables are reset.
struct condition_passive_t {
  std::int32_t condition_id = 0;  // the `grant_id` of the passive records
  std::int32_t passive_value = 0;
  const info::passiveinf_t* record = nullptr;
  const info::conditioninf_t* condition = nullptr;
  double turns = 0.0;  // remaining turns
};

// Kind -> condition passive.
using condition_passive_map = unordered_multimap_ex<info::passive, condition_passive_t>;

// One stored condition: the condition id, its passive value and the remaining turns.
struct condition_row {
  std::int32_t id = 0;
  std::int32_t value = 0;
  double turns = 0.0;
  bool operator==(const condition_row&) const = default;
};
using condition_rows = std::vector<condition_row>;

// Extra passives by kind, shared and never changed once built.
using append_conditions_t = std::multimap<info::passive, const info::passiveinf_t*>;

// One condition on a unit: its record and a flag byte.
struct unit_condition_t {
  const info::conditioninf_t* condition = nullptr;
  std::uint8_t flags = 0;
};
// A unit's conditions, as its battle unit holds them.
using condition_list = std::span<const unit_condition_t>;

// A battle unit's cached passive map: empty until first asked for. Holders share the map so
// that a walk over it outlives a drop of the slot.
struct unit_passive_cache {
  std::shared_ptr<const passive_map> map;
  void clear() { map.reset(); }
};

}  // namespace tovrane::data
