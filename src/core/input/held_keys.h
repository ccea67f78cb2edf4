// The key tests of the scene services: whether the fast-forward key is held.
#pragma once

namespace tovrane::input_info {

// The fast-forward key test of the scene core.
bool hold_key_down();

}  // namespace tovrane::input_info
