// Reading the range definitions "btRange": shape entries stored at once, borrowing entries kept
// as pending references and resolved in passes through a cache of borrowed shapes. The keyed
// containers of the loader and its record makers are here; the finished table is
// `range_table_t` (range_table.h).
//
// The document's root is an object whose member names are range ids in decimal; each member is
// an object whose member names are unit sizes in decimal. A size's value is a shape entry
// [flags, cells] or [flags, facing 0 cells, facing 1 cells] (cells: an array of dx, dy pairs), or
// a borrowing entry {"id", "volume", "option"}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "battle/logic/range/range_types.h"
#include "tlib/tagged/tagged_value.h"

namespace tovrane::battle::logic {

using range_map = std::map<range_key_t, rangeinf_t, range_key_less>;

// A borrowing entry: the entry (id, volume) whose shape it takes; "option" bit 0 leaves out the
// cells of the volume-by-volume square at the origin, bit 1 sets range flag bit 1.
struct pending_reference_t {
  std::int32_t id = 0;
  std::int32_t volume = 0;
  std::int32_t option = 0;
};
using pending_map = std::map<range_key_t, pending_reference_t, range_key_less>;

// A borrowed shape with the flags it brings, by (id, volume), then by the option's low byte.
struct derived_record_t {
  std::shared_ptr<rangeinf_t::offsets_t> offsets;
  std::uint32_t flags = 0;
};
using derived_options = std::map<std::uint32_t, derived_record_t>;
using derived_map = std::map<range_key_t, derived_options, range_key_less>;

// Cell lists longer than this are cut (with one log line): a shape never needs more.
inline constexpr std::size_t max_shape_pairs = 65536;

// A number of a member name, as a base-10 integer with optional white space and sign, read up to
// the first other character: 32-bit values (up to 4294967295, taken as its bit pattern); text
// that holds no number, or a number beyond 32 bits, gives 0.
std::int32_t range_name_number(const char* text);

class range_loader_t {
 public:
  // Stores the members of a document's root (an ordered member list; anything else is
  // skipped): shapes at once (replacing an entry of the same key), borrowings as pending.
  void read_document(const value_node& root);
  // Resolves the pending references pass by pass, in key order, while a pass resolves one; the
  // references that never resolve (missing targets, cycles) stay pending. Returns the number
  // of passes that resolved something. Each reference is visited once per pass it can resolve
  // in, never rescanned, so a long chain costs no more than its length.
  std::size_t resolve();

  // The entry of the key (made zero-filled, with its key, when absent).
  rangeinf_t& range_table_entry(const range_key_t& key);
  // The pending reference of the key (made zero-filled when absent).
  pending_reference_t& pending_reference(const range_key_t& key);
  derived_options& derived_cache(std::int32_t id, std::int32_t volume);
  static derived_record_t& derived_cache_entry(derived_options& inner, std::uint32_t option);

  const range_map& table() const { return table_; }
  const pending_map& pending() const { return pending_; }
  range_map take_table() { return std::move(table_); }

 private:
  void read_range(std::int32_t id, const value_node& sizes);
  void read_shape(const range_key_t& key, const value_node& shape);
  void resolve_reference(const range_key_t& key, const pending_reference_t& reference);

  range_map table_;
  pending_map pending_;
  derived_map derived_;
};

// A copy of the shape; with option bit 0, every offset inside the size-by-size square at the
// origin is left out of every list (nothing for a size below 1).
std::shared_ptr<rangeinf_t::offsets_t> without_own_cells(const rangeinf_t::offsets_t& offsets, std::int32_t option,
                                                         std::int32_t size);

// The table of a "btRange" document; empty when the root is not an object.
range_map read_range_map(std::span<const std::uint8_t> bytes);

}  // namespace tovrane::battle::logic
