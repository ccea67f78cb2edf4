// The highlight of the scene's text links. Main thread only.
#pragma once

namespace tovrane::script {

// Clears the highlighted link, if any. The scene's links do not exist yet: nothing to clear.
void clear_link_highlight();

}  // namespace tovrane::script
