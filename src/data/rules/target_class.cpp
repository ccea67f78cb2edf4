// The target-class test of an effect record.
#include "data/rules/target_class.h"

namespace tovrane::data {

// Tests a unit's two side bytes against the classes the mask names.
bool target_class_match(const std::uint8_t mask, const std::uint8_t party, const std::uint8_t enemy) {
  if ((mask & 0x7E) == 0) return true;
  const bool in_class = ((mask & 0x02) != 0 && (party & 0x01) != 0) || ((mask & 0x04) != 0 && (party & 0x02) != 0) ||
                        ((mask & 0x08) != 0 && (enemy & 0x01) != 0) || ((mask & 0x10) != 0 && (enemy & 0x02) != 0) ||
                        ((mask & 0x20) != 0 && ((enemy & 0x04) != 0 || (party & 0x0C) != 0));
  // Mask 0x40 names no class, so in_class is false and every unit matches; 0x41 matches none.
  return (mask & 0x01) != 0 ? in_class : !in_class;
}

}  // namespace tovrane::data
