// The build table and its stored form.
#include "data/progress/build_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

#include "data/tagged_numbers.h"
#include "data/tagged_raw.h"

namespace tovrane::data {
namespace {

// A member name as a signed decimal: leading blanks and a sign, then digits; text that is no
// number gives 0 and a number beyond the int32 range saturates.
std::int32_t KeyOf(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    magnitude = std::min(magnitude * 10 + (*text - '0'), kLimit);
  }
  const std::int64_t value = negative ? -magnitude : std::min(magnitude, kLimit - 1);
  return static_cast<std::int32_t>(value);
}

// The six stored elements in their order, as integers, reals or numbers written as text;
// missing and unconvertible ones read 0.
build_entry_t EntryOf(const value_array& elements) {
  std::array<std::int32_t, 6> cells{};
  for (std::size_t i = 0; i < cells.size() && i < elements.size(); ++i) cells[i] = tdl_read_int32(elements[i]).value;
  build_entry_t entry;
  entry.youriki = cells[0];
  entry.youriki_rank = cells[1];
  entry.youkon1 = cells[2];
  entry.youkon2 = cells[3];
  entry.youkon3 = cells[4];
  entry.best_exp = cells[5];
  return entry;
}

}  // namespace

lazy_t<build_table_t>& build_table_holder() {
  static lazy_t<build_table_t> holder;
  return holder;
}

const build_table_t& build_table() { return lazy_access(build_table_holder()); }

void clear_build_table() { lazy_reset(build_table_holder()); }

void stored_form<build_table_t>::read(build_table_t& table, const value_node& root,
                                      const std::span<const std::uint8_t> stored) {
  // Names in document order, so that the first member of a key wins.
  for (const basic_string_t<char>& name : root_member_keys(stored.data(), stored.data() + stored.size())) {
    const std::int32_t key = KeyOf(name.c_str());
    if (key == 0 || table.contains(key)) continue;
    const value_node* const member = root.find(name.c_str());
    const value_array* const elements = member ? member->array() : nullptr;
    if (elements) table.emplace(key, EntryOf(*elements));
  }
}

void stored_form<build_table_t>::write(build_table_t& table, value_writer& root) {
  for (const auto& [key, entry] : table) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "%d", key);
    value_writer_put_string(root, name.data(), -1);
    value_writer values = value_writer::make_child(root, tdl::type_array);
    for (const std::int32_t cell : {entry.youriki, entry.youriki_rank, entry.youkon1, entry.youkon2, entry.youkon3,
                                    entry.best_exp}) {
      tdl_write_signed(values, cell);
    }
    values.close();
  }
}

}  // namespace tovrane::data
