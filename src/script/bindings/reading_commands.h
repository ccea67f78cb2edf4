// The bodies behind the enter cursor's switches and the save snapshot commands
// (`_SetEnterCursor`, `_request_snapshot_for_save`, `_snapshot_for_save`).
#pragma once

void reading_cmd_set_enter_cursor(bool enabled, bool follows_text_end, bool text_instead_of_sprite);
void reading_cmd_request_snapshot(bool force);
void reading_cmd_snapshot(bool force);
