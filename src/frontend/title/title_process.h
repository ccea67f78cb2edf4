// The title process ("Title"), which draws the current title data and owns it while it runs.
#pragma once

namespace tovrane::frontend {

// Ends the running title process with the data it owns; nothing when none runs.
void release_title_process();

}  // namespace tovrane::frontend
