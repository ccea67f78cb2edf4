// The field's texture size divisors.
#include "fieldbase/size_divisor.h"

#include <algorithm>
#include <cstdint>

#include "app/settings/settings_values.h"

namespace tovrane {

namespace {

// Turns a reduce setting into a power of two: 3 gives 8, -2 gives 1, and the clamp keeps the shift
// within UINT's 32 bits.
UINT DivisorOf(const std::int32_t setting) { return UINT{1} << std::clamp<std::int32_t>(setting, 0, 31); }

}  // namespace

UINT FieldSizeDivisor() { return DivisorOf(Settings().FieldReduce); }

UINT CharSizeDivisor() { return DivisorOf(Settings().CharReduce); }

}  // namespace tovrane
