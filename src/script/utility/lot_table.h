// The scripts' table of lots: (value, weight) entries in the order they were added, for weighted
// draws (`_setlot`, `_getlot`). It lives for the program run: saves, loads and the story reset
// never touch it; only `_clearlot` empties it. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrane::script {

struct Lot {
  std::int32_t value = 0;
  std::int32_t weight = 0;
};

class LotTable {
 public:
  void clear() { lots_.clear(); }
  // Appends the entry; an equal value already listed is not merged.
  void add(std::int32_t value, std::int32_t weight) { lots_.push_back({value, weight}); }
  // The sum of every weight, in 64 bits so that large weights never wrap into a negative sum.
  std::int64_t total() const;
  // The lot a draw in [0, total()) falls on: the entries in order, weight 0 passed over, the first
  // whose running total exceeds the draw. -1 when none does (only negative weights allow that).
  std::int32_t pick(std::int64_t draw) const;
  const std::vector<Lot>& lots() const { return lots_; }

 private:
  std::vector<Lot> lots_;
};

// The program's one table.
LotTable& lot_table();

}  // namespace tovrane::script
