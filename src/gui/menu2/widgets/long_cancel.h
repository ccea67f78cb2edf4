// The long-press cancel object: while menus that use it hold it, Cancel (and the secondary
// pointer button) held for half a second fires at once and then in every frame, and a short
// press reaches the menu only when it is released. One instance at a time, shared by its holders.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/menu2/widgets/widget.h"

namespace menu2 {

class CWidget::CLongCancel {
 public:
  // acquire: an empty holder takes the live instance, else a new one; !acquire: the holder
  // lets go.
  static void instance(std::shared_ptr<CLongCancel>& holder, bool acquire);
  // The live instance, or empty.
  static std::shared_ptr<CLongCancel> Live();
  // No long press fires again until both buttons are released.
  static void Disarm();

  std::int32_t state = 0;  // -1 idle, 1 timing
  double deadline;         // high-resolution clock seconds; +infinity when none
  CLongCancel();
};

}  // namespace menu2
