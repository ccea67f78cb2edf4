/*
 * Keeps the process-wide pointer-tracking record, built on the first call.
 */
#include "gui/menu2/widgets/pointer_tracking.h"

namespace menu2 {

pointer_tracking_t& menu_pointer_tracking() {
  static pointer_tracking_t record;
  return record;
}

}  // namespace menu2
