// The range table: one process-wide map from (range id, unit size) to range entries, read from
// "btRange" on first use and kept for the process; the lookups with the size fallback and the
// two id rules (the active-valet count, the user's passives).
#pragma once

#include <cstdint>
#include <set>
#include <span>

#include "battle/logic/range/range_loader.h"
#include "data/passive/passive_queries.h"

namespace tovrane::battle::logic {

class range_table_t {
 public:
  range_table_t() = default;
  explicit range_table_t(range_map entries);

  // The entry of exactly that key, or null.
  rangeinf_t* find(std::int32_t id, std::int32_t size);
  // The entry of the id for the largest size from `size` down to 1 that has one, or null.
  rangeinf_t* find_fitting(std::int32_t id, std::int32_t size);
  // The first entry that `find_fitting` gives for id + k, k = count, count - 1, ... 1 (ids wrap
  // as 32-bit numbers), or null. Only the ids the table holds are visited.
  rangeinf_t* find_above(std::int32_t id, std::uint32_t count, std::int32_t size);

  const range_map& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  // The largest-size entry of the id with 1 <= size <= `size` (ids and sizes unsigned).
  const std::uint64_t* fitting_key(std::uint32_t id, std::int32_t size) const;

  range_map entries_;
  std::set<std::uint64_t> by_id_;  // id << 32 | size
};

// The table read from "btRange" (file kind 4) on the first call; the same table afterwards. A
// missing file or one whose root is not an object gives an empty table.
range_table_t& load_btrange();
// The table of a "btRange" document's bytes.
range_table_t read_range_table(std::span<const std::uint8_t> bytes);

// The entry for a user of the size: the id's entry with the size fallback; with flag bit 16 the
// entry of id + n - 1 when the table has one (n the number of active valets, 0 counted as 2);
// then with flag bit 12 and passives, the entry of id + t, ..., id + 1 (t the sum of each
// passive's first value times its count), the first found.
rangeinf_t* find_range(std::int32_t id, std::int32_t size, const data::passive_counts_t* passives = nullptr);
// `find_range` without passives, then the facing's offsets, sorted in row order without repeats.
offset_list find_range_offsets(std::int32_t id, std::int32_t size, std::int32_t mode, std::int32_t facing);

namespace test {
// The next use reads "btRange" again.
void reset_range_table();
// The table in place of the file's until the next reset.
void use_range_table(range_table_t table);
}  // namespace test

}  // namespace tovrane::battle::logic
