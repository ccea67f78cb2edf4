// Item records: making, identification, appends and the comparisons.
#include "data/item/record/item_record.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace tovrane::data {
namespace {

// Creates item records, resolves their identification state and compares them. Identification has
// two sources: the item's own flag bits decide when either is set, and otherwise the master's flag
// does. The comparisons normalise this first, so an item that relies on its master matches one
// carrying the same state explicitly. item_compare is the loosest test, item_equal adds the
// remaining fields to it, and item_less orders by the fields item_equal looks at.
std::uint8_t MasterFlags(const item_t& item) { return item.info ? item.info->item_flags() : 0; }

// The append slots the item has: two when its master says so, else one.
int SlotCount(const item_t& item) { return (MasterFlags(item) & master_two_slots) ? 2 : 1; }

// -1, 0, 1 for rot values; NaN sorts after every number and equals NaN, so the order is total.
int CompareRot(float a, float b) {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  // Plain `<` is false both ways for NaN, which would make it equal to every number and break the
  // ordering in item_less.
  if (a_nan || b_nan) return a_nan == b_nan ? 0 : (a_nan ? 1 : -1);
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// The record is reset first, so nothing of its former contents survives. Mode 1 marks it
// unidentified, 2 and above identified, and lower modes leave both bits clear so that the master's
// flag decides. Without a master the result is an empty record with stack 1.
void make_item_record(item_t& item, const info::unitinf_t* const master, const std::int32_t mode) {
  item = {};
  if (!master) {
    item.set_stack(1);
    return;
  }
  item.id = master->id();
  item.info = master;
  item.flags = is_equipment_type(master->type()) ? item_equipment : 0;
  if (item.id != 0) {
    if (mode == 1) item.flags |= item_unidentified;
    if (mode >= 2) item.flags = item_identified | (item.flags & item_equipment);
  }
  if (!item.is_equipment()) item.set_stack(1);
}

bool item_is_identified(const item_t& item) {
  if (item.id == 0) return false;
  // If both bits are set, identified wins.
  if (item.flags & (item_unidentified | item_identified)) return (item.flags & item_identified) != 0;
  return (MasterFlags(item) & master_identified) != 0;
}

// Slots beyond the item's slot count are not looked at, whatever they hold.
bool item_has_append(const item_t& item, const std::int32_t kind) {
  if (!item.is_equipment()) return false;
  for (int slot = 0; slot < SlotCount(item); ++slot) {
    if (item.append(slot) == kind) return true;
  }
  return false;
}

std::int32_t item_append_count(const item_t& item) {
  if (!item.is_equipment()) return 0;
  std::int32_t count = 0;
  for (int slot = 0; slot < SlotCount(item); ++slot) count += item.append(slot) > 0 ? 1 : 0;
  return count;
}

// The extra append takes no slot, so an item with two filled slots can reach 3.
std::int32_t item_append_count_with_extra(const item_t& item) {
  const bool extra = item.is_equipment() && (item.flags & item_extra_append);
  return item_append_count(item) + (extra ? 1 : 0);
}

std::int32_t item_fixed_value(const item_t& item) {
  if (item.info && is_stack_type(item.info->type()) && info::item_subkind(*item.info) != 0) {
    return item.info->item_value();
  }
  // The lowest 32-bit value means that the item has no fixed value; 0 could not serve, being a
  // possible item value.
  return std::numeric_limits<std::int32_t>::min();
}

std::int32_t item_stack_limit(const info::unitinf_t* const master) {
  return master ? std::max(master->class_or_stack(), 1) : 1;
}

// Gives an item with neither identification bit the one its master implies; the other flags pass
// through unchanged.
std::uint32_t normalized_item_flags(const item_t& item) {
  if (item.flags & (item_unidentified | item_identified)) return item.flags;
  return item.flags | ((MasterFlags(item) & master_identified) ? item_identified : item_unidentified);
}

bool item_compare(const item_t& a, const item_t& b) {
  if (a.id != b.id) return false;
  const std::uint32_t fa = normalized_item_flags(a);
  const std::uint32_t fb = normalized_item_flags(b);
  // Flags from bit 8 upwards must all match, but in the low byte just the compared bits count.
  // Owner, stack and rot are left to item_equal.
  if ((fa & item_compared_bits) != (fb & item_compared_bits) || (fa >> 8) != (fb >> 8)) return false;
  if (!a.is_equipment()) return true;
  return a.level() == b.level() && a.append(0) == b.append(0) && a.append(1) == b.append(1);
}

bool item_equal(const item_t& a, const item_t& b) {
  if (!item_compare(a, b)) return false;
  if (a.is_equipment()) return a.owner() == b.owner();
  return a.stack() == b.stack() && CompareRot(a.rot(), b.rot()) == 0;
}

bool item_less(const item_t& a, const item_t& b) {
  if (a.id != b.id) return a.id < b.id;
  const auto key = [](const item_t& item) {
    const std::uint32_t flags = normalized_item_flags(item);
    // Builds one number from the same flag bits that item_compare tests, so both agree on which
    // flags differ.
    return (flags & ~0xFFu) | (flags & item_compared_bits);
  };
  if (key(a) != key(b)) return key(a) < key(b);
  if (!a.is_equipment()) {
    if (a.stack() != b.stack()) return a.stack() < b.stack();
    return CompareRot(a.rot(), b.rot()) < 0;
  }
  // The tuple compares left to right: level decides first, then the two appends, and the owner
  // breaks the remaining ties.
  return std::tuple(a.level(), a.append(0), a.append(1), a.owner()) <
         std::tuple(b.level(), b.append(0), b.append(1), b.owner());
}

}  // namespace tovrane::data
