// The process-wide range table and its lookups.
#include "battle/logic/range/range_table.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "battle/logic/range/range_offsets.h"
#include "data/state/tables/game_tables.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"

namespace tovrane::battle::logic {
namespace {

// Keeps one lazily built range table for the process and answers lookups by range id and unit
// size. The entries sit in a map ordered by size first, with a set of packed keys ordered by id
// first beside it, so falling back to a smaller size takes one ordered search in the set and one
// exact find in the map. `find_range` applies both id rules, and `find_range_offsets` turns its
// entry into cells. Returned entries point into the held table and end with it when it is reset or
// replaced.
constexpr int range_file_kind = 4;  // "data\%s" with the data extension

// With the id in the high half, the sizes of one id are neighbours in the set: id 5, size 2 gives
// 0x0000000500000002.
std::uint64_t id_size_key(std::uint32_t id, std::uint32_t size) { return (std::uint64_t{id} << 32) | size; }

std::unique_ptr<range_table_t>& held_range_table() {
  static std::unique_ptr<range_table_t> table;
  return table;
}

range_table_t read_range_file() {
  DWORD size = 0;
  BYTE* const bytes = LoadDataFile(CreateFileName(ResourceFileNames, range_file_kind, u"btRange"), &size, 0);
  if (bytes == nullptr) return {};
  range_table_t table = read_range_table({bytes, size});
  LocalFree(bytes);
  return table;
}

// The sum of each passive's first value times its count, saturated to the 64-bit range.
std::int64_t passive_growth_sum(const data::passive_counts_t& passives) {
  std::int64_t total = 0;
  for (const auto& [record, count] : passives) {
    if (record == nullptr) continue;
    std::int64_t term = 0;
    if (__builtin_mul_overflow(std::int64_t{record->passive_param()}, std::int64_t{count}, &term)) {
      term = record->passive_param() < 0 ? INT64_MIN : INT64_MAX;
    }
    // An addition overflows only when both operands have the same sign, so the term's sign gives
    // the direction; `total` already holds the wrapped result here.
    if (__builtin_add_overflow(total, term, &total)) total = term < 0 ? INT64_MIN : INT64_MAX;
  }
  return total;
}

}  // namespace

range_table_t::range_table_t(range_map entries) : entries_(std::move(entries)) {
  // `by_id_` is filled only here, so `entries_` must keep the same keys afterwards.
  for (const auto& [key, entry] : entries_) {
    by_id_.insert(id_size_key(static_cast<std::uint32_t>(key.id), static_cast<std::uint32_t>(key.size)));
  }
}

rangeinf_t* range_table_t::find(std::int32_t id, std::int32_t size) {
  const auto at = entries_.find({id, size});
  return at != entries_.end() ? &at->second : nullptr;
}

const std::uint64_t* range_table_t::fitting_key(std::uint32_t id, std::int32_t size) const {
  if (size < 1) return nullptr;
  // The key before the upper bound is the largest not above (id, size). With sizes 1 and 3 held
  // for id 7, asking for 2 lands on size 3 and steps back to 1. That key may belong to a lower id,
  // hence the check below.
  auto at = by_id_.upper_bound(id_size_key(id, static_cast<std::uint32_t>(size)));
  if (at == by_id_.begin()) return nullptr;
  --at;
  if ((*at >> 32) != id || (*at & 0xFFFFFFFFu) == 0) return nullptr;
  return &*at;
}

rangeinf_t* range_table_t::find_fitting(std::int32_t id, std::int32_t size) {
  const std::uint64_t* key = fitting_key(static_cast<std::uint32_t>(id), size);
  return key != nullptr ? find(id, static_cast<std::int32_t>(*key & 0xFFFFFFFFu)) : nullptr;
}

rangeinf_t* range_table_t::find_above(std::int32_t id, std::uint32_t count, std::int32_t size) {
  if (count == 0 || size < 1) return nullptr;
  const auto base = static_cast<std::uint32_t>(id);
  const std::uint32_t low = base + 1, high = base + count;
  // The ids of [first, last] that the table holds, from the top, one look-up per id.
  const auto search = [this, size](std::uint32_t first, std::uint32_t last) -> rangeinf_t* {
    auto at = by_id_.upper_bound(id_size_key(last, 0xFFFFFFFFu));
    while (at != by_id_.begin()) {
      --at;
      const auto candidate = static_cast<std::uint32_t>(*at >> 32);
      if (candidate < first) break;
      if (rangeinf_t* entry = find_fitting(static_cast<std::int32_t>(candidate), size)) return entry;
      // Jumps to the candidate's first key, so the next step back reaches a lower id.
      at = by_id_.lower_bound(id_size_key(candidate, 0));
    }
    return nullptr;
  };
  // When the ids wrap, the part from 0 up holds the larger steps and goes first: base 0xFFFFFFFE
  // with count 3 tries 1, 0, then 0xFFFFFFFF.
  if (low <= high) return search(low, high);
  if (rangeinf_t* entry = search(0, high)) return entry;
  return search(low, 0xFFFFFFFFu);
}

range_table_t read_range_table(std::span<const std::uint8_t> bytes) { return range_table_t(read_range_map(bytes)); }

range_table_t& load_btrange() {
  std::unique_ptr<range_table_t>& held = held_range_table();
  if (!held) held = std::make_unique<range_table_t>(read_range_file());
  return *held;
}

rangeinf_t* find_range(std::int32_t id, std::int32_t size, const data::passive_counts_t* passives) {
  range_table_t& table = load_btrange();
  rangeinf_t* entry = table.find_fitting(id, size);
  if (entry == nullptr) return nullptr;
  if ((entry->flags & range_flags::valet_count) != 0) {
    std::size_t n = data::valet_active_map(data::game_tables().valet_active).size();
    if (n == 0) n = 2;
    if (n != 1) {
      const auto moved = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + static_cast<std::uint32_t>(n - 1));
      // Without an entry at the moved id, the first one stays.
      if (rangeinf_t* replacement = table.find_fitting(moved, size)) entry = replacement;
    }
  }
  // The flag comes from the entry chosen so far, but the steps count from the original `id`.
  if ((entry->flags & range_flags::passive_growth) != 0 && passives != nullptr && !passives->empty()) {
    const std::int64_t total = passive_growth_sum(*passives);
    if (total > 0) {
      // Clamped before narrowing, since a total of 4294967296 would otherwise become 0 and find
      // nothing.
      const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(total, 0xFFFFFFFFll));
      if (rangeinf_t* grown = table.find_above(id, count, size)) return grown;
    }
  }
  return entry;
}

offset_list find_range_offsets(std::int32_t id, std::int32_t size, std::int32_t mode, std::int32_t facing) {
  offset_list offsets;
  make_range_offsets(offsets, find_range(id, size), mode, facing);
  sort_distinct(offsets);
  return offsets;
}

namespace test {
void reset_range_table() { held_range_table().reset(); }
void use_range_table(range_table_t table) { held_range_table() = std::make_unique<range_table_t>(std::move(table)); }
}  // namespace test

}  // namespace tovrane::battle::logic
