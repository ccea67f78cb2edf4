// The process-wide list of the build-up lists' flags.
#include "camp/menu/buildup_flags.h"

namespace tovrane::camp {

std::vector<std::weak_ptr<bool>>& buildup_flag_list() {
  static std::vector<std::weak_ptr<bool>> flags;
  return flags;
}

}  // namespace tovrane::camp
