// The title process. Until the title screen's process exists no process runs to be ended.
#include "frontend/title/title_process.h"

namespace tovrane::frontend {

void release_title_process() {}

}  // namespace tovrane::frontend
