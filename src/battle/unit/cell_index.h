// The battle's index of floor objects by cell: a vector of entries sorted by cell index, re-keyed
// and re-sorted lazily on the first query after the generation moved. Every query refreshes
// first; the index has no lock, so queries must not run concurrently (main thread only).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "battle/unit/lower.h"

namespace tovrane::battle::unit {

struct cell_entry {
  std::int32_t cell = -1;  // compared unsigned: -1 (outside the grid) sorts last
  std::shared_ptr<lower_t> object;
};

using lower_list = std::vector<std::shared_ptr<lower_t>>;
using lower_predicate = std::function<bool(const lower_t&)>;

class cell_index {
 public:
  using iterator = std::vector<cell_entry>::const_iterator;

  // False for an empty reference; otherwise appends the object at its cell and bumps.
  bool add(std::shared_ptr<lower_t> object);
  // Removes every entry of the object with this id, keeping the order; the number removed.
  std::size_t erase_id(std::int32_t id);
  // The owner calls this after every move of an object (skips 0 when it wraps).
  void bump();
  // Re-keys and sorts the entries when the generation moved since the last refresh.
  void refresh();
  // The run of entries of one cell (no refresh).
  std::pair<iterator, iterator> equal_range(std::int32_t cell) const;

  bool find_range(const h_rect_t<int>& rect);
  bool find_at(std::int32_t cell, const lower_predicate& holds);
  bool find_in_rect(const h_rect_t<int>& rect, const lower_predicate& holds);
  void collect_in_rect(const h_rect_t<int>& rect, lower_list& out);
  void collect_at(std::span<const std::int32_t> cells, lower_list& out);
  lower_list objects_at_cell(std::int32_t cell);
  // Each object once, in no particular order.
  lower_list distinct_in_rect(const h_rect_t<int>& rect);
  lower_list distinct_at(std::span<const std::int32_t> cells);
  lower_list select_in_rect(const h_rect_t<int>& rect, const lower_predicate& holds);
  bool any_in_rect(const h_rect_t<int>& rect, const lower_predicate& holds);
  bool any_at_cells(std::span<const std::int32_t> cells, const lower_predicate& holds);

  const std::vector<cell_entry>& entries() const { return entries_; }
  std::uint32_t generation() const { return generation_; }

 private:
  // Call `visit` for every object of the cell, or of the rectangle's cells in row order, until
  // it returns true.
  template <class Visit>
  bool visit_cell(std::int32_t cell, Visit&& visit) const;
  template <class Visit>
  bool visit_rect(const h_rect_t<int>& rect, Visit&& visit) const;

  std::vector<cell_entry> entries_;
  std::uint32_t built_generation_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace tovrane::battle::unit
