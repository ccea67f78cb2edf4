// Whether an effect record's target classes take a unit, by the record's class mask and the
// unit's two side bytes.
#pragma once

#include <cstdint>

namespace tovrane::data {

// The mask is the low byte of the record's word at 72. With bits 1 to 6 clear every unit
// matches. Otherwise the named classes are: bit 1 party bit 0, bit 2 party bit 1, bit 3 enemy
// bit 0, bit 4 enemy bit 1, bit 5 enemy bit 2 or party bit 2 or 3 (bit 6 names none). With bit 0
// set a unit matches when it is in a named class; with bit 0 clear when it is in none.
bool target_class_match(std::uint8_t mask, std::uint8_t party, std::uint8_t enemy);

}  // namespace tovrane::data
