// The backed-up battle resource.
#include "data/state/backup/backuped_resource.h"

namespace tovrane::data {

std::shared_ptr<btl_backuped_resource_t> btl_backuped_resource_t::make(textures_t textures) {
  return std::make_shared<btl_backuped_resource_t>(std::move(textures));
}

void btl_backuped_resource_t::register_methods(lua_State*, int, int, int) {}

}  // namespace tovrane::data
