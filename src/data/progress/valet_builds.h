// Imported valet builds waiting for their valet: the hook through which a new valet takes
// the build kept for its race number.
#pragma once

#include "data/progress/valet_table.h"

namespace tovrane::data {

// Gives a new record the imported build kept for its unit, if any. Nothing is kept yet: the
// build table is not part of the game state so far.
void apply_pending_build(valet_record_t& record);

}  // namespace tovrane::data
