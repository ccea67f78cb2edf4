// The display name of a game record, read from the category-1 battle texts by the record's id
// and kept on first use. The battle logic asks it for a skill's name; the camp's screens share
// it. The kept names go when the battle texts are invalidated.
#pragma once

#include <cstdint>

#include "tlib/text/basic_string.h"

namespace tovrane::info {
struct skillinf_t;
}

namespace tovrane {

// The record's name; an empty text for a null record or an id without a name.
const wstring_t& cached_text_get(const info::skillinf_t* record);
// The same by the record's id.
const wstring_t& cached_text_get(std::int32_t id);

// Forgets every kept name (`invalidate_bt_text` calls it).
void clear_cached_texts();

}  // namespace tovrane
