// The fake text editor disguise (type 2): a window that looks like a plain text editor runs its
// own message loop inside the toggle, from its start to its end. Until the editor exists the
// creators make nothing and RunNotepad answers false, so the toggle shows the black screen.
#pragma once

namespace tovrane::frontend {

// The editor disguise over the game window (full screen); the windowed form derives from it.
class TDISGUISE_NOTEPAD_FULLSCREEN;
// Makes a new editor disguise for RunNotepad, which owns it from then on.
using notepad_creator_t = TDISGUISE_NOTEPAD_FULLSCREEN* (*)();
TDISGUISE_NOTEPAD_FULLSCREEN* create_notepad_window();
TDISGUISE_NOTEPAD_FULLSCREEN* create_notepad_fullscreen();

// Runs the whole editor disguise made by `creator`; false when nothing ran (a disguise is
// active already).
bool RunNotepad(notepad_creator_t creator);

}  // namespace tovrane::frontend
