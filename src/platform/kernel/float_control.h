// The C run time's floating-point control word. The build computes in SSE2 double precision
// throughout, so there is no x87 precision to set: the calls keep their shape, report a
// 53-bit precision control word and change nothing.
#pragma once

#include "platform/kernel/types.h"

constexpr unsigned int _MCW_PC = 0x00030000;  // precision-control mask
constexpr unsigned int _PC_64 = 0x00000000;
constexpr unsigned int _PC_53 = 0x00010000;
constexpr unsigned int _PC_24 = 0x00020000;

// Stores the current control word in *current (when given); 0 = success.
int _controlfp_s(unsigned int* current, unsigned int new_value, unsigned int mask);
