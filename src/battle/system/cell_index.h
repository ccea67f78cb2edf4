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

namespace tovrane::battle::unit {

class lower_t;

// The cell a floor object stands on (its grid index) and its id, as the index keys and finds
// it. The index sits below the objects it holds, so these are calls up into the units: plain
// functions defined with the floor objects (unit/lower.cpp).
std::int32_t indexed_cell(const lower_t& object);
std::int32_t indexed_id(const lower_t& object);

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
  // Sets the generation as a restored battle had it (and tests near the wrap).
  void set_generation(std::uint32_t generation) { generation_ = generation; }
  // Re-keys and sorts the entries when the generation moved since the last refresh.
  void refresh();
  // The run of entries of one cell, after a refresh like every query.
  std::pair<iterator, iterator> equal_range(std::int32_t cell);

  bool find_range(const h_rect_t<int>& rect);
  bool find_at(std::int32_t cell, const lower_predicate& holds);
  bool find_in_rect(const h_rect_t<int>& rect, const lower_predicate& holds);
  void collect_in_rect(const h_rect_t<int>& rect, lower_list& out);
  void collect_at(std::span<const std::int32_t> cells, lower_list& out);
  lower_list objects_at_cell(std::int32_t cell);
  // Each object once, in no particular order (the distinct forms sort by identity; `any_in_rect`
  // walks the rectangle and skips repeats, so it allocates nothing).
  lower_list distinct_in_rect(const h_rect_t<int>& rect);
  lower_list distinct_at(std::span<const std::int32_t> cells);
  lower_list select_in_rect(const h_rect_t<int>& rect, const lower_predicate& holds);
  bool any_in_rect(const h_rect_t<int>& rect, const lower_predicate& holds);
  bool any_at_cells(std::span<const std::int32_t> cells, const lower_predicate& holds);

  const std::vector<cell_entry>& entries() const { return entries_; }
  std::uint32_t generation() const { return generation_; }

 private:
  // Call `visit` for every object of a run of entries, of the cell, or of the rectangle's cells
  // in row order, until it returns true; `distinct` skips repeated objects.
  template <class Visit>
  bool visit_run(std::size_t first, std::size_t last, bool distinct, Visit& visit) const;
  template <class Visit>
  bool visit_cell(std::int32_t cell, Visit&& visit) const;
  template <class Visit>
  bool visit_rect(const h_rect_t<int>& rect, bool distinct, Visit&& visit) const;
  // The run of entries of one cell as the entries stand (the table when it is exact, else the
  // bisections).
  std::pair<iterator, iterator> run_of(std::int32_t cell) const;
  // The entries of cells [left, right) of row z when the row lies inside the table.
  bool row_run(std::int64_t z, std::int64_t left, std::int64_t right, std::size_t& first, std::size_t& last) const;
  // The first entry of every cell of the grid the entries were keyed for, and the end.
  void build_starts();

  std::vector<cell_entry> entries_;
  // starts_[c] is the first entry whose cell is not below c; empty when the grid is too large.
  // It turns `equal_range` into two loads; a cell past it falls back to the bisections.
  std::vector<std::uint32_t> starts_;
  bool starts_valid_ = true;
  std::uint32_t built_generation_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace tovrane::battle::unit
