// The system menu's current caller, as far as the dialogs need it: the system menus (a later
// library) register theirs; until then there is none.
#pragma once

#include <memory>

namespace tovrane::shell {

// The base of toplevel_menu_t::caller_t.
class TopLevelCaller {
 public:
  virtual ~TopLevelCaller() = default;
};

// A shared reference to the current caller while one is alive, else empty.
std::shared_ptr<TopLevelCaller> LockTopLevelCaller();
// The system menus set (or clear) their current caller.
void SetTopLevelCaller(std::weak_ptr<TopLevelCaller> caller);

}  // namespace tovrane::shell
