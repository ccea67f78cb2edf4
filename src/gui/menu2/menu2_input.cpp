// The menu control's input.
#include "gui/menu2/menu2.h"

namespace menu2 {

// Input events are taken up by the input processing; until then the menu lets them pass.
std::uint32_t CMenu2::Input(const input_event_t&, const std::uint32_t state) { return state; }

}  // namespace menu2
