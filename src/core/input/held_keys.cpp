// The fast-forward key test; no key counts yet.
#include "core/input/held_keys.h"

namespace tovrane::input_info {

bool hold_key_down() { return false; }

}  // namespace tovrane::input_info
