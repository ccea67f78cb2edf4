// The cell index of floor objects: lazy re-keying and sorting, and the queries by cell, by a
// list of cells and by rectangle.
#include "battle/unit/cell_index.h"

#include <algorithm>

#include "battle/stratum/grid.h"

namespace tovrane::battle::unit {
namespace {

// Answers which floor objects stand on a cell, in a list of cells or in a rectangle, from one
// vector sorted by cell. Adding an object or bumping just moves the generation; the next query
// refreshes, taking every key anew from its object's position and sorting, then finds a cell's run
// by binary search. Rectangles are walked cell by cell through that same search. A moved object is
// still found at its old cell until the owner bumps.
std::int32_t cell_of(const lower_t& object) { return stratum::grid_index({object.x, object.z}); }

// The sort and both searches must share this order. As unsigned, -1 is 4294967295 and lands behind
// every real cell.
bool cell_less(std::int32_t a, std::int32_t b) { return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b); }

// Widened to 64 bits so that the difference of extreme int edges cannot overflow.
bool one_cell(const h_rect_t<int>& rect) {
  return std::int64_t{rect.right} - rect.left == 1 && std::int64_t{rect.bottom} - rect.top == 1;
}

std::size_t rect_area(const h_rect_t<int>& rect) {
  const std::int64_t width = std::max<std::int64_t>(0, std::int64_t{rect.right} - rect.left);
  // An inverted rectangle counts as empty: top 5 and bottom 3 give 0, not -2.
  const std::int64_t height = std::max<std::int64_t>(0, std::int64_t{rect.bottom} - rect.top);
  return static_cast<std::size_t>(width * height);
}

// Sorted by identity, each object once.
void make_distinct(lower_list& objects) {
  std::sort(objects.begin(), objects.end(), std::owner_less<>{});
  // Unique drops neighbours only, so the sort has to come first.
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
}

}  // namespace

bool cell_index::add(std::shared_ptr<lower_t> object) {
  if (!object) return false;
  const std::int32_t cell = cell_of(*object);
  // The cell was read beforehand because the move empties the pointer. The entry lands out of
  // order until the bump makes the next query sort.
  entries_.push_back({cell, std::move(object)});
  bump();
  return true;
}

std::size_t cell_index::erase_id(std::int32_t id) {
  // Removal leaves the rest sorted, so no bump is needed.
  return std::erase_if(entries_, [id](const cell_entry& entry) { return entry.object->id == id; });
}

void cell_index::bump() {
  // After 4294967295 comes 1; 0 stays the value of an index to which nothing was ever added.
  if (++generation_ == 0) generation_ = 1;
}

void cell_index::refresh() {
  if (built_generation_ == generation_) return;
  built_generation_ = generation_;
  for (cell_entry& entry : entries_) entry.cell = cell_of(*entry.object);
  std::sort(entries_.begin(), entries_.end(),
            [](const cell_entry& a, const cell_entry& b) { return cell_less(a.cell, b.cell); });
}

std::pair<cell_index::iterator, cell_index::iterator> cell_index::equal_range(std::int32_t cell) const {
  // Valid only while the entries are sorted. With keys 3, 7, 7, -1 and cell 7 the run is positions
  // 1 to 3, the end excluded.
  const auto first = std::partition_point(entries_.begin(), entries_.end(),
                                          [cell](const cell_entry& entry) { return cell_less(entry.cell, cell); });
  if (first == entries_.end() || first->cell != cell) return {first, first};
  const auto last = std::partition_point(first, entries_.end(),
                                         [cell](const cell_entry& entry) { return !cell_less(cell, entry.cell); });
  return {first, last};
}

template <class Visit>
bool cell_index::visit_cell(std::int32_t cell, Visit&& visit) const {
  // By position and with the object held: a callback may change the index under the walk.
  const auto [first, last] = equal_range(cell);
  const auto begin = entries_.begin();
  // The end is fixed before the first callback, while the size is read again at each step in case
  // a callback removed entries.
  for (std::size_t i = first - begin, end = last - begin; i < end && i < entries_.size(); ++i) {
    const std::shared_ptr<lower_t> object = entries_[i].object;
    if (visit(object)) return true;
  }
  return false;
}

template <class Visit>
bool cell_index::visit_rect(const h_rect_t<int>& rect, Visit&& visit) const {
  for (std::int64_t z = rect.top; z < rect.bottom; ++z) {
    for (std::int64_t x = rect.left; x < rect.right; ++x) {
      // Positions outside the grid share the key -1, so a rectangle covering several of them
      // visits the objects there once for each.
      if (visit_cell(stratum::grid_index({static_cast<int>(x), static_cast<int>(z)}), visit)) return true;
    }
  }
  return false;
}

bool cell_index::find_range(const h_rect_t<int>& rect) {
  refresh();
  // The visitor accepts the first object it gets, so the answer is whether the rectangle holds one
  // at all.
  return visit_rect(rect, [](const std::shared_ptr<lower_t>&) { return true; });
}

bool cell_index::find_at(std::int32_t cell, const lower_predicate& holds) {
  refresh();
  return visit_cell(cell, [&](const std::shared_ptr<lower_t>& object) { return holds(*object); });
}

bool cell_index::find_in_rect(const h_rect_t<int>& rect, const lower_predicate& holds) {
  refresh();
  return visit_rect(rect, [&](const std::shared_ptr<lower_t>& object) { return holds(*object); });
}

void cell_index::collect_in_rect(const h_rect_t<int>& rect, lower_list& out) {
  refresh();
  visit_rect(rect, [&](const std::shared_ptr<lower_t>& object) {
    out.push_back(object);
    // False keeps the walk going to the last cell.
    return false;
  });
}

void cell_index::collect_at(std::span<const std::int32_t> cells, lower_list& out) {
  refresh();
  for (const std::int32_t cell : cells) {
    // A cell listed twice appends its objects twice, which distinct_at then removes.
    const auto [first, last] = equal_range(cell);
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
  std::erase_if(out, [&](const std::shared_ptr<lower_t>& object) { return !holds(*object); });
  return out;
}

bool cell_index::any_in_rect(const h_rect_t<int>& rect, const lower_predicate& holds) {
  if (one_cell(rect)) return find_at(stratum::grid_index({rect.left, rect.top}), holds);
  // Gathers first and tests afterwards: unlike find_in_rect, the predicate runs once per object
  // and outside the walk over the entries.
  const lower_list objects = distinct_in_rect(rect);
  return std::any_of(objects.begin(), objects.end(), [&](const auto& object) { return holds(*object); });
}

bool cell_index::any_at_cells(std::span<const std::int32_t> cells, const lower_predicate& holds) {
  if (cells.size() == 1) return find_at(cells[0], holds);
  const lower_list objects = distinct_at(cells);
  return std::any_of(objects.begin(), objects.end(), [&](const auto& object) { return holds(*object); });
}

}  // namespace tovrane::battle::unit
