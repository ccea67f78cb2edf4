// The bodies behind the scene frame's commands: the topmost "Script" process's cancel label and
// cancel input (`_SetCancelLabel`, `_GetCancelLabel`, `_IsCancelInput`) and the restart request
// (`_FromStartScript`). A nil or empty label clears the label and the cancel input; the label reads
// nil (null) when it is empty or there is no "Script" process, and without one no cancel came.
#pragma once

void frame_cmd_SetCancelLabel(const char* label);
const char* frame_cmd_GetCancelLabel();
bool frame_cmd_IsCancelInput();
void frame_cmd_FromStartScript();
