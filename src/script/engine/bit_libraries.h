// The scripts' 32-bit operations: the tables `bit32` (general bit operations) and `flag32`
// (raising, lowering, setting and testing flags in a flag word).
#pragma once

#include <cstdint>

#include <lua.hpp>

namespace tovrane::script {

// A script number as 32 bits: negative numbers truncated toward zero as signed, others as
// unsigned; numbers outside both ranges wrap modulo 2^32 and non-finite numbers give 0.
std::uint32_t ToBits32(double number);

// Creates the table `bit32` and stores it as a global.
void OpenBit32(lua_State* state);
// Creates the table `flag32` and stores it as a global.
void OpenFlag32(lua_State* state);

}  // namespace tovrane::script
