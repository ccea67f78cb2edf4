// The bodies of the script functions over the value stores, the player record, the latest
// result and the status store. Their Lua bindings call them with the arguments converted: an
// index as an unsigned 32-bit number, an integer truncated to 32 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovrane::data {

// Writes to a variable index above this are refused (and logged): the stores grow to the index.
inline constexpr std::uint32_t kLargestVariableIndex = 65535;

std::int32_t DAT_GetSigned(std::uint32_t index);
std::uint32_t DAT_GetUnsigned(std::uint32_t index);
void DAT_SetSigned(std::uint32_t index, std::int32_t value);
void DAT_SetUnsigned(std::uint32_t index, std::uint32_t value);
double DAT_GetReal(std::uint32_t index);
void DAT_SetReal(std::uint32_t index, double value);
// The stored UTF-8 text ("" for an empty variable); none when the stored bytes are no UTF-8.
std::optional<std::string> DAT_GetString(std::uint32_t index);
// Stores the script's UTF-8 text; none, "" or bytes that are no UTF-8 clear the variable.
void DAT_SetString(std::uint32_t index, const std::optional<std::string>& text);

std::int32_t BTL_GetPlayerLevel();
std::int32_t BTL_GetPlayerBestLevel();
std::int32_t BTL_GetPlayerExp();
// 0 records "no result" (-1).
bool BTL_SetLatestResult(std::int32_t result);
bool BTL_SetLatestValue(std::int32_t value);
bool BTL_SetLatestFlags(std::uint32_t flags);
// Bit 9 of the latest result's flags.
bool BTL_IsSacrifice();
// With n > 0 and a status store: mp = clamp(mp, 0, max(0, signed value 14)) + n.
void BTL_OnChangeMP(std::int32_t n);

}  // namespace tovrane::data
