// What the main window's menu asks of the story engine: the backlog command (F5), whether skip
// mode runs, the system flags as one word, whether the message log holds messages and whether
// the message system is busy (its backlog window stands, or its scene effects run).
#pragma once

#include <cstdint>

namespace tovrane::script {

// Opens a closed backlog at its newest page, or closes an open one, where the window's LOG button
// may (the top process is "Script", no menu is open, input is not locked, the backlog is allowed
// and the log holds a message); nothing otherwise.
void StoryBacklogCommand();
// Skip mode is asked for or in effect.
bool StorySkipModeRunning();
// Bit n is system flag n (0 to 26).
std::uint32_t StorySystemFlags();
bool StoryLogHasMessages();
bool StoryMessageSystemBusy();

}  // namespace tovrane::script
