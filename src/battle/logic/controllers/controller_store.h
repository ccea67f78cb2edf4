// The controllers' saved form in a unit's backup: the "pc" array of 11 elements and the "ai"
// array of 49, each led by its version (1), and the controllers a backup gives back. The plain
// controller is never saved.
#pragma once

#include "battle/logic/records/logic_types.h"
#include "battle/system/system.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::battle::logic {

// Appends the controller's elements to an open array.
void write_pc(const pc_t& pc, value_writer& array);
void write_ai(const ai_t& ai, value_writer& array);

// The controllers of a backup's "pc" and "ai" members (null when absent): each member holding an
// array gives its controller unless the array is refused. The plain slot stays empty.
unit_controllers_t make_unit_log(const value_node* pc, const value_node* ai);

// The generator state that stands for a missing or unreadable saved generator.
inline constexpr std::uint64_t unread_generator_state = 0x0139408D00000000ull;

}  // namespace tovrane::battle::logic
