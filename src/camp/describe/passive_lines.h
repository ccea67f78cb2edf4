// The lines that say what an item's passive effects do: the kind walk over a passive set, the
// condition-variant builder and the four change builders. Every builder is a passive line filter
// that counts its lines into the lists it is bound to and answers false, so a walk always visits
// every record of the kind, once per time the set holds it. The element-rate sums of the item
// texts are a filter of the same family.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "camp/describe/line_list.h"
#include "data/item/passives/item_passives.h"

namespace tovrane::camp {

using passive_line_filter = std::function<bool(const info::passiveinf_t&)>;

// The record fields the descriptions read.
inline std::int32_t passive_first_param(const info::passiveinf_t& r) { return r.param(0); }
inline std::int32_t passive_second_param(const info::passiveinf_t& r) { return r.param(1); }
inline std::int32_t passive_third_param(const info::passiveinf_t& r) { return r.param(2); }
inline float passive_value(const info::passiveinf_t& r) { return r.rate(0); }  // a flat amount
inline float passive_rate(const info::passiveinf_t& r) { return r.rate(1); }   // 1.0 = 100 %

// Calls `filter` for every holding of `kind` in the set's order, as often as its count; true
// (and the walk stops) at the first true answer.
bool scan_passive_kind(std::int32_t kind, const data::passive_map& set, const passive_line_filter& filter);
// Whether the set holds a record of `kind` whose first parameter is `value`.
bool passive_set_has_param(std::int32_t kind, std::int32_t value, const data::passive_map& set);
bool passive_set_has_kind(std::int32_t kind, const data::passive_map& set);

// A number rounded to the nearest integer with halves away from zero (NaN 0, saturated, never
// the one value whose negation overflows).
std::int32_t round_half_away(double value);

// The condition-variant line of records whose first parameter is `wanted`: amount 0 counts
// variant `variant` of text `text_id` into `plain`; any other amount recolours every colour
// mark-up of that variant ("[0000ff]" for a positive amount, "[ff0000]" otherwise) and counts
// it into `coloured`.
struct kind_variant_line {
  std::int32_t wanted;
  std::int32_t amount;
  std::int32_t text_id;
  std::int32_t variant;
  text_line_list& coloured;
  text_line_list& plain;
  bool operator()(const info::passiveinf_t& record) const;
};

// Feeds every record of `kind` to a `kind_variant_line`, only for the kinds a passive set
// indexes by the first parameter and only when the set holds `wanted` among them.
struct scan_kind_lines {
  const data::passive_map& set;
  text_line_list& coloured;
  text_line_list& plain;
  void operator()(std::int32_t kind, std::int32_t wanted, std::int32_t text_id, std::int32_t variant,
                  std::int32_t amount) const;
};

// Records with first parameter 1: the rate (x 100) and the value, rounded, in texts 239 (up)
// and 240 (down).
struct rate_change_lines {
  text_line_list& list;
  bool operator()(const info::passiveinf_t& record) const;
};
// Texts 239 and/or 240 with the name 221 (categorised 0x21000062 for first parameter 1).
struct named_change_lines {
  text_line_list& list;
  bool operator()(const info::passiveinf_t& record) const;
};
// Texts 251 and/or 252 with an empty name (categorised 0x21000062 for third parameter 1).
struct target_change_lines {
  text_line_list& list;
  bool operator()(const info::passiveinf_t& record) const;
};
// Four independent lines: value up/down (texts 249/250 with 218), rate up/down (with 219).
struct pair_change_lines {
  text_line_list& list;
  bool operator()(const info::passiveinf_t& record) const;
};

// Kind-5 records with second parameter 1 add their rate x 100, truncated, to the sum of their
// element (first parameter 0-2; any other element adds nothing).
struct element_rate_sum_filter {
  std::array<std::int32_t, 3>& sums;
  bool operator()(const info::passiveinf_t& record) const;
};

// Every colour mark-up of `text` ("[]" excepted) replaced by `colour`; the text unchanged when
// the replacement fails.
wstring_t recolour_markup(const wstring_t& text, std::u16string_view colour);

}  // namespace tovrane::camp
