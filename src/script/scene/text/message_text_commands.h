// The message text commands of the scripts: `_name` (the speaker of the current window),
// `_GetMsgLength` and `_Message` (one line shown centred until the next page), with the save
// snapshot request they share with a new page.
#pragma once

#include <cstdint>
#include <string>

namespace tovrane::script {

// "#" and a number: that global word; "*...": no name; else the name as it is. The window starts
// a new page, its text target turns black and its face goes.
void message_set_name(const std::u16string& name);
// Type 2 (graphemes) or 1 (bytes) of the text with its global words expanded.
std::int32_t message_length_of(const std::u16string& text, bool graphemes);
// Requests the save snapshot, then keeps the text with its global words expanded to be drawn
// centred at `fraction` of the visual height until the next page.
void message_show_centred(const std::u16string& text, double fraction, bool flag);

// The save snapshot request of `_clear`, a new page, a choice and `_Message`: the snapshot is
// wanted after the next draw while the request gate is open or save points are allowed; the
// gate then follows `DisableSavePoint`.
void request_save_snapshot();
// The centred message of `_Message` at the visual y, kept in the scene state; cleared by the
// next `_page` and the story reset.
void show_centred_message(const std::u16string& text, std::int32_t y, bool flag);
void clear_centred_message();

}  // namespace tovrane::script
