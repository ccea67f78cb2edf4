// Condition passives to and from their stored rows.
#include "data/passive/condition_rows.h"

#include <bit>
#include <map>
#include <tuple>
#include <vector>

namespace tovrane::data {
namespace {

// Turns compare by their bits: a NaN read from a save still makes a usable key.
using row_key = std::tuple<std::int32_t, std::int32_t, std::uint64_t>;

std::vector<const info::passiveinf_t*> RecordsOf(const condition_row& row) {
  std::vector<const info::passiveinf_t*> records;
  for (const info::passiveinf_t& record : info::passiveinf_run(row.id)) {
    if (record.passive_value() == row.value) records.push_back(&record);
  }
  return records;
}

}  // namespace

void conditions_from_rows(const condition_rows& rows, condition_passive_map& map, condition_rows& kept) {
  map.clear();
  kept.clear();
  std::map<row_key, std::size_t> seen;  // how many equal rows came before
  for (const condition_row& row : rows) {
    const std::vector<const info::passiveinf_t*> records = RecordsOf(row);
    if (records.empty()) {
      kept.push_back(row);
      continue;
    }
    std::size_t& earlier = seen[row_key{row.id, row.value, std::bit_cast<std::uint64_t>(row.turns)}];
    const info::passiveinf_t* record = records[earlier++ % records.size()];
    map.insert(static_cast<info::passive>(record->passive_kind()),
               {row.id, row.value, record, info::conditioninf_find(row.id), row.turns});
  }
}

condition_rows condition_rows_of(const condition_passive_map& map, const condition_rows& kept) {
  condition_rows rows;
  rows.reserve(map.size() + kept.size());
  for (const auto& [kind, entries] : map.groups()) {
    for (const condition_passive_t& entry : entries) rows.push_back({entry.condition_id, entry.passive_value, entry.turns});
  }
  rows.insert(rows.end(), kept.begin(), kept.end());
  return rows;
}

}  // namespace tovrane::data
