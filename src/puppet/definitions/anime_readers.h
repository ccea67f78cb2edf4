// The readers of an animation's time and event entries and of the shadow points, with the
// element readers they walk arrays with. Numbers convert into each other; a string never
// converts for a numeric reader. Every reader moves the cursor past an element when one is
// left, whether or not it converts, and gives its default at the end of the array.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "puppet/definitions/definition.h"
#include "tlib/tagged/tagged_value.h"

namespace tovrane::puppet {

std::int32_t next_integer(value_array_cursor& cursor, std::int32_t fallback);
std::int32_t next_index(value_array_cursor& cursor);  // default -1
std::uint32_t next_unsigned(value_array_cursor& cursor, std::uint32_t fallback);
float next_float(value_array_cursor& cursor, float fallback);
double next_double(value_array_cursor& cursor, double fallback);
double next_time(value_array_cursor& cursor);  // default NaN
// Only from string values.
string_t next_string(value_array_cursor& cursor, const string_t& fallback = {});
// Appends the element in hand as unsigned, or the fallback when it does not convert.
void append_unsigned(value_array_cursor& cursor, std::vector<std::uint32_t>& list, std::uint32_t fallback);

// ".s": numbers appended as unsigned; anything else skipped.
void read_shadow_points(std::vector<std::uint32_t>& points, const value_node& value);
// 'E': [kind, time, arguments...] entries; a set that makes at least one event replaces the
// animation's events. The key is not used.
void read_events(definition_t& definition, const string_t& name, const value_node& value, const string_t& key);
// 'L', 'H', 'D': number scalars only; 'H' and 'D' mark the timing given.
void read_time_l(definition_t& definition, const string_t& name, const value_node& value, const string_t& key);
void read_time_h(definition_t& definition, const string_t& name, const value_node& value, const string_t& key);
void read_time_d(definition_t& definition, const string_t& name, const value_node& value, const string_t& key);
// The animation of that name, made with its defaults when missing.
implement_t::anime_inf_t& find_or_make_anime(anime_table_t& animations, const string_t& name);
std::shared_ptr<implement_t::anime_inf_t> make_anime_inf();
// A trail's parameters from the elements left at the cursor.
std::shared_ptr<const implement_t::locus_param_t> read_locus_param(value_array_cursor& cursor);

}  // namespace tovrane::puppet
