// The small balloon entries the camp menus describe their rows with: a help text and its second
// line, two given texts, a single label, an item command's help with the item's extra line, and
// the detail of a skill row. Each opens a new entry and returns its handle; the caller keeps the
// handle's owner for as long as the entry is to be shown.
#pragma once

#include <cstdint>

#include "camp/panels/balloon_viewer.h"
#include "data/bridge/record_helpers.h"
#include "data/info/skill_records.h"
#include "data/item/record/item_record.h"
#include "tlib/text/basic_string.h"

namespace tovrane::camp {

using entry_handle = balloon_viewer_t::entry_handle;

// `left` on row 1 (unsplit), `right` from row 5 on (split), each with its flag byte.
entry_handle add_pair_row(balloon_viewer_t& viewer, const wstring_t& left, const wstring_t& right,
                          std::uint8_t left_flag, std::uint8_t right_flag);
// The text on row 1 and an empty second row.
entry_handle add_label_row(balloon_viewer_t& viewer, const wstring_t& text);
// Battle text `id` on row 1 and its variant 1 from row 5 on.
entry_handle add_help_row(balloon_viewer_t& viewer, std::int32_t id);
// The help of an item command: text `id` and its variant 1, both split; under the commands that
// show item details (86-88) the item's value cell or extra line when the item is known.
entry_handle add_item_help_row(balloon_viewer_t& viewer, std::int32_t id, const data::item_t& item);
// The detail of a skill row: name (with reading and shortcut slots, or the trait's target for a
// trait id), explanation, effect marks and supplement. `record` may be null.
entry_handle add_skill_row(balloon_viewer_t& viewer, std::int32_t id, data::shortcut_pair_t key,
                           const info::skillinf_t* record);

// The reading appended to a name: text 139 with variant 2 of categorised text `id`, only in
// Japanese and when that variant is not empty.
wstring_t skill_reading(std::int32_t id, bool japanese);

// The text with every match of the pattern in battle text 168 replaced by one blank. The pattern
// is compiled on first use and kept for the run; a pattern that does not compile (logged once),
// an empty one or a match past the engine's limits leaves the text as it is.
wstring_t single_line_text(const wstring_t& text);

namespace test {
// Forgets the compiled pattern so that the next use reads text 168 again.
void forget_single_line_pattern();
}  // namespace test

}  // namespace tovrane::camp
