// The description of an item in the camp's balloon: its name line (with its reading and its
// shortcut slots), its text, the marks of the skill it carries, its price, its value cell, and
// either its stack limit or the summary of its passive effects, plus an optional note line.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/panels/balloon_viewer.h"
#include "data/bridge/record_helpers.h"
#include "data/item/passives/item_passives.h"
#include "data/item/record/item_record.h"
#include "tlib/text/basic_string.h"

namespace tovrane::camp {

// Writes the description into a new entry and returns the entry's owner token. difference is
// the value difference of a comparison (0 none); note_text_id a text for the bottom row (0 none).
std::shared_ptr<int> build_item_description(balloon_viewer_t& viewer, const data::item_t& item,
                                            std::int32_t difference, std::int32_t note_text_id);
// The shortcut slots the key is registered in (text 138 with digits "2, 0"); empty when none,
// for key id 0, or while the active character is not 10.
wstring_t shortcut_mark(data::shortcut_pair_t key);
// The printed summary of a passive set's effects with the item's own notes (flags of master
// and item); empty when there is nothing to say.
wstring_t passive_summary_text(const data::passive_map& set, const data::item_t& item);

}  // namespace tovrane::camp
