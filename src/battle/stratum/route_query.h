// The passage between two cells of the floor: the traced corridor that holds the first cell,
// and the stretch of it that leads to the second (a cell of the corridor, or the room at one of
// its ends).
#pragma once

#include <cstdint>
#include <vector>

namespace tovrane::stratum {

class floor_t;
struct floor_holder_t;

struct corridor_span_t {
  bool reversed = false;            // the way from the first cell runs against the corridor's order
  std::vector<std::int32_t> cells;  // the corridor's cells in order (empty when not valid)
  // The stretch of `cells` from the cell after the first cell to the end toward the second, in
  // the corridor's order: `first` is the next cell when not reversed, `last` when reversed.
  std::size_t first = 0;
  std::size_t last = 0;
  bool valid = false;
};

// The first corridor, in corridor-map order, that holds `from` and none of the sorted `avoid`
// cells, and leads to `to`: holds it, or joins the room `to` lies in. Not valid when none does.
corridor_span_t corridor_route(const floor_holder_t& holder, std::int32_t from, std::int32_t to,
                               const std::vector<std::int32_t>& avoid);

}  // namespace tovrane::stratum
