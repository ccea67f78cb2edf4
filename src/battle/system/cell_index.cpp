// The cell index of floor objects: lazy re-keying and sorting, and the queries by cell, by a
// list of cells and by rectangle.
#include "battle/system/cell_index.h"

#include <algorithm>
#include <utility>

#include "battle/stratum/grid.h"

namespace tovrane::battle::unit {
namespace {

// Cast to unsigned, -1 becomes 4294967295. The sort and both bisections share this order; a signed
// comparison in one of them would search entries that are not sorted for it.
bool cell_less(std::int32_t a, std::int32_t b) { return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b); }

// Grids up to this many cells get the table of first entries (4 MiB at most).
constexpr std::int64_t max_start_cells = 1 << 20;

bool one_cell(const h_rect_t<int>& rect) {
  // Right and bottom are exclusive, so left 3 and right 4 is one column. Widening before
  // subtracting keeps extreme edges from overflowing int.
  return std::int64_t{rect.right} - rect.left == 1 && std::int64_t{rect.bottom} - rect.top == 1;
}

std::size_t rect_area(const h_rect_t<int>& rect) {
  // An inverted side counts as 0; a negative product would turn into a huge size in the cast.
  const std::int64_t width = std::max<std::int64_t>(0, std::int64_t{rect.right} - rect.left);
  const std::int64_t height = std::max<std::int64_t>(0, std::int64_t{rect.bottom} - rect.top);
  return static_cast<std::size_t>(width * height);
}

// Sorted by identity, each object once.
void make_distinct(lower_list& objects) {
  std::sort(objects.begin(), objects.end(), std::owner_less<>{});
  // `unique` drops only neighbours, so it relies on the sort having brought equal pointers
  // together.
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
}

}  // namespace

bool cell_index::add(std::shared_ptr<lower_t> object) {
  if (!object) return false;
  // The cell is read before the pointer is moved into the entry.
  const std::int32_t cell = indexed_cell(*object);
  entries_.push_back({cell, std::move(object)});
  // The entry was appended out of order; the bump makes the next refresh sort it in.
  bump();
  return true;
}

std::size_t cell_index::erase_id(std::int32_t id) {
  const std::size_t removed =
      std::erase_if(entries_, [id](const cell_entry& entry) { return indexed_id(*entry.object) == id; });
  if (removed != 0) starts_valid_ = false;  // the order holds, the positions moved
  return removed;
}

void cell_index::bump() {
  // After 0xFFFFFFFF comes 1, because 0 is what `built_generation_` starts with, before a sort has
  // been done.
  if (++generation_ == 0) generation_ = 1;
}

void cell_index::refresh() {
  if (built_generation_ == generation_) {
    // With the generation unchanged the order still holds, so after `erase_id` only the table is
    // rebuilt and the sort is skipped.
    if (!starts_valid_) build_starts();
    return;
  }
  built_generation_ = generation_;
  // An entry keeps its old cell until this point, so an object moved without a bump is still found
  // where it stood.
  for (cell_entry& entry : entries_) entry.cell = indexed_cell(*entry.object);
  // Stable: the objects of one cell keep the order they were added in (a restore rebuilds it).
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const cell_entry& a, const cell_entry& b) { return cell_less(a.cell, b.cell); });
  build_starts();
}

void cell_index::build_starts() {
  // Valid here means no rebuild is due, even when the table is left empty below; the size checks
  // in `run_of` and `row_run` then turn the empty table away.
  starts_valid_ = true;
  const std::int64_t cells = std::int64_t{std::max(0, stratum::grid_width)} * std::max(0, stratum::grid_height);
  if (cells > max_start_cells) {
    starts_.clear();
    return;
  }
  // The extra slot holds the end of the last cell's run.
  starts_.resize(static_cast<std::size_t>(cells) + 1);
  std::size_t at = 0;
  // One pass over both, as `at` never goes back. Entries with cells 0, 2, 2, -1 on a grid of four
  // cells give 0, 1, 1, 3, 3: cell 2 has entries [1, 3), cell 1 has none, and the -1 entry stays
  // behind the table's last position.
  for (std::size_t c = 0; c < starts_.size(); ++c) {
    while (at < entries_.size() && static_cast<std::uint32_t>(entries_[at].cell) < c) ++at;
    starts_[c] = static_cast<std::uint32_t>(at);
  }
}

std::pair<cell_index::iterator, cell_index::iterator> cell_index::equal_range(std::int32_t cell) {
  refresh();
  return run_of(cell);
}

std::pair<cell_index::iterator, cell_index::iterator> cell_index::run_of(std::int32_t cell) const {
  const auto key = static_cast<std::uint32_t>(cell);
  // The key is widened before adding 1, so that with a 64-bit size -1 does not wrap to 0 but fails
  // the size check and goes to the bisections. The last test keeps the iterators within the
  // entries.
  if (starts_valid_ && std::size_t{key} + 1 < starts_.size() && starts_[key + 1] <= entries_.size()) {
    return {entries_.begin() + starts_[key], entries_.begin() + starts_[key + 1]};
  }
  const auto first = std::partition_point(entries_.begin(), entries_.end(),
                                          [cell](const cell_entry& entry) { return cell_less(entry.cell, cell); });
  // A cell without entries gives an empty run at the place where it would stand.
  if (first == entries_.end() || first->cell != cell) return {first, first};
  const auto last = std::partition_point(first, entries_.end(),
                                         [cell](const cell_entry& entry) { return !cell_less(cell, entry.cell); });
  return {first, last};
}

template <class Visit>
bool cell_index::visit_run(std::size_t first, std::size_t last, bool distinct, Visit& visit) const {
  // By position and with the object held: a callback may change the index under the walk.
  for (std::size_t i = first; i < last && i < entries_.size(); ++i) {
    const std::shared_ptr<lower_t> object = entries_[i].object;
    // An object has one cell, so within a run it repeats only when it was added twice.
    bool repeated = false;
    // Looking back within the run is enough: other rows hold other cells, and `visit_rect` itself
    // keeps the shared outside cell from being walked twice.
    for (std::size_t j = first; distinct && j < i && !repeated; ++j) repeated = entries_[j].object == object;
    if (!repeated && visit(object)) return true;
  }
  return false;
}

template <class Visit>
bool cell_index::visit_cell(std::int32_t cell, Visit&& visit) const {
  const auto [first, last] = run_of(cell);
  return visit_run(first - entries_.begin(), last - entries_.begin(), false, visit);
}

bool cell_index::row_run(std::int64_t z, std::int64_t left, std::int64_t right, std::size_t& first,
                         std::size_t& last) const {
  // A row reaching past the grid is refused because cells are numbered row after row: at width 10,
  // row 2 with right 12 would take in cells 30 and 31 of row 3.
  if (!starts_valid_ || z < 0 || z >= stratum::grid_height || left < 0 || right > stratum::grid_width) return false;
  const std::int64_t row = z * stratum::grid_width;
  if (static_cast<std::uint64_t>(row + right) >= starts_.size()) return false;
  first = starts_[static_cast<std::size_t>(row + left)];
  // At width 10, row 2 with columns [3, 6) reads slots 23 and 26, so one run covers three cells.
  last = starts_[static_cast<std::size_t>(row + right)];
  return last <= entries_.size();
}

template <class Visit>
bool cell_index::visit_rect(const h_rect_t<int>& rect, bool distinct, Visit&& visit) const {
  if (rect.left >= rect.right || rect.top >= rect.bottom) return false;
  bool outside_seen = false;
  for (std::int64_t z = rect.top; z < rect.bottom; ++z) {
    // A row inside the grid is one run of the sorted entries, in cell order.
    std::size_t first = 0;
    std::size_t last = 0;
    if (row_run(z, rect.left, rect.right, first, last)) {
      if (visit_run(first, last, distinct, visit)) return true;
      continue;
    }
    for (std::int64_t x = rect.left; x < rect.right; ++x) {
      const std::int32_t cell = stratum::grid_index({static_cast<int>(x), static_cast<int>(z)});
      // Cells that map to `grid_no_none` share one run. A distinct walk takes it only the first
      // time; a plain walk repeats its objects for each such cell.
      if (distinct && cell == stratum::grid_no_none && std::exchange(outside_seen, true)) continue;
      const auto [from, to] = run_of(cell);
      if (visit_run(from - entries_.begin(), to - entries_.begin(), distinct, visit)) return true;
    }
  }
  return false;
}

bool cell_index::find_range(const h_rect_t<int>& rect) {
  refresh();
  return visit_rect(rect, false, [](const std::shared_ptr<lower_t>&) { return true; });
}

bool cell_index::find_at(std::int32_t cell, const lower_predicate& holds) {
  refresh();
  return visit_cell(cell, [&](const std::shared_ptr<lower_t>& object) { return holds(*object); });
}

bool cell_index::find_in_rect(const h_rect_t<int>& rect, const lower_predicate& holds) {
  refresh();
  // An object may be asked about more than once here, which does not change a yes or no answer;
  // `any_in_rect` skips the repeats.
  return visit_rect(rect, false, [&](const std::shared_ptr<lower_t>& object) { return holds(*object); });
}

void cell_index::collect_in_rect(const h_rect_t<int>& rect, lower_list& out) {
  refresh();
  visit_rect(rect, false, [&](const std::shared_ptr<lower_t>& object) {
    out.push_back(object);
    // False keeps the walk going, so the whole rectangle is collected.
    return false;
  });
}

void cell_index::collect_at(std::span<const std::int32_t> cells, lower_list& out) {
  refresh();
  for (const std::int32_t cell : cells) {
    const auto [first, last] = run_of(cell);
    // Appends to what `out` already holds; a cell listed twice adds its objects twice.
    for (auto at = first; at != last; ++at) out.push_back(at->object);
  }
}

lower_list cell_index::objects_at_cell(std::int32_t cell) {
  lower_list out;
  collect_at(std::span<const std::int32_t>(&cell, 1), out);
  return out;
}

lower_list cell_index::distinct_in_rect(const h_rect_t<int>& rect) {
  if (one_cell(rect)) return objects_at_cell(stratum::grid_index({rect.left, rect.top}));
  lower_list out;
  out.reserve(std::min(rect_area(rect), entries_.size()));  // never more than the index holds
  collect_in_rect(rect, out);
  make_distinct(out);
  return out;
}

lower_list cell_index::distinct_at(std::span<const std::int32_t> cells) {
  lower_list out;
  out.reserve(cells.size());
  collect_at(cells, out);
  make_distinct(out);
  return out;
}

lower_list cell_index::select_in_rect(const h_rect_t<int>& rect, const lower_predicate& holds) {
  lower_list out = distinct_in_rect(rect);
  // The predicate runs on a finished list that holds its own references, not during a walk of the
  // entries.
  std::erase_if(out, [&](const std::shared_ptr<lower_t>& object) { return !holds(*object); });
  return out;
}

bool cell_index::any_in_rect(const h_rect_t<int>& rect, const lower_predicate& holds) {
  if (one_cell(rect)) return find_at(stratum::grid_index({rect.left, rect.top}), holds);
  refresh();
  return visit_rect(rect, true, [&](const std::shared_ptr<lower_t>& object) { return holds(*object); });
}

bool cell_index::any_at_cells(std::span<const std::int32_t> cells, const lower_predicate& holds) {
  if (cells.size() == 1) return find_at(cells[0], holds);
  // Gathering first means the predicate sees an object once even when `cells` repeats a cell.
  const lower_list objects = distinct_at(cells);
  return std::any_of(objects.begin(), objects.end(), [&](const auto& object) { return holds(*object); });
}

}  // namespace tovrane::battle::unit
