// A track bar and a number field that show one value together (a volume, a colour channel): a
// change made in either is clamped and shown in the other, then kept in the caller's field.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane::shell {

// Clamps `value` to 0..maximum, moves the track bar to it when it stands elsewhere and shows it
// in the field unless the field shows that (nonzero) value already: the caret then ends after
// the number, and a 0 stays selected so that typing replaces it. Keeps the value in `field`.
// False at once when the dialog has no such track bar; otherwise whether `field` changed.
bool SyncSliderEdit(HWND dialog, int trackbar_id, int edit_id, std::int32_t& field, int value, int maximum);

}  // namespace tovrane::shell
