// The footer under a unit's figure, as far as the suppression of its HP drawer goes: while a
// token of the suppression list lives, the footers of markers 12 and 13 hide their drawer.
#pragma once

#include <memory>
#include <vector>

namespace tovrane::Interface {

// The tokens that suppress the footers' drawers; expired ones are dropped from the end.
std::vector<std::weak_ptr<const void>>& suppression_tokens();

class footer_t {
 public:
  // Marks the footer suppressed and switches its drawer off.
  void suppress();
  // Drops expired tokens from the end of the suppression list; once none is left, a suppressed
  // footer shows its drawer again.
  void update();

  bool suppressed = false;
  bool drawer_shown = true;
};

}  // namespace tovrane::Interface
