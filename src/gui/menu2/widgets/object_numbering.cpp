// The shared object numbering (main thread only, plain counters).
#include "gui/menu2/widgets/object_numbering.h"

namespace menu2 {
namespace {

std::uint32_t live_count = 0;
std::uint32_t last_id = 0;

}  // namespace

std::uint32_t TakeObjectId() {
  ++live_count;
  return ++last_id;
}

void ReturnObjectId() {
  if (live_count > 0 && --live_count == 0) last_id = 0;
}

std::uint32_t LiveObjectCount() { return live_count; }

}  // namespace menu2
