// The name of the piece a character wears in one equipment kind, as the scripts ask for it:
// the display name, optionally with its level and the list of its effects.
#pragma once

#include <cstdint>
#include <string>

#include "data/item/record/item_record.h"
#include "tlib/text/basic_string.h"

namespace tovrane::data {

// The item's listed effects for `character` (its passives and its appends' for that wearer;
// as if worn for character 0), each piece preceded by ",". Empty when none is listed.
wstring_t item_effect_list(const item_t& item, std::int32_t character);

// The first bag record in the equipment form worn by `character` whose master type is `kind`:
// its short or long name, with `with_level` its level ("%+d", weapons and protectors with a
// level) and its effect list; UTF-8. "" without such a record.
std::string equip_name(std::int32_t character, std::int32_t kind, bool short_name, bool with_level);

}  // namespace tovrane::data
