// The battle's backed-up resources: a Lua full userdata that keeps what one battle loaded
// (textures, models, sprites, field objects) alive until the next battle's loads find it in their
// caches, for as long as the global "btl_backuped_resource" refers to it.
#pragma once

#include <memory>
#include <vector>

#include "core/lua/full_userdata.h"

namespace tovrane::data {

class btl_backuped_resource_t : public lua::full_userdata_t {
 public:
  // Shared references of any kind: each keeps its resource alive.
  using resources_t = std::vector<std::shared_ptr<void>>;

  // Takes the resources over.
  static std::shared_ptr<btl_backuped_resource_t> make(resources_t resources);

  explicit btl_backuped_resource_t(resources_t resources) : resources_(std::move(resources)) {}
  const resources_t& resources() const { return resources_; }

 protected:
  // Nothing is callable from Lua: the object only holds the resources.
  void register_methods(lua_State* state, int metatable, int index_table, int top) override;

 private:
  resources_t resources_;
};

}  // namespace tovrane::data
