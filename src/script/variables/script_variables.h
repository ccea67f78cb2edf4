// The story's script variables: one process-wide ordered map from a name (the scripts' UTF-8,
// compared byte by byte) to an 8-byte cell read as an integer, a double or two words; its
// 'SCR ' section form in save images. Main thread only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "script/engine/engine_calls.h"  // clear_script_vars

namespace tovrane::script {

// The 8 bytes of a variable: the first word at bytes 0-3, the second at 4-7.
struct script_cell_t {
  std::uint32_t first = 0;
  std::uint32_t second = 0;

  double as_real() const { return std::bit_cast<double>(first | std::uint64_t{second} << 32); }
  static script_cell_t from_real(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    return {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
  }
  bool operator==(const script_cell_t&) const = default;
};

using script_variable_store = std::map<std::string, script_cell_t, std::less<>>;

// The 'SCR ' section: tag, version 1, length, then each variable's name, NUL and cell.
inline constexpr std::uint32_t kScriptSectionTag = 0x20524353;  // "SCR "
inline constexpr std::uint32_t kScriptSectionVersion = 1;
inline constexpr std::size_t kScriptSectionHeadSize = 12;

// The store (read-only view); its emptying, `clear_script_vars`, is one of the engine's calls up
// (script/engine/engine_calls.h).
const script_variable_store& script_variables();

// The first word as a signed integer; 0 when absent (nothing is created).
std::int32_t get_script_var(std::string_view name);
// The cell as a double; 0.0 when absent.
double get_script_var_real(std::string_view name);
// Both words; zeros when absent.
script_cell_t get_script_var_cell(std::string_view name);
// Creates the variable when absent; the integer goes to the first word, 0 to the second.
void set_script_var(std::string_view name, std::int32_t value);
// The cell, created with zeros when absent.
script_cell_t& script_var_cell(std::string_view name);
bool has_script_var(std::string_view name);
// Removes the variable; whether it existed.
bool erase_script_var(std::string_view name);

// Reads a section of `size` bytes into `store` (emptied first); a later duplicate name is
// ignored. False, with `store` empty, for a wrong tag or a section that does not hold what its
// length says (the walk never leaves the bytes given).
bool parse_script_section(const std::uint8_t* bytes, std::size_t size, script_variable_store& store);
// Replaces the whole store by a section's variables.
bool load_script_vars(const std::uint8_t* bytes, std::size_t size);
// Replaces the whole store by variables already parsed (taken from `store`, left empty).
void take_script_vars(script_variable_store& store);
// Appends the section form of `store` (or of the store) to `out`.
void append_script_section(const script_variable_store& store, std::vector<std::uint8_t>& out);

}  // namespace tovrane::script
