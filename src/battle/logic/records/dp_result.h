// What a change of the party's DP gauge reports (`logic/falls/dp_gauge.h`).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// The arts it made affordable (skill ids) or the DP-bound units, the DP to show, and whether
// anything changed.
struct dp_result_t {
  std::vector<std::int32_t> arts;
  std::vector<std::shared_ptr<unit::unit_t>> units;
  std::int32_t dp = 0;
  bool changed = false;
};

}  // namespace tovrane::battle::logic
