// The calls the message windows make up into the story scene built on top of them. They are
// plain functions defined by the scene's own parts (named beside each), so a missing one fails
// the link rather than doing nothing. Main thread only.
#pragma once

namespace tovrane::script {

// The silent run to the next choice (the run-ahead button); false when refused.
// Defined in scene/entry/fast_forward.cpp.
bool skip_to_next_choice();
// The selected link's group rests again and nothing stays selected (the backlog opening over
// the scene). Defined in scene/links/links.cpp.
void clear_link_highlight();

}  // namespace tovrane::script
