// The scripts' table of lots.
#include "script/utility/lot_table.h"

namespace tovrane::script {

// Adds up the weights and walks their running total to turn a draw into a lot's value, on one
// table shared by the whole program.
std::int64_t LotTable::total() const {
  std::int64_t sum = 0;
  for (const Lot& lot : lots_) sum += lot.weight;
  return sum;
}

std::int32_t LotTable::pick(const std::int64_t draw) const {
  // With weights 2, 0 and 3, draws 0 and 1 give the first lot and draws 2 to 4 the third.
  std::int64_t running = 0;
  for (const Lot& lot : lots_) {
    if (lot.weight == 0) continue;
    running += lot.weight;
    if (running > draw) return lot.value;
  }
  return -1;
}

LotTable& lot_table() {
  static LotTable table;
  return table;
}

}  // namespace tovrane::script
