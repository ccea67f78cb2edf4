// The names a floor is shown by: its stage's name, as a last floor's name, and with the current
// floor's type and number. Formats come from the battle texts and are used only when they read
// what is passed. Main thread only.
#pragma once

#include <cstdint>

#include "tlib/text/basic_string.h"

namespace tovrane::battle {

// Battle texts (category 0) of the floor names.
inline constexpr std::int32_t last_floor_name_text = 127;       // a last floor: "%s" the stage's name
inline constexpr std::int32_t floor_name_ex_text_base = 123;    // + the current floor type: "%s", "%d" the number
// A rescue floor's (type 5) own format: 123 + 5 is the skill lists' cost caption in the camp.
inline constexpr std::int32_t rescue_floor_name_text = 332;

// The name of the floor with that serial: its stage's name (battle text category 1 under the
// stage id) formatted by text 127 on a last floor that keeps no plain name; null (none) without
// a floor record or a name.
wstring_t floor_name(std::int32_t serial);
// The floor's stage name formatted with the current floor's number by the text of the current
// floor type (123 + type, a rescue floor text 332); the plain name without that text; null
// without a floor record or a name.
wstring_t floor_name_ex(std::int32_t serial);

}  // namespace tovrane::battle
