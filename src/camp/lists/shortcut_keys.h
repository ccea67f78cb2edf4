// The shortcut slot whose key or pad button went down in this frame, and the opener of the
// shortcut registration menu that the lists call for a digit key on a row.
#pragma once

#include <cstdint>

#include "core/node/inputter.h"
#include "data/bridge/record_helpers.h"

namespace tovrane::camp {

class menu_node_t;

// The first of the ten shortcut bindings whose key went down in this frame (0-9); otherwise in
// pad mode 1 the buttons 0-3 give 0-3 and 4 or 5 gives 4, in pad mode 2 they give 5-8 and 9;
// -1 for none.
std::int32_t pressed_shortcut_slot();

// Opens the registration of `candidate` as shortcut `slot` as a child of `opener`, which
// remembers its position for the return; the input's repeat is cleared. False when nothing
// opened. Its body is the registration menu's (camp/skills/register_shortcut.cpp).
bool open_register_shortcut_child(menu_node_t& opener, std::int32_t slot, data::shortcut_pair_t candidate,
                                  const inputter::state_t& state);

}  // namespace tovrane::camp
