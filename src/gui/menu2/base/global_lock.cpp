// The toolkit's global lock, made on first use.
#include "gui/menu2/base/global_lock.h"

namespace menu2 {

CRITICAL_SECTION* global_lock() {
  static owned_section_t holder;
  return &holder.section;
}

}  // namespace menu2
