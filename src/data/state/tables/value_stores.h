// The game's numbered variables: signed, real and string value stores. Reads beyond the end
// give 0, 0.0 or the empty string; a store never ends in a zero element, so its stored form
// holds exactly the variables up to the last non-zero one. A store is marked changed only when
// a set really changes a value. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tovrane::data {

std::int32_t get_signed(std::uint32_t n);
// Signed variable n as the menus index it: 0 for a negative index or one past the end.
std::int32_t signed_value_at(std::int32_t n);
double get_real(std::uint32_t n);
// The UTF-8 text of string variable n; a shared empty string beyond the end.
const std::string& get_string_value(std::uint32_t n);

// Stores v; writing variable 0, 15 or 16 then invalidates the passive caches.
void set_ivalue(std::uint32_t n, std::int32_t v);
void set_real(std::uint32_t n, double v);
// Stores the text (empty: no string).
void set_string_value(std::uint32_t n, const std::string& v);

}  // namespace tovrane::data
