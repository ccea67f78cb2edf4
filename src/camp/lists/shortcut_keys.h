// The shortcut slot whose key or pad button went down in this frame, and the opener of the
// shortcut registration menu that the lists call for a digit key on a row.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/node/inputter.h"

namespace tovrane::camp {

class menu_node_t;
class itemlike_data_t;

// The first of the ten shortcut bindings whose key went down in this frame (0-9); otherwise in
// pad mode 1 the buttons 0-3 give 0-3 and 4 or 5 gives 4, in pad mode 2 they give 5-8 and 9;
// -1 for none.
std::int32_t pressed_shortcut_slot();

// Opens the registration of `candidate`'s item as shortcut `slot` as a child of `opener`; false
// when nothing opened. The shortcut menus give it its body; until then nothing opens.
bool open_register_shortcut_child(menu_node_t& opener, std::int32_t slot, const itemlike_data_t& candidate,
                                  const inputter::state_t& state);

namespace test {
// Replaces the registration opener for tests (empty: nothing opens).
using register_opener_t = std::function<bool(menu_node_t&, std::int32_t, const itemlike_data_t&)>;
void set_register_shortcut_opener(register_opener_t opener);
}  // namespace test

}  // namespace tovrane::camp
