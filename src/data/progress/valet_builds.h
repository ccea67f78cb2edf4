// Imported valet builds applied to their valets: a valet that joins takes the build kept for
// its race number, and an import applies its builds to the valets already present. A build is
// erased from the table once applied. Main thread only.
#pragma once

#include <cstdint>

#include "data/progress/build_table.h"
#include "data/progress/valet_table.h"

namespace tovrane::data {

// The race number of a unit in this game, 0 when it has none (and takes no build).
std::int32_t unit_race_number(std::int32_t unit_id);

// Applies and erases the build of `key`, if any: allotments 1, 2, 3 in this order, each clamped
// to its slot limit with the ones already set; the valet's youriki, youriki rank and best
// experience replaced (0 erases). Marks the best experience stale; the caller marks the
// build, youriki and youriki rank tables.
void apply_build(valet_record_t& record, std::int32_t key);

// Gives a new record the build kept for its unit's race number, if any, marking the build,
// youriki and youriki rank tables stale.
void apply_pending_build(valet_record_t& record);

// The import: the build table becomes `entries`, then every valet present (ascending id) with
// a race number takes its build.
void install_imported_builds(build_table_t entries);

}  // namespace tovrane::data
