// The deviltry table object: built once per load of the master tables from the deviltry records of level 99, it holds
// the party's maximum DP (the largest skill group of the devil skill list) and the DP bands, the
// gain factor by DP threshold (the list's counter steps; one band of factor 1 at the maximum when
// it has none). Main thread only.
#pragma once

#include <cstdint>
#include <map>

namespace tovrane::data {

struct deviltry_table_t {
  std::int32_t max_dp = 0;
  std::map<std::int32_t, float> bands;  // never empty
};
const deviltry_table_t& deviltry_table();

namespace test {
// Replaces the table object (tests); null: it is built again from the master tables.
void set_deviltry_table(const deviltry_table_t* table);
}  // namespace test

}  // namespace tovrane::data
