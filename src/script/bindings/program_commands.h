// The bodies behind the program-control commands: `_QuitGame` ends the program at once or asks
// first, through the main window (nothing without one).
#pragma once

void program_cmd_QuitGame(bool now);
