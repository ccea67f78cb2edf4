// The message text commands of the scripts: `_name` (the speaker of the current window),
// `_GetMsgLength` and `_Message` (a box of lines the player closes), with the save snapshot
// request they share with a new page.
#pragma once

#include <cstdint>
#include <string>

namespace tovrane::script {

// "#" and a number: that global word; "*...": no name; else the name as it is. The window starts
// a new page, its text target turns black and its face goes.
void message_set_name(const std::u16string& name);
// Type 2 (graphemes) or 1 (bytes) of the text with its global words expanded.
std::int32_t message_length_of(const std::u16string& text, bool graphemes);
// `_Message`: nothing while a loaded save is replayed; else requests the save snapshot and
// opens the box of the text with its global words expanded at `fraction` of the picture's
// height (`message_box.h`), and records its lines in the backlog as one entry.
void message_box_command(const std::u16string& text, double fraction, bool click_off);

// The save snapshot request of `_clear`, a new page, a choice and `_Message`: the snapshot is
// wanted after the next draw while the request gate is open or save points are allowed; the
// gate then follows `DisableSavePoint`.
void request_save_snapshot();

}  // namespace tovrane::script
