// Item passives: own, carried, shared and append passives.
#include "data/item/passives/item_passives.h"

#include <algorithm>

namespace tovrane::data {
namespace {

// Collects the passive records an item grants into a map keyed by passive kind, and answers
// questions about the result. An item id or a fixed append id selects a run of table records, and
// each record goes in with a count standing for the stack size or for repeated appends. Own
// passives are entered before those of the appends, so within one kind the own records come first.
// The parameter queries at the end build a fresh map on each call, with nothing cached between
// them.
constexpr std::uint32_t kSharedPassive = 0x02;  // `passive_flags`: shared with other units
constexpr std::int32_t kExtraAppendPassive = 0x24010001;
constexpr std::int32_t kParamPassiveKind = 3;
constexpr std::int32_t kParamPassive = 0x24000014;

void Insert(passive_map& map, const info::passiveinf_t& record, const unsigned count) {
  map.insert(static_cast<info::passive>(record.passive_kind()),
             {passive_t{record.grant_id(), record.passive_value(), &record}, count});
}

bool WornBy(const item_t& item, const std::int32_t key) { return item.is_worn() && item.owner() == key; }

// The bit a weapon's (0x800000) or protector's (0x400000) append passives carry; 0 for others.
std::int32_t AppendTypeBit(const item_t& item) {
  switch (item.info->type()) {
    case 7: return 0x800000;
    case 8: return 0x400000;
    default: return 0;
  }
}

}  // namespace

void fld_table_select(const std::int32_t passive_id, passive_map& map, const unsigned count) {
  if (count == 0) return;
  for (const info::passiveinf_t& record : info::passiveinf_run(passive_id)) Insert(map, record, count);
}

// Three cases are tried in order: a master that grants while carried, an item worn by the asking
// unit (or `all`), and an item worn by another unit that shares part of its passives. Other items
// add nothing to the map.
void item_own_passives(const item_t& item, passive_map& map, const std::int32_t key, const bool all) {
  if (!item.info) return;
  const std::uint8_t master = item.info->item_flags();
  if (master & master_grants_carried) {
    // A stack of 5 enters its records with count 5, and a stack of 0 still counts as 1. Neither
    // `key` nor `all` matters on this path.
    const std::int32_t count = item.is_equipment() ? 1 : std::max(item.stack(), 1);
    fld_table_select(item.id, map, static_cast<unsigned>(count));
    return;
  }
  if (!item.is_equipment()) return;
  if (all || WornBy(item, key)) {
    fld_table_select(item.id, map, 1);
  } else if (item.is_worn() && (master & master_shares_passives)) {
    // Someone else wears the item here, so just the records carrying the shared bit are passed on.
    for (const info::passiveinf_t& record : info::passiveinf_run(item.id)) {
      if (record.passive_flags() & kSharedPassive) Insert(map, record, 1);
    }
  }
}

std::int32_t append_passive_id(const std::int32_t kind) {
  switch (kind) {
    case 1: return 0x24010002;
    case 3: return 0x24000001;
    case 4: return 0x24000002;
    case 5: return 0x24000003;
    case 6: return 0x24000004;
    case 7: return 0x24000006;
    case 8: return 0x24000005;
    case 9: return 0x24000008;
    default: return 0;
  }
}

void item_append_passives(const item_t& item, passive_map& map, const std::int32_t key, const bool all) {
  if (!item.is_equipment() || !item.info || !(all || WornBy(item, key))) return;
  const std::int32_t type_bit = AppendTypeBit(item);
  if (type_bit == 0) return;
  // The extra append is a flag rather than a slot, so it is selected apart from the slot loop and
  // with count 1.
  if (item.flags & item_extra_append) fld_table_select(kExtraAppendPassive | type_bit, map, 1);
  const int slots = (item.info->item_flags() & master_two_slots) ? 2 : 1;
  for (std::int32_t kind = 1; kind <= 9; ++kind) {
    unsigned count = 0;
    // Two slots of the same kind give one selection with count 2. For a weapon with kind 3 in both
    // slots, the id is 0x24000001 | 0x800000 = 0x24800001.
    for (int slot = 0; slot < slots; ++slot) count += item.append(slot) == kind ? 1u : 0u;
    if (const std::int32_t id = append_passive_id(kind); count > 0 && id != 0) {
      fld_table_select(id | type_bit, map, count);
    }
  }
}

passive_map item_passives(const item_t& item, const std::int32_t key, const bool all) {
  passive_map map;
  item_own_passives(item, map, key, all);
  item_append_passives(item, map, key, all);
  return map;
}

bool map_has_kind(const info::passive kind, const passive_map& map) { return map.contains(kind); }

bool passive_kind_tested(const std::int32_t kind) {
  switch (kind) {
    case 2: case 3: case 22: case 23: case 32: case 50: case 55: case 56: case 62: case 63: case 95:
      return true;
    default:
      return false;
  }
}

bool item_has_passive_param(const item_t& item) {
  // With `all` set the key is not compared with the owner, so 0 serves as a placeholder.
  const passive_map map = item_passives(item, 0, true);
  for (const auto& [entry, count] : map.equal_range(static_cast<info::passive>(kParamPassiveKind))) {
    if (entry.record && entry.record->passive_param() == kParamPassive) return true;
  }
  return false;
}

std::map<std::int32_t, std::uint32_t> item_passive_sums(const item_t& item, const info::passive kind,
                                                        const std::int32_t key, const bool all) {
  std::map<std::int32_t, std::uint32_t> sums;
  const passive_map map = item_passives(item, key, all);
  // Counts are summed, not passive values: an entry with count 2 adds 2 to its parameter. The
  // record pointer is set for every entry, because Insert stores the address of the record it was
  // given.
  for (const auto& [entry, count] : map.equal_range(kind)) sums[entry.record->passive_param()] += count;
  return sums;
}

}  // namespace tovrane::data
