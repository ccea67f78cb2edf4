// Facing shapes, the ray-only copy and the facing union of a range entry.
#include "battle/logic/range/range_offsets.h"

#include <cstdlib>
#include <utility>

namespace tovrane::battle::logic {
namespace {

// Offsets come from outside data: arithmetic on them wraps as 32-bit values, never overflows.
std::int32_t wrap_offset(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

bool on_a_ray(const range_offset& offset) {
  const std::int64_t dx = offset.x, dy = offset.y;
  return dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy);
}

offset_list rays_only(const offset_list& list) {
  offset_list kept;
  for (const range_offset& offset : list) {
    if (on_a_ray(offset)) kept.push_back(offset);
  }
  return kept;
}

// Facing `facing` (2-7) of a shape given for facing 0 (even facings) or 1 (odd ones).
offset_list derive_facing(const offset_list& source, std::int32_t facing, std::int32_t size, bool mirrored) {
  offset_list derived;
  derived.reserve(source.size());
  const std::int64_t last = std::int64_t{size} - 1;
  if (mirrored && facing % 2 == 1) {
    const bool flip_y = facing == 3 || facing == 5, flip_x = facing == 5 || facing == 7;
    for (const range_offset& o : source) {
      derived.push_back({flip_x ? wrap_offset(last - o.x) : o.x, flip_y ? wrap_offset(last - o.y) : o.y});
    }
    return derived;
  }
  const std::int32_t quarter_turns = facing / 2;
  const std::int64_t shift = size > 1 ? last : 0;
  for (const range_offset& o : source) {
    const std::int64_t x = o.x, y = o.y;
    switch (quarter_turns) {
      case 1: derived.push_back({wrap_offset(-y + shift), wrap_offset(x)}); break;
      case 2: derived.push_back({wrap_offset(-x + shift), wrap_offset(-y + shift)}); break;
      case 3: derived.push_back({wrap_offset(y), wrap_offset(-x + shift)}); break;
      default: derived.push_back(o); break;
    }
  }
  return derived;
}

// The list of a facing of a per-facing shape: kept in the record when the record's derived
// facings are for this size (or none is derived yet), else made afresh into `scratch`.
const offset_list& facing_list(rangeinf_t::offsets_t& record, const rangeinf_t& entry, std::int32_t facing,
                               offset_list& scratch) {
  std::array<offset_list, 8>& lists = *record.by_facing;
  offset_list& kept = lists[static_cast<std::size_t>(facing)];
  if (facing < 2) return kept;
  const bool own_size = record.derived_size == 0 || record.derived_size == entry.size;
  if (own_size && !kept.empty()) return kept;
  const offset_list& source = lists[static_cast<std::size_t>(facing % 2)];
  if (source.empty()) return scratch;  // nothing to derive from
  offset_list derived = derive_facing(source, facing, entry.size, (entry.flags & range_flags::mirrored) != 0);
  if (!own_size) {
    scratch = std::move(derived);
    return scratch;
  }
  record.derived_size = entry.size;
  kept = std::move(derived);
  return kept;
}

void append_list(offset_list& out, const offset_list& list) {
  if (!is_nothing_mark(list)) out.insert(out.end(), list.begin(), list.end());
}

}  // namespace

rangeinf_t::offsets_t& ray_offsets_of(rangeinf_t& entry) {
  if (entry.ray_offsets) return *entry.ray_offsets;
  if (!entry.offsets) entry.offsets = make_offsets(false);
  rangeinf_t::offsets_t& source = *entry.offsets;
  if (!source.ray_copy) {
    // Only the given lists are copied: facings derived for the copy come from its own facings
    // 0 and 1, whatever the source had derived before.
    auto copy = make_offsets(source.by_facing != nullptr);
    if (source.by_facing) {
      for (std::size_t facing = 0; facing < 2; ++facing) (*copy->by_facing)[facing] = rays_only((*source.by_facing)[facing]);
    }
    copy->lists[1] = rays_only(source.lists[1]);
    if (copy->lists[1].empty() && !source.lists[1].empty()) copy->lists[1] = {nothing_offset};
    source.ray_copy = std::move(copy);
  }
  entry.ray_offsets = source.ray_copy;
  return *entry.ray_offsets;
}

void make_range_offsets(offset_list& out, rangeinf_t* entry, std::int32_t mode, std::int32_t facing) {
  if (entry == nullptr || (mode != 0 && mode != 1) || facing < 0 || facing > 8) return;
  if (mode == 0 && !entry->offsets) return;
  rangeinf_t::offsets_t& record = mode == 1 ? ray_offsets_of(*entry) : *entry->offsets;
  if (!record.by_facing) {
    append_list(out, record.lists[static_cast<std::size_t>(mode)]);
    return;
  }
  if (facing == 8) return;
  offset_list scratch;
  append_list(out, facing_list(record, *entry, facing, scratch));
}

offset_list all_facing_offsets(rangeinf_t* entry, std::int32_t mode) {
  if (entry == nullptr || (mode != 0 && mode != 1)) return {};
  if (mode == 0 && !entry->offsets) return {};
  rangeinf_t::offsets_t& record = mode == 1 ? ray_offsets_of(*entry) : *entry->offsets;
  // A per-facing union depends on the size its facings were derived for.
  const bool keep = !record.by_facing || record.derived_size == 0 || record.derived_size == entry->size;
  offset_list scratch;
  offset_list& list = keep ? record.lists[static_cast<std::size_t>(mode)] : scratch;
  if (list.empty()) {
    offset_list all;
    for (std::int32_t facing = 0; facing < 8; ++facing) make_range_offsets(all, entry, mode, facing);
    list = std::move(all);
  }
  if (list.empty()) {
    list = {nothing_offset};
  } else if (!is_nothing_mark(list)) {
    sort_distinct(list);
  }
  return is_nothing_mark(list) ? offset_list{} : list;
}

}  // namespace tovrane::battle::logic
