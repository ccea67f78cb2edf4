// The fake text editor's entry points until the editor exists: nothing is made and nothing runs.
#include "frontend/disguise/disguise_notepad.h"

namespace tovrane::frontend {

TDISGUISE_NOTEPAD_FULLSCREEN* create_notepad_window() { return nullptr; }
TDISGUISE_NOTEPAD_FULLSCREEN* create_notepad_fullscreen() { return nullptr; }
bool RunNotepad(notepad_creator_t) { return false; }

}  // namespace tovrane::frontend
