// The battle configuration "btConfig": the game's tuning numbers, a flat array of typed values
// addressed by their position (the config id). Every read site gives its own default for an
// absent or unreadable value. Loaded on the first read; never written.
#pragma once

#include <cstdint>
#include <exception>
#include <variant>

namespace tovrane::config {

// Raised (and caught inside the readers) when an empty entry is read.
class monostate_exception : public std::exception {
 public:
  const char* what() const noexcept override { return "btConfig irregular value"; }
};

}  // namespace tovrane::config

namespace tovrane {

// One entry; its type is the variant's index: 0 empty, 1 int32, 2 uint32, 3 float, 4 double,
// 5 bool.
using btconfig_entry = std::variant<std::monostate, std::int32_t, std::uint32_t, float, double, bool>;
static_assert(sizeof(btconfig_entry) == 16, "an 8-byte value and its type tag");

enum class btconfig_type : std::uint8_t { empty, int32, uint32, float32, float64, boolean };
inline btconfig_type btconfig_type_of(const btconfig_entry& entry) { return static_cast<btconfig_type>(entry.index()); }

// The eighteen section checkers hold this value.
inline constexpr std::uint32_t btconfig_checker_value = 0xFEEBBEEF;
inline constexpr std::int32_t btconfig_checker_ids[18] = {84,  101, 106, 116, 126, 144, 154, 160, 164,
                                                          181, 186, 193, 205, 224, 227, 232, 236, 247};

// Reads "btConfig" unless it is loaded; two first readers never both load.
void btconfig_load();
// Frees the configuration; the next read loads it again.
void btconfig_unload();

// The entry of a config id, or null past the end. Loads the configuration first.
const btconfig_entry* btconfig_find(std::int32_t id);

// An entry's value in the asked type. Integers give their stored 32 bits, reals truncate toward
// zero (outside int32 or NaN: -2147483648), booleans 0 or 1; an unsigned entry read as a real
// stays unsigned. An empty entry logs a line and gives the default.
std::int32_t btconfig_as_int(const btconfig_entry& entry, std::int32_t fallback);
double btconfig_as_double(const btconfig_entry& entry, double fallback);
float btconfig_as_float(const btconfig_entry& entry, float fallback);

// Find, then read with the default; the default without a line when the id has no entry.
std::int32_t btconfig_int(std::int32_t id, std::int32_t fallback);
double btconfig_double(std::int32_t id, double fallback);
float btconfig_float(std::int32_t id, float fallback);

// The player's maximum level (entry 6; 100 at every reader).
inline std::int32_t btconfig_level_cap() { return btconfig_int(6, 100); }

}  // namespace tovrane
