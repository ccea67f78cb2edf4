// The title's hover balloon: at most one text box over the hovered item, opened by the item
// drawing and closed when the hover or the screen changes, when the memory menu opens and when a
// picture's script is called.
#pragma once

#include <string>

class CBalloon;

namespace tovrane::frontend {

// Whether the balloon is open.
bool title_balloon_open();
// The open balloon, or null.
CBalloon* title_balloon();
// Opens the balloon with its tail at (x, y); nothing while one is open.
void open_title_balloon(int x, int y, const std::u16string& text);
// Closes (deletes) the open balloon; nothing when none is open.
void close_title_balloon();

}  // namespace tovrane::frontend
