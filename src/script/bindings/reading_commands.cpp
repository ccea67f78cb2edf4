// The enter cursor's switches and the save snapshot commands.
#include "script/bindings/reading_commands.h"

#include "script/scene/draw/enter_cursor.h"
#include "script/scene/draw/save_snapshot.h"

// All three arguments are bool, so a swapped pair would still compile; keep their order the same
// here, in the header and in `set_enter_cursor`.
void reading_cmd_set_enter_cursor(const bool enabled, const bool follows_text_end, const bool text_instead_of_sprite) {
  tovrane::script::set_enter_cursor(enabled, follows_text_end, text_instead_of_sprite);
}

void reading_cmd_request_snapshot(const bool force) { tovrane::script::request_snapshot_for_save(force); }

void reading_cmd_snapshot(const bool force) { tovrane::script::snapshot_for_save(force); }
