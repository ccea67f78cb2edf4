/*
 * Derives the party's DP ceiling and gain bands from the devil skill list and caches them. A table
 * installed by the test hook wins; otherwise the cached one is dropped while the master table is
 * not loaded and rebuilt on the same call. The cache is a function-local static, so its contents
 * hold only until the next rebuild.
 */
#include "data/progress/deviltry_table.h"

#include <memory>
#include <optional>

#include "data/progress/skill_lists.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::data {
namespace {

constexpr std::int32_t deviltry_level_limit = 99;

const deviltry_table_t*& replaced_deviltry_table() {
  static const deviltry_table_t* table = nullptr;
  return table;
}
std::optional<deviltry_table_t>& built_deviltry_table() {
  static std::optional<deviltry_table_t> table;
  return table;
}

}  // namespace

const deviltry_table_t& deviltry_table() {
  if (const deviltry_table_t* const replaced = replaced_deviltry_table()) return *replaced;
  std::optional<deviltry_table_t>& table = built_deviltry_table();
  // A reset of the master tables builds it again from the reloaded records.
  if (!master_table<info::deviltryinf_t>().loaded()) table.reset();
  if (!table) {
    std::unique_ptr<devil_skill_list_t> list;
    const devil_skill_list_t& devil = devil_skill_list(list, deviltry_level_limit);
    table = deviltry_table_t{devil.max_group, {devil.counter_steps.begin(), devil.counter_steps.end()}};
    // Fewer than two skill groups give no counter steps; a single group 40 then yields the bands
    // {40: 1.0}.
    if (table->bands.empty()) table->bands.emplace(table->max_dp, 1.0f);
  }
  return *table;
}

namespace test {
void set_deviltry_table(const deviltry_table_t* table) {
  replaced_deviltry_table() = table;
  built_deviltry_table().reset();
}
}  // namespace test

}  // namespace tovrane::data
