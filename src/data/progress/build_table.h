// The build table ("build"): what an import carried over for valets of an earlier game, kept
// by race number until the valet exists in this game. Main thread only.
//
// Stored form: an object whose members are named by the race number ("%d", ascending), each an
// array {youriki, youriki rank, youkon 1, youkon 2, youkon 3, best experience}. Reading takes
// only an object; a name is read as a signed decimal (text that is no number gives 0), key 0
// and members that are no array are skipped, missing elements read 0, and the first member of
// a key wins.
#pragma once

#include <cstdint>
#include <map>
#include <span>

#include "data/state/tables/lazy.h"

namespace tovrane::data {

struct build_entry_t {
  std::int32_t best_exp = 0;
  std::int32_t youriki = 0;
  std::int32_t youriki_rank = 0;
  std::int32_t youkon0 = 0;  // always 0, not stored
  std::int32_t youkon1 = 0;
  std::int32_t youkon2 = 0;
  std::int32_t youkon3 = 0;
  bool operator==(const build_entry_t&) const = default;
};

using build_table_t = std::map<std::int32_t, build_entry_t>;  // race number -> entry

// The table's holder ("build").
lazy_t<build_table_t>& build_table_holder();
const build_table_t& build_table();

// Replaces the table by an empty one (stored form stale).
void clear_build_table();

template <> struct stored_form<build_table_t> {
  static constexpr std::uint8_t root_kind = tdl::type_object;
  static void reset(build_table_t& table) { table.clear(); }
  static void read(build_table_t& table, const value_node& root, std::span<const std::uint8_t> stored);
  static void write(build_table_t& table, value_writer& root);
};

}  // namespace tovrane::data
