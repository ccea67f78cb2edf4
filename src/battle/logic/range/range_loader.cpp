// Reading "btRange" into the range map and resolving its borrowing entries.
#include "battle/logic/range/range_loader.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "battle/logic/registry/saved_values.h"
#include "tlib/sys/log.h"

namespace tovrane::battle::logic {
namespace {

// Turns the bytes of the range data into a map from id and size to flags and offsets. Reading
// sorts the entries in two: arrays go straight into the table, while objects that borrow another
// range wait in the pending map. Once the whole document is read, resolve() fills the borrowers
// from their targets, one borrower possibly serving the next, and the finished table is taken out.
// Borrowers share offset objects through a cache keyed by target and option, so a shape is not
// copied for each of them.
constexpr std::int32_t unreadable_cell = INT32_MIN;
constexpr std::uint32_t own_flag_bits = 0x000000FDu;  // the low byte without bit 1
constexpr std::uint32_t option_drop_own_cells = 1u, option_sets_mark = 2u;

const value_node* loader_member(const value_members& members, std::string_view name) {
  // The first member with the name wins. Keys are compared by their full length, not up to a
  // terminating zero.
  for (const value_member& member : members) {
    if (member.key.empty()) continue;
    if (std::string_view(member.key.c_str(), static_cast<std::size_t>(member.key.length())) == name) {
      return &member.value;
    }
  }
  return nullptr;
}

std::int32_t member_int_or(const value_members& members, std::string_view name, std::int32_t fallback) {
  const value_node* value = loader_member(members, name);
  return value != nullptr ? value_get_int_or(*value, fallback) : fallback;
}

std::int32_t key_number(const basic_string_t<char>& key) {
  return key.empty() ? 0 : range_name_number(key.c_str());
}

// The pairs of a cell list; a list that is not an array gives none, a trailing odd element is
// left out, and a list beyond `max_shape_pairs` pairs is cut with one log line.
offset_list read_shape_cells(const value_node& list, const range_key_t& key) {
  offset_list cells;
  const value_array* elements = list.array();
  if (elements == nullptr) return cells;
  std::size_t pairs = elements->size() / 2;
  if (pairs > max_shape_pairs) {
    // The count is capped at the largest unsigned 32-bit value because the log format prints it as
    // such.
    LogPrintfA("btRange: range %d size %d lists %u cells; the first %u are kept", key.id, key.size,
               static_cast<unsigned>(std::min<std::size_t>(pairs, UINT32_MAX)), static_cast<unsigned>(max_shape_pairs));
    pairs = max_shape_pairs;
  }
  cells.reserve(pairs);
  for (std::size_t i = 0; i < pairs; ++i) {
    // A coordinate that cannot be read takes the marker value instead of being left out, so the
    // pairs after it do not shift.
    cells.push_back({value_get_int_or((*elements)[2 * i], unreadable_cell),
                     value_get_int_or((*elements)[2 * i + 1], unreadable_cell)});
  }
  return cells;
}

offset_list without_square(const offset_list& list, std::int32_t size) {
  offset_list kept;
  kept.reserve(list.size());
  for (const range_offset& offset : list) {
    // For size 2 this drops (0, 0), (1, 0), (0, 1) and (1, 1) and keeps (2, 0) and (-1, 0). A size
    // of 0 or less drops nothing.
    const bool inside = offset.x >= 0 && offset.x < size && offset.y >= 0 && offset.y < size;
    if (!inside) kept.push_back(offset);
  }
  return kept;
}

}  // namespace

// Reads leading blanks, one sign and then digits, stopping at the first other character: "12ab"
// gives 12 and "ab" gives 0.
std::int32_t range_name_number(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::uint64_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(*text - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    if (magnitude > UINT32_MAX) return 0;
  }
  if (negative && magnitude > 0x80000000u) return 0;
  // Values above the signed range wrap: "4294967295" gives -1. A negative number is formed by
  // unsigned subtraction, which also covers -2147483648.
  const std::uint32_t bits = negative ? 0u - static_cast<std::uint32_t>(magnitude) : static_cast<std::uint32_t>(magnitude);
  return static_cast<std::int32_t>(bits);
}

rangeinf_t& range_loader_t::range_table_entry(const range_key_t& key) {
  // An existing entry is returned untouched, so a key read twice updates the same record; only a
  // new one gets its id and size from the key.
  const auto [at, made] = table_.try_emplace(key);
  if (made) {
    at->second.range_id = key.id;
    at->second.size = key.size;
  }
  return at->second;
}

pending_reference_t& range_loader_t::pending_reference(const range_key_t& key) { return pending_[key]; }

derived_options& range_loader_t::derived_cache(std::int32_t id, std::int32_t volume) { return derived_[{id, volume}]; }

derived_record_t& range_loader_t::derived_cache_entry(derived_options& inner, std::uint32_t option) {
  return inner[option];
}

void range_loader_t::read_document(const value_node& root) {
  const value_members* ranges = root.members();
  if (ranges == nullptr) return;
  for (const value_member& range : *ranges) read_range(key_number(range.key), range.value);
}

void range_loader_t::read_range(std::int32_t id, const value_node& sizes) {
  const value_members* members = sizes.members();
  if (members == nullptr) return;
  for (const value_member& member : *members) {
    const range_key_t key{id, key_number(member.key)};
    // An array is a shape of its own and an object borrows one; a value of any other type is
    // ignored. In a borrowing object, `volume` is the size part of the target's key and defaults
    // to 1.
    if (member.value.is_array()) {
      read_shape(key, member.value);
    } else if (const value_members* borrowing = member.value.members()) {
      pending_reference_t& reference = pending_reference(key);
      reference.id = member_int_or(*borrowing, "id", 0);
      reference.volume = member_int_or(*borrowing, "volume", 1);
      reference.option = member_int_or(*borrowing, "option", 0);
    }
  }
}

void range_loader_t::read_shape(const range_key_t& key, const value_node& shape) {
  // The caller must have checked that the shape is an array, since the pointer is used without a
  // test.
  const value_array& elements = *shape.array();
  std::shared_ptr<rangeinf_t::offsets_t> offsets;
  // Element 0 holds the flags. With three or more elements, the next two become facing lists 0 and
  // 1; with exactly two, one list serves both modes; with fewer, the lists stay as make_offsets
  // leaves them.
  if (elements.size() >= 3) {
    offsets = make_offsets(true);
    (*offsets->by_facing)[0] = read_shape_cells(elements[1], key);
    (*offsets->by_facing)[1] = read_shape_cells(elements[2], key);
  } else {
    offsets = make_offsets(false);
    if (elements.size() == 2) offsets->lists[0] = read_shape_cells(elements[1], key);
    offsets->lists[1] = offsets->lists[0];
  }
  rangeinf_t& entry = range_table_entry(key);
  entry.flags = elements.empty() ? 0u : static_cast<std::uint32_t>(value_get_int_or(elements[0], 0));
  entry.offsets = std::move(offsets);
  entry.ray_offsets.reset();
}

void range_loader_t::resolve_reference(const range_key_t& key, const pending_reference_t& reference) {
  // The target must already be in the table, because at() throws otherwise; resolve() calls this
  // only once that holds.
  const rangeinf_t& target = table_.at({reference.id, reference.volume});
  const auto option = static_cast<std::uint32_t>(reference.option);
  derived_options& inner = derived_cache(reference.id, reference.volume);
  derived_record_t& cached = derived_cache_entry(inner, option & 0xFFu);
  // The first borrower with a given target and low option byte fixes the cached offsets and flags;
  // later ones reuse them.
  if (!cached.offsets) {
    const std::shared_ptr<rangeinf_t::offsets_t> source = target.offsets ? target.offsets : make_offsets(false);
    if ((option & option_drop_own_cells) == 0) {
      cached.offsets = source;
    } else {
      // The cut-down shape depends on bit 0 alone: options that differ elsewhere share it, so a
      // file cannot multiply one large shape by naming many options.
      for (const auto& [other, record] : inner) {
        // The record just made for this option is in `inner` as well, but it has no offsets yet
        // and is skipped.
        if ((other & option_drop_own_cells) != 0 && record.offsets) cached.offsets = record.offsets;
      }
      // The square removed has the target's size, not the borrower's.
      if (!cached.offsets) cached.offsets = without_own_cells(*source, reference.option, target.size);
    }
    cached.flags = target.flags | ((option & option_sets_mark) != 0 ? range_flags::option_mark : 0u);
  }
  rangeinf_t& entry = range_table_entry(key);
  // An entry keeps its own low-byte flags except bit 1 and takes the rest from the cache: own
  // flags 0x3 with cached 0x202 give 0x203.
  entry.flags = (entry.flags & own_flag_bits) | (cached.flags & ~own_flag_bits);
  entry.offsets = cached.offsets;
  entry.ray_offsets.reset();
}

std::size_t range_loader_t::resolve() {
  // The references that can resolve in the present pass (in key order) and in the next, and
  // the others by the key they wait for. A resolved key wakes its waiters: those after it in
  // key order still resolve in this pass, the others in the next, as a pass over the whole
  // pending map in key order would have it.
  std::set<range_key_t, range_key_less> present, next;
  std::multimap<range_key_t, range_key_t, range_key_less> waiting;
  for (const auto& [key, reference] : pending_) {
    const range_key_t target{reference.id, reference.volume};
    if (table_.contains(target)) {
      present.insert(key);
    } else {
      waiting.emplace(target, key);
    }
  }
  std::size_t passes = 0;
  while (!present.empty()) {
    ++passes;
    // Suppose a, b and c are in key order and both a and c wait for b. Resolving b puts c into the
    // present pass and a into the next, so two passes are counted.
    while (!present.empty()) {
      const range_key_t key = *present.begin();
      present.erase(present.begin());
      const auto at = pending_.find(key);
      resolve_reference(key, at->second);
      // Each key leaves the pending map once resolved, so the loops end. References in a closed
      // circle, or to a key that never appears, are never woken and gain no entry from here.
      pending_.erase(at);
      const auto [first, last] = waiting.equal_range(key);
      for (auto waiter = first; waiter != last; ++waiter) {
        (range_key_less{}(key, waiter->second) ? present : next).insert(waiter->second);
      }
      waiting.erase(first, last);
    }
    present = std::move(next);
    // A moved-from set has unspecified contents, so it is cleared before the next pass fills it.
    next.clear();
  }
  return passes;
}

std::shared_ptr<rangeinf_t::offsets_t> without_own_cells(const rangeinf_t::offsets_t& offsets, std::int32_t option,
                                                         std::int32_t size) {
  auto copy = make_offsets(offsets.by_facing != nullptr);
  const bool drop = (static_cast<std::uint32_t>(option) & option_drop_own_cells) != 0;
  const auto copied = [drop, size](const offset_list& list) { return drop ? without_square(list, size) : list; };
  // The copy has facing lists only when the source does; the two mode lists are copied in either
  // case.
  if (offsets.by_facing) {
    for (std::size_t facing = 0; facing < 8; ++facing) (*copy->by_facing)[facing] = copied((*offsets.by_facing)[facing]);
  }
  for (std::size_t mode = 0; mode < 2; ++mode) copy->lists[mode] = copied(offsets.lists[mode]);
  copy->derived_size = offsets.derived_size;
  return copy;
}

range_map read_range_map(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  const std::uint8_t* cursor = bytes.data();
  const value_node root = parse_value(cursor, bytes.data() + bytes.size(), false, object_form::ordered);
  range_loader_t loader;
  loader.read_document(root);
  // Resolving must wait until the whole document is read, since a range may borrow from one listed
  // after it.
  loader.resolve();
  return loader.take_table();
}

}  // namespace tovrane::battle::logic
