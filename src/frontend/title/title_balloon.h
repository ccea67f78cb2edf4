// The title's hover balloon: at most one text box over the hovered item, opened by the item
// drawing and closed when the hover or the screen changes.
#pragma once

namespace tovrane::frontend {

// Closes (deletes) the open balloon; nothing when none is open.
void close_title_balloon();

}  // namespace tovrane::frontend
