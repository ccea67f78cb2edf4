// The backed-up battle resource.
#include "data/state/backup/backuped_resource.h"

namespace tovrane::data {

// Moves the vector on into the new object, so no reference count changes from here on.
std::shared_ptr<btl_backuped_resource_t> btl_backuped_resource_t::make(resources_t resources) {
  return std::make_shared<btl_backuped_resource_t>(std::move(resources));
}

void btl_backuped_resource_t::register_methods(lua_State*, int, int, int) {}

}  // namespace tovrane::data
