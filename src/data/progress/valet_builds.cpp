// The pending-build hook of new valets.
#include "data/progress/valet_builds.h"

namespace tovrane::data {

void apply_pending_build(valet_record_t& /*record*/) {}

}  // namespace tovrane::data
