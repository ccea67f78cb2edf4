// The title's part in the start of the game: its script functions join the script module and the
// story's shown pictures and models mark their names seen.
#pragma once

namespace tovrane::frontend {

// Called before the story engine starts (its Lua state then opens the title's functions).
void install_title();

}  // namespace tovrane::frontend
